// The real terminal: ncurses for set-up, terminfo and input; output through a renderer of our own
// that keeps a model of what the terminal shows and writes only the differences.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "terminal/terminal.h"

// setupterm: loads the terminfo entry name (null: $TERM) for fd as the current terminal. false
// when the entry is unknown or refused, and then nothing of it stays loaded (ncurses keeps the
// entry of a refused printing terminal as the current one). A loaded entry is the caller's to
// free with del_curterm.
bool LoadTerminfoEntry(const char* name, int fd);

// The key sequences of the current ncurses screen's terminfo entry with the keypad on, each with
// its key, sorted by sequence: what the real terminal's input decoder is given.
std::vector<std::pair<std::string, KeyCode>> TerminfoKeys();

class NcursesTerminal : public Terminal {
 public:
  // Sets the terminal up (alternate screen, modes, mouse, signal handlers that restore it). null,
  // with a message in error, when there is no usable terminal or it is smaller than 80 x 24; the
  // terminal is then left untouched.
  static std::unique_ptr<NcursesTerminal> Open(std::string& error);
  ~NcursesTerminal() override;

  int Rows() const override;
  int Columns() const override;
  void Present(const Screen& screen) override;
  KeyCode ReadKey(int64_t timeoutMs) override;
  bool KeyWaiting() override;
  int DetectAdapter() override;
  void ReadPalette(Palette& out) override;
  void WritePalette(const Palette& p) override;
  void SetBlink(bool on) override;
  void Restore() override;

 private:
  struct State;
  NcursesTerminal();
  bool Setup(std::string& error);
  void Flush();
  // Whether a key is there for the screen that reads now: a paste in the queue gives its keys
  // where it lands (and rings the bell for what it leaves out), or is passed over.
  bool KeyReady();
  // Waits at most waitMs for input and decodes it; false when nothing came.
  bool Poll(int waitMs);
  // The terminal is gone (end of input, EIO, a hang-up): the way out of SIGHUP.
  void HangUp();
  void HandleResize();
  // What a terminal made smaller than the screen shows instead of it.
  void ShowTooSmall();
  // Ctrl-L: the whole screen written again, over whatever another program left on it.
  void Redraw();
  // After a stop: the modes set again and the screen drawn anew.
  void Resume();
  // Acts on a resize or a continue that came; whether one did.
  bool TerminalNews();
  void QueryPalette();
  std::string PaletteRestoreBytes() const;
  // What gives the terminal its own state back: attributes, scroll region, cursor, mouse,
  // pastes, palette, keypad.
  std::string RestoreBytes() const;
  void PrepareCrashRestore();
  std::unique_ptr<State> s_;
};
