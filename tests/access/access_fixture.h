// What the viewer and list tests share: a terminal that keeps every screen it was given (with the
// renderer hints that came with it), the program in a temporary directory, and note builders.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless_terminal.h"
#include "support/program_rig.h"
#include "support/test_env.h"
#include "ui/kit.h"

namespace access_test {

class RecordingTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;
  struct Frame {
    Screen cells;
    std::vector<ScreenHint> hints;
  };
  std::vector<Frame> frames;

  void Present(const Screen& screen) override {
    frames.push_back({screen, screen.Hints()});
    HeadlessTerminal::Present(screen);
  }
};

inline std::string RowText(const Screen& s, int y) {
  std::string row;
  for (int x = 0; x < s.Columns(); ++x) row.push_back(static_cast<char>(s.At(x, y).ch));
  return row;
}

inline std::string ScreenText(const Screen& s) {
  std::string text;
  for (int y = 0; y < s.Rows(); ++y) text += RowText(s, y) + "\n";
  return text;
}

// Where text stands on the screen (first match), or false.
inline bool Find(const Screen& s, const std::string& text, int& x, int& y) {
  for (y = 0; y < s.Rows(); ++y) {
    size_t at = RowText(s, y).find(text);
    if (at != std::string::npos) {
      x = static_cast<int>(at);
      return true;
    }
  }
  return false;
}

struct AccessTest : ::testing::Test, ProgramRig<RecordingTerminal> {
  TempDir dir;  // the notes are written in the current directory

  void SetUp() override { VideoStart(kit); }
  void Keys(std::initializer_list<KeyCode> keys) { terminal.PushKeys(keys); }
  const Screen& Shown() const { return terminal.Shown(); }

  // The first screen presented that holds text; nullptr when none did.
  const Screen* FrameWith(const std::string& text) const {
    for (const auto& f : terminal.frames)
      if (ScreenText(f.cells).find(text) != std::string::npos) return &f.cells;
    return nullptr;
  }
  const Screen* LastFrameWith(const std::string& text) const {
    for (auto it = terminal.frames.rbegin(); it != terminal.frames.rend(); ++it)
      if (ScreenText(it->cells).find(text) != std::string::npos) return &it->cells;
    return nullptr;
  }
  bool EverShown(const std::string& text) const { return FrameWith(text) != nullptr; }
};

// "Regel 1" .. "Regel n", CR LF line ends.
inline std::string NumberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "Regel " + std::to_string(i) + "\r\n";
  return text;
}

}  // namespace access_test
