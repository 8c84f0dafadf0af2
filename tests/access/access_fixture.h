// What the viewer and list tests share: the program rig on the recording terminal in a temporary
// directory, and note builders.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "index/screen_rig.h"
#include "platform/clock.h"
#include "platform/screen.h"
#include "support/recording_terminal.h"
#include "support/test_env.h"
#include "ui/kit.h"

namespace access_test {

// Where text stands on the screen (first match), or false (x is then -1).
inline bool Find(const Screen& s, const std::string& text, int& x, int& y) {
  x = -1;
  for (y = 0; y < s.Rows(); ++y) {
    size_t at = RowText(s, y).find(text);
    if (at != std::string::npos) {
      x = static_cast<int>(at);
      return true;
    }
  }
  return false;
}

struct AccessTest : ::testing::Test, ScreenRig<RecordingTerminal> {
  TempDir dir;  // the notes are written in the current directory

  void SetUp() override { VideoStart(kit); }
  void Keys(std::initializer_list<KeyCode> keys) { terminal.PushKeys(keys); }
  const Screen& Shown() const { return terminal.Shown(); }
};

// "Regel 1" .. "Regel n", CR LF line ends.
inline std::string NumberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "Regel " + std::to_string(i) + "\r\n";
  return text;
}

}  // namespace access_test
