// Shared by the editor's tests: an editor state built from lines, on the program rig with the
// recording terminal.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "editor/run_editor.h"
#include "editor/text_buffer.h"
#include "index/screen_rig.h"
#include "support/recording_terminal.h"
#include "ui/kit.h"

struct EditorTest : ScreenRig<RecordingTerminal> {
  EditorState s;

  EditorTest() { VideoStart(kit); }
  // The editor's window of the program: 78 x 22 from column 1, row 1.
  void SetText(std::initializer_list<std::string> lines, int capacity = 100) {
    s.left = 1;
    s.top = 1;
    s.width = 78;
    s.height = 22;
    s.tabSize = 4;
    ASSERT_TRUE(AllocateText(s, capacity));
    for (const std::string& l : lines) ASSERT_TRUE(AppendLine(s, l.data(), l.size()));
  }
  KeyCode Run(std::initializer_list<KeyCode> keys, const char* title = "") {
    terminal.PushKeys(keys);
    return RunEditor(kit, s, title, nullptr);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < s.lineCount; ++i) out.emplace_back(LineText(s, i));
    return out;
  }
  std::string Row(int y) const { return terminal.Row(y); }
};

inline std::string Repeat(char c, int n) {
  return std::string(static_cast<size_t>(n), c);
}
