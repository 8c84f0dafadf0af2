/*
 * Runs PickList on a scripted terminal and checks what it gives back and what it draws. Pick
 * queues the keys first and then calls PickList, which reads them from that queue, so a test's
 * whole input is fixed before the list opens. The top and selected values returned in Outcome tell
 * where scrolling, the typed search or a click left the bar. The last two tests call PickList
 * themselves, because they need the window handle to close the window and compare the screen with
 * a copy taken before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_env.h"
#include "ui/kit.h"
#include "ui_test_util.h"

namespace {

// The list texts plus the pointer table PickList takes. The pointers in items point into the
// strings of lines, so lines must not change after construction, and a copy of a List would still
// point into the strings of the one it was copied from.
struct List {
  std::vector<std::string> lines;
  std::vector<const char*> items;
  explicit List(std::vector<std::string> l) : lines(std::move(l)) {
    for (const std::string& s : lines) items.push_back(s.c_str());
  }
  int Count() const { return static_cast<int>(items.size()); }
};

// Counting from 100 keeps the numbers at three digits for the sizes used here, so the lines are
// equally wide and no line's text occurs inside another's.
List Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) lines.push_back(" regel " + std::to_string(100 + i) + " ");
  return List(lines);
}

struct Outcome {
  KeyCode key;
  int top, selected;
};

// The end key goes in after keys, and both go in after what the caller has pushed already. Tests
// with a vector of keys push those themselves and pass an empty list here. The parameters top and
// selected are local copies that PickList changes, and they go back in the Outcome. The window is
// not closed with CloseWindow.
Outcome Pick(ScreenTest& t, const List& list, int rows, int top, int selected,
             std::initializer_list<KeyCode> keys, KeyCode end = key::kEnter) {
  t.terminal.PushKeys(keys);
  t.terminal.PushKey(end);
  KeyCode k = 0;
  WindowHandle h = PickList(t.kit, -1, -1, 20, rows, " titel ", list.Count(), list.items.data(),
                            top, selected, k);
  EXPECT_TRUE(h);
  return {k, top, selected};
}

TEST(PickList, MovingAndScrollingKeepTheSelectionVisible) {
  const List list = Numbered(30);
  // With 30 lines and 10 rows the highest top is 30 - 10 = 20. A bar that leaves the page at the
  // bottom becomes its last row: twelve times down gives selected 12 and top 12 - 9 = 3, and a
  // start at 20 gives top 11. A start at top 40, selected 50 is cut to 20 and 29.
  struct Case {
    const char* what;
    int top, selected;
    std::vector<KeyCode> keys;
    int expectTop, expectSelected;
  } cases[] = {
      {"down within the page", 0, 0, {key::kDown, key::kDown}, 0, 2},
      {"down scrolls", 0, 0, std::vector<KeyCode>(12, key::kDown), 3, 12},
      {"up at the top stays", 0, 0, {key::kUp}, 0, 0},
      {"page down", 0, 2, {key::kPgDn}, 10, 12},
      {"page down at the end", 0, 0, {key::kPgDn, key::kPgDn, key::kPgDn, key::kPgDn}, 20, 29},
      {"page up", 15, 18, {key::kPgUp}, 5, 8},
      {"end and home", 0, 0, {key::kEnd}, 20, 29},
      {"home", 20, 25, {key::kHome}, 0, 0},
      {"a selection below the page is brought into view", 0, 20, {}, 11, 20},
      {"a selection above the page too", 25, 3, {}, 3, 3},
      {"out of range is cut", 40, 50, {}, 20, 29},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    std::vector<KeyCode> keys = c.keys;
    for (KeyCode k : keys) t.terminal.PushKey(k);
    Outcome o = Pick(t, list, 10, c.top, c.selected, {});
    EXPECT_EQ(o.key, key::kEnter) << c.what;
    EXPECT_EQ(o.top, c.expectTop) << c.what;
    EXPECT_EQ(o.selected, c.expectSelected) << c.what;
  }
}

TEST(PickList, TypingJumpsToTheNextLineThatContainsTheText) {
  const List list({"  Alpha ; a", "  Beta ; b", "  Gamma ; c", "  Beatrix ; d", "  Delta ; e"});
  auto text = [](const char* s) {
    std::vector<KeyCode> keys;
    for (const char* p = s; *p; ++p) keys.push_back(key::ForCharacter(static_cast<uint8_t>(*p)));
    return keys;
  };
  auto plus = [](std::vector<KeyCode> a, std::initializer_list<KeyCode> b) {
    a.insert(a.end(), b);
    return a;
  };
  // Each letter searches from the bar on, the bar's own line included. In the movement case "be"
  // stops at 1 and down goes to 2, where "a" is found in Gamma at once; had the old text been
  // kept, "bea" would have gone to 3. After "bea" and a backspace the bar stays at 3, since
  // Beatrix also contains "be".
  struct Case {
    const char* what;
    int selected;
    std::vector<KeyCode> keys;
    int expected;
  } cases[] = {
      {"first match from the selection on", 0, text("be"), 1},
      {"more letters narrow it down", 0, text("bea"), 3},
      {"either case", 0, text("BEAT"), 3},
      {"the selection itself counts", 1, text("b"), 1},
      {"wraps around", 4, text("alp"), 0},
      {"a letter that matches nothing is dropped", 0, text("bex"), 1},
      {"backspace shortens the search", 0, plus(text("bea"), {key::kBackspace}), 3},
      {"backspace then another letter", 0, plus(text("bet"), {key::kBackspace, 'a'}), 3},
      {"a movement key starts a new search", 0,
       plus(text("be"), {key::kDown, key::ForCharacter('a')}), 2},
      {"matches anywhere in the line", 0, text("; e"), 4},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    for (KeyCode k : c.keys) t.terminal.PushKey(k);
    Outcome o = Pick(t, list, 15, 0, c.selected, {});
    EXPECT_EQ(o.selected, c.expected) << c.what;
  }
}

// A click on a line of the list chooses that line as Enter chooses the bar's, whatever the bar
// and the search were; a click on the frame, the title or beside the list does nothing.
TEST(PickList, AClickChoosesTheLineClicked) {
  const List list = Numbered(30);
  // Where the list stands: its first line shown (item 5, the top) is found on the screen.
  int x = -1, y = -1;
  {
    ScreenTest t;
    t.Start();
    // Only the place of the window is wanted from this run. The clicks below use the same size,
    // top and selection, so their windows stand in the same place.
    Pick(t, list, 10, 5, 7, {}, key::kEscape);
    for (int row = 0; row < 25 && y < 0; ++row) {
      size_t at = t.terminal.Row(row).find(" regel 105 ");
      if (at != std::string::npos) x = static_cast<int>(at), y = row;
    }
    ASSERT_GE(y, 0) << t.terminal.Dump();
  }
  // The list is 20 wide and 10 high, so its inside is x to x + 19 and y to y + 9. A clicked row
  // gives the item top + row, so y + 9 is 5 + 9 = 14. Just outside those limits the bar has to
  // stay at 7.
  struct Case {
    const char* what;
    int x, y;
    KeyCode key;
    int selected;
  } cases[] = {
      {"the top line", x, y, key::kEnter, 5},
      {"the last line shown, its last column", x + 19, y + 9, key::kEnter, 14},
      {"the bar's line", x + 5, y + 2, key::kEnter, 7},
      {"the left frame", x - 1, y + 3, key::kEscape, 7},
      {"the right frame", x + 20, y + 3, key::kEscape, 7},
      {"the title row", x + 5, y - 1, key::kEscape, 7},
      {"below the list", x + 5, y + 10, key::kEscape, 7},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    // Every line contains a 1, so the search matches the bar's own line and leaves it at 7.
    t.terminal.PushKeys({key::ForCharacter('1')});  // a search underway
    t.terminal.PushClick(c.x, c.y);
    // Escape is the only key queued behind the click, so an Enter in the outcome can only come
    // from the click itself.
    Outcome o = Pick(t, list, 10, 5, 7, {}, key::kEscape);
    EXPECT_EQ(o.key, c.key) << c.what;
    EXPECT_EQ(o.selected, c.selected) << c.what;
    EXPECT_EQ(o.top, 5) << c.what;
    if (c.key == key::kEnter) {
      EXPECT_EQ(t.kit.screen.At(x, y + c.selected - 5).attr, t.kit.settings.pickSelectColour)
          << c.what;
    }
  }
}

TEST(PickList, EndsOnItsKeysOnly) {
  const List list = Numbered(5);
  for (KeyCode end : {key::kEnter, key::kEscape, key::kF1, key::kF5, key::kF10, key::kShiftF1,
                      key::kShiftF10, key::kInsert, key::kDelete}) {
    ScreenTest t;
    t.Start();
    // Left, right and tab neither end the list nor move the bar. Selected 1 shows that the down
    // key after them was still read, and the empty queue that the end key was too.
    Outcome o = Pick(t, list, 15, 0, 0, {key::kLeft, key::kRight, key::kTab, key::kDown}, end);
    EXPECT_EQ(o.key, end);
    EXPECT_EQ(o.selected, 1);
    EXPECT_EQ(t.terminal.PendingKeys(), 0u);
  }
}

TEST(PickList, WindowTitleBarAndRestore) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  // A pattern that differs from the background makes a cell that is not put back show up in the
  // comparison at the end.
  FillSentinel(kit);
  const std::vector<Cell> before = kit.screen.Cells();
  const List list({"  een", "  twee", "  drie"});
  t.terminal.PushKeys({key::kDown, key::kEnter});
  int top = 0, selected = 0;
  KeyCode k = 0;
  // Inner width = the title's 23 (wider than 10); three rows although 15 were asked.
  const char* title = " 3 vindbakbestanden    ";
  const int w = 23;
  WindowHandle h = PickList(kit, -1, -1, 10, 15, title, 3, list.items.data(), top, selected, k);
  ASSERT_TRUE(h);
  // The inside is 23 by 3, which centred gives x = 28 and y = 11. The frame lies one cell outside
  // that, and the shadow begins one column right of the frame, at x + w + 1 = 52.
  const int x = (80 - w) / 2, y = (25 - 3) / 2;
  EXPECT_EQ(kit.screen.At(x - 1, y - 1).ch, 0xDA);
  EXPECT_EQ(kit.screen.At(x + w, y + 3).ch, 0xD9);
  EXPECT_EQ(ScreenText(kit, x, y - 1, w), title);
  EXPECT_EQ(ScreenText(kit, x, y + 1, w), "  twee" + std::string(w - 6, ' '));
  EXPECT_EQ(kit.screen.At(x, y + 1).attr, kit.settings.pickSelectColour);
  EXPECT_EQ(kit.screen.At(x, y).attr, kit.settings.pickColour);
  EXPECT_EQ(kit.screen.At(x + w + 1, y + 1).attr, kit.settings.shadowColour);
  // The window stays until it is closed, and closing brings back every cell.
  EXPECT_NE(kit.screen.Cells(), before);
  CloseWindow(kit, std::move(h));
  EXPECT_EQ(kit.screen.Cells(), before);
}

TEST(PickList, TooWideListFitsTheScreen) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  FillSentinel(kit);
  const std::vector<Cell> before = kit.screen.Cells();
  const List list({std::string(150, 'w'), "kort"});
  t.terminal.PushKeys({key::kEnter});
  int top = 0, selected = 0;
  KeyCode k = 0;
  // Of the 150 columns asked for 78 are left, because the frame needs columns 0 and 79.
  WindowHandle h = PickList(kit, -1, -1, 150, 15, "", 2, list.items.data(), top, selected, k);
  ASSERT_TRUE(h);
  // The frame lies on the screen, the line is cut at its inside.
  int y = (25 - 2) / 2;
  EXPECT_EQ(kit.screen.At(0, y - 1).ch, 0xDA);
  EXPECT_EQ(kit.screen.At(79, y - 1).ch, 0xBF);
  EXPECT_EQ(ScreenText(kit, 1, y, 78), std::string(78, 'w'));
  CloseWindow(kit, std::move(h));
  EXPECT_EQ(kit.screen.Cells(), before);
}

}  // namespace
