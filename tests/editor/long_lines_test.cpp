// Lines as long as the window or longer: in a note's own form a line is shown whole on as many
// rows as it needs and moved through row by row; in DOS form every character of a line of
// width + 1 characters is shown and reached, the row's view moving by the column it needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/run_editor.h"
#include "editor/text_buffer.h"
#include "editor_fixture.h"
#include "platform/keys.h"
#include "support/test_env.h"

namespace {

using key::kDown, key::kEnd, key::kF10, key::kHome, key::kLeft, key::kRight, key::kUp;

// 300 characters that tell every column apart, an accented letter in UTF-8 every 50.
std::string LongLine(bool shown) {
  std::string line;
  for (int i = 0; i < 300; ++i) {
    if (i % 50 == 49)
      line += shown ? std::string("\x82") : std::string("\xC3\xA9");
    else
      line += static_cast<char>('a' + i % 26);
  }
  return line;
}

struct LongLineEditor : EditorTest {
  TempDir dir;
  // The note loaded as the editor entry loads it, then the keys and F10.
  void Edit(const std::string& bytes, std::vector<KeyCode> keys) {
    dir.Write("N.VBK", bytes);
    s.left = 1;
    s.top = 1;
    s.width = 78;
    s.height = 22;
    s.tabSize = 4;
    ASSERT_TRUE(AllocateText(s, 100));
    ASSERT_EQ(LoadTextFile(s, dos::Resolve("N.VBK")), LoadResult::Loaded);
    for (KeyCode k : keys) terminal.PushKey(k);
    terminal.PushKey(kF10);
    ASSERT_EQ(RunEditor(kit, s, "", nullptr), kF10);
  }
  // Text row r of the window (78 columns from column 1).
  std::string TextRow(int r) const { return Row(1 + r).substr(1, 78); }
  int CursorX() const { return kit.screen.cursorX; }
  int CursorY() const { return kit.screen.cursorY; }
};

TEST(EditorLongLines, AUtf8LineOf300CharactersShowsWholeAndIsMovedThroughByRows) {
  const std::string note = "boven\n" + LongLine(false) + "\nonder\n";
  const std::string shown = LongLine(true);
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    int line, column;  // the cursor in the text
    int x, y;          // and on the screen
  } cases[] = {
      {"at the start", {}, 0, 0, 1, 1},
      {"Down: the long line's first row", {kDown}, 1, 0, 1, 2},
      {"Down twice: its second row", {kDown, kDown}, 1, 78, 1, 3},
      {"End: behind its last character, on its fourth row",
       {kDown, kEnd},
       1,
       300,
       1 + 300 - 234,
       5},
      {"Down from its last row: the next line", {kDown, kDown, kDown, kDown, kDown}, 2, 0, 1, 6},
      {"Up from there: its last row, same column",
       {kDown, kDown, kDown, kDown, kDown, kRight, kRight, kUp},
       1,
       236,
       3,
       5},
      {"Left at column 0: the end of the line above",
       {kDown, kDown, kDown, kDown, kDown, kLeft},
       1,
       300,
       67,
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LongLineEditor t;
    t.Edit(note, c.keys);
    EXPECT_EQ(t.s.cursorLine, c.line);
    EXPECT_EQ(t.s.cursorColumn, c.column);
    EXPECT_EQ(t.CursorX(), c.x);
    EXPECT_EQ(t.CursorY(), c.y);
    // Every character of the long line, in rows of 78.
    EXPECT_EQ(t.TextRow(0).substr(0, 6), "boven ");
    std::string rows;
    for (int r = 1; r <= 4; ++r) rows += t.TextRow(r);
    EXPECT_EQ(rows.substr(0, 300), shown);
    EXPECT_EQ(t.TextRow(5).substr(0, 6), "onder ");
    // The indicator counts lines.
    EXPECT_NE(t.Row(23).find(std::to_string(c.line + 1) + "/3"), std::string::npos) << t.Row(23);
  }
  // Right through the 78 characters of the first row lands on the second row.
  LongLineEditor t;
  std::vector<KeyCode> keys = {kDown};
  keys.insert(keys.end(), 78, kRight);
  t.Edit(note, keys);
  EXPECT_EQ(t.s.cursorColumn, 78);
  EXPECT_EQ(t.CursorY(), 3);
  EXPECT_EQ(t.CursorX(), 1);
}

TEST(EditorLongLines, TypingIntoALongLineKeepsItOneLineAndScrollsItsRows) {
  // 40 lines of 100 characters: 80 rows, more than the window holds.
  std::string note;
  for (int i = 0; i < 40; ++i) note += std::string(100, static_cast<char>('a' + i % 26)) + "\n";
  LongLineEditor t;
  // Row 22 of the text: line 11, one row below the window; End: its second row.
  std::vector<KeyCode> keys(22, kDown);
  keys.push_back(kEnd);
  keys.push_back(key::ForCharacter('X'));
  t.Edit(note, keys);
  EXPECT_EQ(t.s.cursorLine, 11);
  EXPECT_EQ(t.s.cursorColumn, 101);
  EXPECT_EQ(std::string(LineText(t.s, 11)), std::string(100, 'l') + "X");
  // The cursor's row is the window's bottom row; the window starts at line 1.
  EXPECT_EQ(t.CursorY(), 22);
  EXPECT_EQ(t.s.topLine, 1);
  EXPECT_EQ(t.s.topRow, 0);
  EXPECT_EQ(t.TextRow(0).substr(0, 3), "bbb");
  EXPECT_EQ(t.TextRow(21).substr(0, 24), std::string(22, 'l') + "X ");
  ASSERT_TRUE(SaveTextFile(t.s, dos::Resolve("N.VBK")));
  std::string expected = note;
  expected.insert(11 * 101 + 100, "X");
  EXPECT_EQ(t.dir.Read("N.VBK"), expected);
}

TEST(EditorLongLines, ADosLineOfWidthPlusOneCharactersIsShownAndReachedWhole) {
  const std::string line79 = Repeat('x', 70) + " woord 79";  // 79 characters
  ASSERT_EQ(line79.size(), 79u);
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    std::vector<std::string> lines;
    int column, x;
    std::string row;  // the cursor's row as shown
  } cases[] = {
      {"End: behind the 79th character, the view moved by two",
       {kEnd},
       {line79, "z"},
       79,
       78,
       line79.substr(2) + " "},
      {"Right reaches the 79th character",
       std::vector<KeyCode>(78, kRight),
       {line79, "z"},
       78,
       78,
       line79.substr(1)},
      {"Right behind the last character goes to the next line",
       std::vector<KeyCode>(80, kRight),
       {line79, "z"},
       0,
       1,
       "z" + Repeat(' ', 77)},
      {"Home shows the row from its start",
       {kEnd, kHome},
       {line79, "z"},
       0,
       1,
       line79.substr(0, 78)},
      // Typing behind it keeps lines of at most 79: the word moves down with what was typed.
      {"typing behind the 79th character wraps the word",
       {kEnd, key::ForCharacter('!')},
       {Repeat('x', 70) + " woord ", "79!", "z"},
       3,
       4,
       "79!" + Repeat(' ', 75)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LongLineEditor t;
    t.Edit(line79 + "\r\nz\r\n", c.keys);
    EXPECT_FALSE(t.s.ownForm);
    EXPECT_EQ(t.Lines(), c.lines);
    EXPECT_EQ(t.s.cursorColumn, c.column);
    EXPECT_EQ(t.CursorX(), c.x);
    EXPECT_EQ(t.Row(t.CursorY()).substr(1, 78), c.row);
  }
  // A line of 79 characters without a space is broken behind its 79th.
  LongLineEditor t;
  t.Edit(Repeat('y', 79) + "\r\n", {kEnd, key::ForCharacter('!')});
  EXPECT_EQ(t.Lines(), (std::vector<std::string>{Repeat('y', 79), "!"}));
  EXPECT_EQ(t.s.cursorColumn, 1);
}

// A click stands the cursor on the character shown in the cell clicked: in a note's own form on
// the rows of a long line, in DOS form also on a row whose view the cursor moved.
TEST(EditorLongLines, AClickFindsTheCharacterShownInTheCell) {
  struct Case {
    const char* what;
    std::string note;
    std::vector<KeyCode> keys;
    int x, y;          // the cell clicked
    int line, column;  // where the cursor stands then
  } cases[] = {
      {"own form: the long line's third row",
       "boven\n" + LongLine(false) + "\nonder\n",
       {},
       5,
       4,
       1,
       2 * 78 + 4},
      {"own form: the line after it", "boven\n" + LongLine(false) + "\nonder\n", {}, 3, 6, 2, 2},
      {"own form: below the text, nothing",
       "boven\n" + LongLine(false) + "\nonder\n",
       {kRight},
       3,
       7,
       0,
       1},
      // End stands behind the 79th character, the row's view moved by two.
      {"DOS form: the row shown from its third column",
       std::string(78, 'a') + "b\r\nkort\r\n",
       {kEnd},
       11,
       1,
       0,
       12},
      {"DOS form: another row, shown from its start",
       std::string(78, 'a') + "b\r\nkort\r\n",
       {kEnd},
       3,
       2,
       1,
       2},
  };
  for (const Case& c : cases) {
    LongLineEditor t;
    for (KeyCode k : c.keys) t.terminal.PushKey(k);
    t.terminal.PushClick(c.x, c.y);
    t.Edit(c.note, {});
    EXPECT_EQ(t.s.cursorLine, c.line) << c.what;
    EXPECT_EQ(t.s.cursorColumn, c.column) << c.what;
  }
}

}  // namespace
