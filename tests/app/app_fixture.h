// A screen-test rig for the application core: a headless terminal that also remembers what it
// showed (and where the program stood) each time the program waited for a key, and the order of
// its palette, blink and restore calls.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/headless_terminal.h"
#include "support/program_rig.h"
#include "support/test_env.h"
#include "ui/kit.h"

class RecordingTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;

  struct Event {
    enum Kind { kPalette, kBlink, kPresent, kRestore } kind;
    Palette palette;     // kPalette: what was written; kPresent: what the adapter showed
    bool on = false;     // kBlink
    std::string screen;  // kPresent: the screen's rows, CP437, joined by '\n'
  };
  std::vector<Event> events;
  // At each wait for a key: the screen shown and the current directory.
  std::vector<std::string> screensAtKeys;
  std::vector<std::string> dirsAtKeys;
  std::vector<Screen> cellsAtKeys;

  std::string Text() const {
    std::string s;
    for (int y = 0; y < Rows(); ++y) s += Row(y) + "\n";
    return s;
  }
  KeyCode ReadKey(int64_t timeoutMs) override {
    screensAtKeys.push_back(Text());
    dirsAtKeys.push_back(dos::CurrentDir());
    cellsAtKeys.push_back(Shown());
    return HeadlessTerminal::ReadKey(timeoutMs);
  }
  void Present(const Screen& screen) override {
    HeadlessTerminal::Present(screen);
    events.push_back({Event::kPresent, palette, false, Text()});
  }
  void WritePalette(const Palette& p) override {
    HeadlessTerminal::WritePalette(p);
    events.push_back({Event::kPalette, p, false, {}});
  }
  void SetBlink(bool on) override {
    HeadlessTerminal::SetBlink(on);
    events.push_back({Event::kBlink, {}, on, {}});
  }
  void Restore() override {
    HeadlessTerminal::Restore();
    events.push_back({Event::kRestore, {}, false, {}});
  }

  // The first screen shown at a wait for a key that contains text, or "" when none did.
  std::string ScreenWith(const std::string& text) const {
    for (const std::string& s : screensAtKeys)
      if (s.find(text) != std::string::npos) return s;
    return "";
  }
  bool EverShown(const std::string& text) const { return !ScreenWith(text).empty(); }
  int TimesShown(const std::string& text) const {
    int n = 0;
    for (const std::string& s : screensAtKeys) n += s.find(text) != std::string::npos;
    return n;
  }
};

// A temporary current directory, the terminal, the kit and the program's state.
struct AppTest : ProgramRig<RecordingTerminal> {
  explicit AppTest(int adapter = 2) : ProgramRig(25, 80, adapter) {
    // The program starts in the temporary directory.
    session().startDir = dos::CurrentDir();
  }
  TempDir dir;

  void Start() { VideoStart(kit); }
  void Keys(std::initializer_list<KeyCode> keys) { terminal.PushKeys(keys); }
  // Replaces the configured names.
  void Names(std::initializer_list<const char*> names) {
    config().ReleaseNames();
    for (const char* n : names) config().subdirNames[config().subdirCount++].Assign(n);
  }
};

inline KeyCode Ch(char c) {
  return key::ForCharacter(static_cast<uint8_t>(c));
}

// The attribute of the last cell of text on screen (past a hot key), or -1 when text is not there.
inline int AttrOf(const Screen& screen, const std::string& text) {
  for (int y = 0; y < screen.Rows(); ++y) {
    std::string row;
    for (int x = 0; x < screen.Columns(); ++x) row.push_back(static_cast<char>(screen.At(x, y).ch));
    size_t at = row.find(text);
    if (at != std::string::npos) return screen.At(static_cast<int>(at + text.size() - 1), y).attr;
  }
  return -1;
}

// The screen row (0-based) holding text in a '\n'-joined screen, or -1.
inline int RowOf(const std::string& screen, const std::string& text) {
  size_t at = screen.find(text);
  if (at == std::string::npos) return -1;
  int row = 0;
  for (size_t i = 0; i < at; ++i) row += screen[i] == '\n';
  return row;
}
