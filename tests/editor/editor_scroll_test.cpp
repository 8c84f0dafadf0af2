// The editor tells the renderer when its window moved by a few lines, so that the terminal
// scrolls instead of repainting 22 rows; the cells stay what decides the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "platform/keys.h"

namespace {

std::vector<KeyCode> Times(KeyCode k, int n) {
  return std::vector<KeyCode>(static_cast<size_t>(n), k);
}

std::vector<KeyCode> Then(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(EditorScroll, AMoveOfAFewLinesIsHintedAsAScroll) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    int scrolled;  // the hinted count at the last present; 0: no scroll hint
    int topLine;
  } cases[] = {
      {"Down on the bottom row", Times(key::kDown, 22), 1, 1},
      {"Up on the top row", Then(Times(key::kDown, 22), Times(key::kUp, 22)), -1, 0},
      {"Enter on the bottom row", Then(Times(key::kDown, 21), {key::kEnd, key::kEnter}), 1, 1},
      {"a move inside the window", Times(key::kDown, 5), 0, 0},
      {"two PgDn: 21 lines", {key::kPgDn, key::kPgDn}, 21, 21},
      {"Ctrl-PgDn: further than a window", {key::kCtrlPgDn}, 0, 38},
  };
  for (const Case& c : cases) {
    EditorTest t;
    t.SetText({});
    for (int i = 0; i < 60; ++i) {
      std::string line = "regel " + std::to_string(i + 1);
      ASSERT_TRUE(AppendLine(t.s, line.data(), line.size()));
    }
    for (KeyCode k : c.keys) t.terminal.PushKey(k);
    t.terminal.PushKey(key::kEscape);
    RunEditor(t.kit, t.s, "", nullptr);
    ASSERT_FALSE(t.terminal.frames.empty()) << c.what;
    int scrolled = 0;
    for (const ScreenHint& h : t.terminal.frames.back().hints) {
      if (h.kind != ScreenHint::kScroll) continue;
      EXPECT_EQ(h.top, 1) << c.what;
      EXPECT_EQ(h.bottom, 22) << c.what;
      scrolled += h.count;
    }
    EXPECT_EQ(scrolled, c.scrolled) << c.what;
    EXPECT_EQ(t.s.topLine, c.topLine) << c.what;
    // Whatever was hinted, the window shows the lines from the top line on.
    const Screen& last = t.terminal.reads.back().screen;
    std::string first = RowText(last, 1).substr(1, 11);
    EXPECT_EQ(first.substr(0, 6), "regel ") << c.what;
    EXPECT_EQ(std::stoi(first.substr(6)), c.topLine + 1) << c.what;
  }
}

TEST(EditorScroll, TheKeyHelpForgetsWhereTheWindowWas) {
  EditorTest t;
  t.SetText({});
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(AppendLine(t.s, "x", 1));
  for (KeyCode k : Times(key::kDown, 22)) t.terminal.PushKey(k);
  t.terminal.PushKeys({key::kF1, key::kEscape, key::kEscape});
  RunEditor(t.kit, t.s, "", nullptr);
  // The text drawn again after the help covered it is no scroll of what the help showed.
  for (const ScreenHint& h : t.terminal.frames.back().hints) EXPECT_NE(h.kind, ScreenHint::kScroll);
}

}  // namespace
