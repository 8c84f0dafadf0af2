// The one terminal that tests look back at: a headless terminal that records every presented
// frame (with the renderer hints that came with it), the screen and the folder worked in at
// every key read, every palette written, and the order of presents, palettes, blink changes and
// the restore.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "platform/screen.h"
#include "terminal/headless_terminal.h"

class RecordingTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;

  struct Frame {
    Screen cells;
    std::vector<ScreenHint> hints;
  };
  // A wait for a key: the screen shown then (cells and text) and the folder worked in.
  struct KeyRead {
    Screen screen;
    std::string text;
    std::string dir;
  };
  struct Event {
    enum Kind { kPalette, kBlink, kPresent, kRestore } kind;
    Palette palette;     // kPalette: what was written; kPresent: what the adapter showed
    bool on = false;     // kBlink
    std::string screen;  // kPresent: the screen's text
  };

  std::vector<Frame> frames;
  std::vector<KeyRead> reads;
  std::vector<Palette> palettes;
  std::vector<Event> events;
  // Called after every present, and at every key read with its number (from 1) before the key is
  // taken.
  std::function<void()> onPresent;
  std::function<void(int readNumber)> onRead;
  // The folder the program works in, recorded at each key read; unset: the current directory.
  std::function<std::string()> where;
  // KeyWaiting() answers false: keys arrive only when a screen waits for one, so that a transfer
  // that polls for Escape does not take the answer meant for the question after it.
  bool keysOnlyAtReads = false;

  // Whether some presented frame held text (CP437) on one of its rows.
  bool Shows(const std::string& text) const { return FrameWith(text) != nullptr; }
  // The first and the last presented frame that held text; nullptr when none did.
  const Screen* FrameWith(const std::string& text) const;
  const Screen* LastFrameWith(const std::string& text) const;
  // How many key reads waited with text on the screen: a message box waits once each time it is
  // shown, so this counts messages.
  int ReadsShowing(const std::string& text) const;
  // The text of the first screen that waited for a key with text on it; "" when none did.
  std::string ReadScreenWith(const std::string& text) const;

  void Present(const Screen& screen) override;
  KeyCode ReadKey(int64_t timeoutMs) override;
  bool KeyWaiting() override { return !keysOnlyAtReads && HeadlessTerminal::KeyWaiting(); }
  void WritePalette(const Palette& p) override;
  void SetBlink(bool on) override;
  void Restore() override;

 private:
  // Whether text stands on one row of screen (a row, not across rows).
  static bool Holds(const Screen& screen, const std::string& text);
};
