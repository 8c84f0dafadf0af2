// Shared by the editor's tests: an editor state built from lines, and a headless terminal that
// remembers what was on the screen at every key read.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "editor/run_editor.h"
#include "editor/text_buffer.h"
#include "platform/headless_terminal.h"
#include "support/program_rig.h"
#include "ui/kit.h"

// A headless terminal that keeps the presented screen of every key read and the hints of every
// present.
class RecordingTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;
  KeyCode ReadKey(int64_t timeoutMs) override {
    atRead.push_back(Shown());
    if (onRead) onRead(static_cast<int>(atRead.size()));
    return HeadlessTerminal::ReadKey(timeoutMs);
  }
  void Present(const Screen& screen) override {
    hints.push_back(screen.Hints());
    HeadlessTerminal::Present(screen);
  }
  // Whether some screen shown at a key read holds text (CP437) on some row.
  bool EverShowed(const std::string& text) const {
    for (const Screen& s : atRead)
      for (int y = 0; y < s.Rows(); ++y) {
        std::string row;
        for (int x = 0; x < s.Columns(); ++x) row.push_back(static_cast<char>(s.At(x, y).ch));
        if (row.find(text) != std::string::npos) return true;
      }
    return false;
  }
  std::vector<Screen> atRead;
  std::vector<std::vector<ScreenHint>> hints;
  std::function<void(int readNumber)> onRead;
};

struct EditorTest : ProgramRig<RecordingTerminal> {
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
