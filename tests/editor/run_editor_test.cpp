/*
 * Drives the editor loop with scripted keys and clicks, then checks the text, the cursor, the
 * scroll position and the screens it showed. A test fills an editor fixture, queues its input on a
 * headless terminal and lets the loop run until a key ends it, so the ending key must be queued
 * too. Plain editing and movement cases are tables that go through one shared runner, while tests
 * of capacity, scrolling, marks or display set up the fixture themselves. Screens are taken from
 * the terminal's record of each read, which holds what the user saw when that key was asked for.
 * Lines and columns of the text count from 0, and the text area starts at screen column 1, row 1.
 */
#include "editor/run_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "platform/keys.h"

namespace {

using Strings = std::vector<std::string>;
using key::kBackspace, key::kCtrlLeft, key::kCtrlRight, key::kDelete, key::kDown, key::kEnd,
    key::kEnter, key::kEscape, key::kF10, key::kF9, key::kHome, key::kLeft, key::kRight, key::kUp;

// Going through uint8_t keeps a character of 0x80 or more from turning into a negative value where
// char is signed.
KeyCode Char(char c) {
  return key::ForCharacter(static_cast<uint8_t>(c));
}

// Keys that move the cursor n times.
std::vector<KeyCode> Times(KeyCode k, int n) {
  return std::vector<KeyCode>(static_cast<size_t>(n), k);
}

// One scripted editing case: the text, the keys (ending the editor), and what must follow.
struct KeyCase {
  const char* what;
  Strings text;
  // Leave out the final F10: RunCases adds it, and a key here that ended the editor earlier would
  // leave that F10 unread and fail the case.
  std::vector<KeyCode> keys;
  Strings lines;
  // The column may lie beyond the end of the line, since the cursor can stand behind the text.
  int cursorLine, cursorColumn;
};

// A failed ASSERT returns from this function only, so the cases after it are skipped while the
// calling test goes on.
void RunCases(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    EditorTest t;
    t.SetText(std::initializer_list<std::string>{});
    // The lines sit in a vector, which cannot become an initializer list, so the text is emptied
    // first and then built line by line.
    for (const std::string& l : c.text) ASSERT_TRUE(AppendLine(t.s, l.data(), l.size()));
    for (KeyCode k : c.keys) t.terminal.PushKey(k);
    // F10 also stores the line still being edited. Ended with Escape, the cases would lose the
    // edits made on their last line.
    t.terminal.PushKey(kF10);
    EXPECT_EQ(RunEditor(t.kit, t.s, "", nullptr), kF10) << c.what;
    EXPECT_EQ(t.Lines(), c.lines) << c.what;
    EXPECT_EQ(t.s.cursorLine, c.cursorLine) << c.what;
    EXPECT_EQ(t.s.cursorColumn, c.cursorColumn) << c.what;
    EXPECT_EQ(t.terminal.PendingKeys(), 0u) << c.what;
  }
}

// Lets a case mix repeated keys with single ones: Times(kRight, 5) and {kDelete} become one list
// of six keys, in the order given.
std::vector<KeyCode> Join(std::initializer_list<std::vector<KeyCode>> parts) {
  std::vector<KeyCode> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The wrap comes when a typed character fills the 78th column. With 77 characters and a z, the 71
// x's and the z move down together, so the cursor ends at column 72. A typed space is itself the
// last space, so nothing follows it and the new line is empty.
TEST(RunEditor, WordWrapAtTheRightEdge) {
  std::string spaced = "woord " + Repeat('x', 71);  // 77 characters
  RunCases({
      {"the word after the last space moves down, the cursor after it",
       {spaced},
       {kEnd, Char('z')},
       {"woord ", Repeat('x', 71) + "z"},
       1,
       72},
      {"the rest of the line moves with the word",
       {spaced, "onder"},
       {kEnd, Char('z')},
       {"woord ", Repeat('x', 71) + "z", "onder"},
       1,
       72},
      {"no space: the line breaks at the cursor",
       {Repeat('x', 77)},
       {kEnd, Char('z')},
       {Repeat('x', 77) + "z", ""},
       1,
       0},
      {"typing a space at the edge",
       {Repeat('x', 77)},
       {kEnd, Char(' ')},
       {Repeat('x', 77) + " ", ""},
       1,
       0},
      {"no wrap before the edge",
       {Repeat('x', 70)},
       {kEnd, Char('z')},
       {Repeat('x', 70) + "z"},
       0,
       71},
  });
}

TEST(RunEditor, WordWrapAtCapacityOnlyMovesTheCursor) {
  EditorTest t;
  // A capacity of 2 is used up by these two lines, so the wrap has no room for a new one. The z
  // still goes in, the first line stays whole at 78 characters, and the cursor goes to the end of
  // "kort".
  t.SetText({"woord " + Repeat('x', 71), "kort"}, 2);
  EXPECT_EQ(t.Run({kEnd, Char('z'), kF10}), kF10);
  EXPECT_EQ(t.Lines(), (Strings{"woord " + Repeat('x', 71) + "z", "kort"}));
  EXPECT_EQ(t.s.cursorLine, 1);
  EXPECT_EQ(t.s.cursorColumn, 4);
}

// The limit of width - 1 holds for Left but not for End: coming from the line below, a line of 79
// characters gives column 77, while End on a line of 100 gives column 100. Right at the edge of
// the last line has no line to go to and returns to column 0 of the same line.
TEST(RunEditor, CursorMovement) {
  RunCases({
      {"Right at width - 1 goes to the next line",
       {Repeat('a', 78), "b"},
       {kEnd, kRight},
       {Repeat('a', 78), "b"},
       1,
       0},
      {"Right at width - 1 on the last line",
       {Repeat('a', 78)},
       {kEnd, kRight},
       {Repeat('a', 78)},
       0,
       0},
      {"Left at column 0 goes to the end of the line above",
       {"kort", "tweede"},
       {kDown, kLeft},
       {"kort", "tweede"},
       0,
       4},
      {"... at most width - 1",
       {Repeat('y', 79), "t"},
       {kDown, kLeft},
       {Repeat('y', 79), "t"},
       0,
       77},
      {"Left at 0/0 stays", {"abc"}, {kLeft}, {"abc"}, 0, 0},
      {"Home and End", {"abcdef"}, {kEnd, kLeft, kLeft}, {"abcdef"}, 0, 4},
      {"Home", {"abcdef"}, {kEnd, kHome}, {"abcdef"}, 0, 0},
      // Behind the last character: the row's view moves with the cursor.
      {"End on a line longer than the window",
       {Repeat('z', 100)},
       {kEnd},
       {Repeat('z', 100)},
       0,
       100},
      {"Up and Down stop at the ends", {"a", "b"}, {kUp, kDown, kDown, kDown}, {"a", "b"}, 1, 0},
      {"the column stays beyond a shorter line",
       {"lange regel", "x"},
       {kEnd, kDown},
       {"lange regel", "x"},
       1,
       11},
  });
}

// A click on the text puts the cursor on the clicked cell (beyond a line's end too, where typing
// fills up with blanks) and changes nothing; the next key acts there. A click on the frame, the
// title or below the last line does nothing. The window's text starts at column 1, row 1.
TEST(RunEditor, AClickPlacesTheCursorAndSplitsNothing) {
  struct Case {
    const char* what;
    std::vector<KeyCode> before;  // keys before the click
    int x, y;
    Strings lines;  // after an X typed
    // The position after the X, thus one column past the clicked cell. Where the click does
    // nothing, it is one past the column the Right key had reached.
    int cursorLine, cursorColumn;
  } cases[] = {
      {"inside a line", {}, 4, 2, {"eerste regel", "tweXede", "derde"}, 1, 4},
      {"its first column", {kDown, kEnd}, 1, 1, {"Xeerste regel", "tweede", "derde"}, 0, 1},
      {"beyond the end", {}, 11, 3, {"eerste regel", "tweede", "derde     X"}, 2, 11},
      {"the left frame", {kRight}, 0, 2, {"eXerste regel", "tweede", "derde"}, 0, 2},
      {"the title row", {kRight}, 5, 0, {"eXerste regel", "tweede", "derde"}, 0, 2},
      {"below the last line", {kRight}, 5, 4, {"eXerste regel", "tweede", "derde"}, 0, 2},
      {"the right frame", {kRight}, 79, 1, {"eXerste regel", "tweede", "derde"}, 0, 2},
  };
  for (const Case& c : cases) {
    EditorTest t;
    t.SetText({"eerste regel", "tweede", "derde"});
    for (KeyCode k : c.before) t.terminal.PushKey(k);
    t.terminal.PushClick(c.x, c.y);
    t.terminal.PushKeys({Char('X'), kF10});
    EXPECT_EQ(RunEditor(t.kit, t.s, "", nullptr), kF10) << c.what;
    EXPECT_EQ(t.Lines(), c.lines) << c.what;
    EXPECT_EQ(t.s.cursorLine, c.cursorLine) << c.what;
    EXPECT_EQ(t.s.cursorColumn, c.cursorColumn) << c.what;
  }
  // The click alone: the text as it was, not even marked as changed.
  EditorTest t;
  t.SetText({"eerste regel", "tweede"});
  t.terminal.PushClick(4, 1);
  EXPECT_EQ(t.Run({kEscape}), kEscape);
  EXPECT_EQ(t.Lines(), (Strings{"eerste regel", "tweede"}));
  // Escape drops edits of the current line, so unchanged lines alone would prove little; the mark
  // shows that the click was no edit.
  EXPECT_FALSE(t.s.textChanged);
  EXPECT_EQ(t.s.cursorColumn, 3);
  // In a text scrolled down, the row clicked is the line shown there.
  EditorTest scrolled;
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back("regel " + std::to_string(i));
  scrolled.SetText({});
  for (const std::string& l : many) ASSERT_TRUE(AppendLine(scrolled.s, l.data(), l.size()));
  scrolled.terminal.PushKey(key::kCtrlPgDn);
  scrolled.terminal.PushClick(7, 3);
  EXPECT_EQ(scrolled.Run({kEscape}), kEscape);
  EXPECT_EQ(scrolled.s.topLine, 18);
  EXPECT_EQ(scrolled.s.cursorLine, 20);
  EXPECT_EQ(scrolled.s.cursorColumn, 6);
}

TEST(RunEditor, PagingAndScrolling) {
  struct Case {
    const char* what;
    int lines;
    std::vector<KeyCode> keys;
    int cursorLine, topLine;
  } cases[] = {
      {"PgDn a few lines before the end: the last line in the bottom row", 30,
       Join({Times(kDown, 25), {key::kPgDn}}), 29, 8},
      {"PgDn from the top", 60, {key::kPgDn}, 21, 0},
      {"PgUp", 60, Join({Times(key::kPgDn, 3), {key::kPgUp}}), 38, 38},
      {"Ctrl-PgDn on a text shorter than the window", 5, {key::kCtrlPgDn}, 4, 0},
      {"Ctrl-PgDn on a long text", 60, {key::kCtrlPgDn}, 59, 38},
      {"Ctrl-PgUp", 60, {key::kCtrlPgDn, key::kCtrlPgUp}, 0, 0},
      {"Down past the bottom row scrolls one line", 30, Times(kDown, 22), 22, 1},
      {"Up past the top row", 30, Join({Times(kDown, 22), Times(kUp, 22)}), 0, 0},
  };
  for (const Case& c : cases) {
    EditorTest t;
    t.SetText({});
    for (int i = 0; i < c.lines; ++i) {
      std::string l = "regel " + std::to_string(i + 1);
      ASSERT_TRUE(AppendLine(t.s, l.data(), l.size()));
    }
    for (KeyCode k : c.keys) t.terminal.PushKey(k);
    t.terminal.PushKey(kEscape);
    EXPECT_EQ(RunEditor(t.kit, t.s, "", nullptr), kEscape) << c.what;
    EXPECT_EQ(t.s.cursorLine, c.cursorLine) << c.what;
    EXPECT_EQ(t.s.topLine, c.topLine) << c.what;
    // The window shows the lines from topLine on, the cursor's on its row.
    std::string topText = "regel " + std::to_string(c.topLine + 1);
    // The blank behind the text is compared too, otherwise a row showing "regel 10" would pass for
    // "regel 1".
    EXPECT_EQ(t.Row(1).substr(1, topText.size() + 1), topText + " ") << c.what;
    EXPECT_EQ(t.terminal.Shown().cursorY, 1 + c.cursorLine - c.topLine) << c.what;
  }
}

// A join whose result would be 158 characters is refused: 80 + 78 leaves both lines alone, though
// Backspace has already moved the cursor to the end of the upper one. Tab goes to the next
// multiple of 4, so it adds three blanks at column 1 and four at column 4. Beyond the end of the
// text it adds none and only moves. Typing and Del out there first pad the line with blanks, but
// Enter does not.
TEST(RunEditor, EditingKeys) {
  RunCases({
      {"Backspace within the text", {"abc"}, {kEnd, kBackspace}, {"ab"}, 0, 2},
      {"Backspace at column 0 joins with the line above",
       {"ab", "cd"},
       {kDown, kBackspace},
       {"abcd"},
       0,
       2},
      {"Backspace at column 0 refused at 158",
       {Repeat('x', 80), Repeat('y', 78)},
       {kDown, kBackspace},
       {Repeat('x', 80), Repeat('y', 78)},
       0,
       80},
      {"Backspace beyond the end only moves",
       {"ab"},
       Join({Times(kRight, 5), {kBackspace}}),
       {"ab"},
       0,
       4},
      {"Del within the text", {"abc"}, {kDelete}, {"bc"}, 0, 0},
      {"a b, Del at column 5, x y: padded and joined",
       {"ab", "xy"},
       Join({Times(kRight, 5), {kDelete}}),
       {"ab   xy"},
       0,
       5},
      {"Del at the end joins", {"ab", "xy"}, {kEnd, kDelete}, {"abxy"}, 0, 2},
      {"Ctrl-Backspace acts as Del", {"abc"}, {key::kCtrlBackspace}, {"bc"}, 0, 0},
      {"Del refused at 158 keeps the padding",
       {"ab", Repeat('y', 156)},
       Join({Times(kRight, 2), {kRight, kDelete}}),
       {"ab ", Repeat('y', 156)},
       0,
       3},
      {"Ctrl-Y on the only line", {"tekst"}, {key::kCtrlY}, {""}, 0, 0},
      {"Ctrl-Y pulls the next line up",
       {"een", "twee", "drie"},
       {kDown, kEnd, key::kCtrlY},
       {"een", "drie"},
       1,
       0},
      {"Ctrl-Y on the last line drops its edits",
       {"een", "twee"},
       {kDown, Char('x'), key::kCtrlY},
       {"een", ""},
       1,
       0},
      {"typing beyond the end pads",
       {"ab"},
       Join({Times(kRight, 4), {Char('x')}}),
       {"ab  x"},
       0,
       5},
      {"Tab at column 1", {"abcdef"}, {kRight, key::kTab}, {"a   bcdef"}, 0, 4},
      {"Tab at column 4", {"abcdef"}, Join({Times(kRight, 4), {key::kTab}}), {"abcd    ef"}, 0, 8},
      {"Tab at the end of the text", {"ab"}, {kEnd, key::kTab}, {"ab  "}, 0, 4},
      {"Tab beyond the end only moves",
       {"ab"},
       Join({Times(kRight, 5), {key::kTab}}),
       {"ab"},
       0,
       8},
      {"Enter splits at the cursor",
       {"eenvoud"},
       Join({Times(kRight, 3), {kEnter}}),
       {"een", "voud"},
       1,
       0},
      {"Enter beyond the end adds an empty line",
       {"ab"},
       Join({Times(kRight, 4), {kEnter}}),
       {"ab", ""},
       1,
       0},
      {"Ctrl-End cuts the rest",
       {"abcdef"},
       Join({Times(kRight, 2), {key::kCtrlEnd}}),
       {"ab"},
       0,
       2},
      {"Ctrl-A inserts byte 1",
       {"ab"},
       {kRight, static_cast<KeyCode>(0x1E01)},
       {"a\x01"
        "b"},
       0,
       2},
      {"a CP437 letter", {""}, {static_cast<KeyCode>(0x0089)}, {"\x89"}, 0, 1},
  });
}

TEST(RunEditor, EnterAtCapacityOnlyMovesToTheNextLine) {
  EditorTest t;
  // Both lines of the capacity are in use. Enter must not cut "eenvoud" when there is no line to
  // hold the rest, so it only goes to column 0 of the line below.
  t.SetText({"eenvoud", "twee"}, 2);
  EXPECT_EQ(t.Run({kRight, kRight, kEnter, kF10}), kF10);
  EXPECT_EQ(t.Lines(), (Strings{"eenvoud", "twee"}));
  EXPECT_EQ(t.s.cursorLine, 1);
  EXPECT_EQ(t.s.cursorColumn, 0);
}

// Both directions stop at the first letter of a word and pass over empty and blank lines.
// Ctrl-Left from column 2 of "  drie" is already at a word start, so it goes back past the empty
// line to "twee" at column 4. With no further word, Ctrl-Right stops behind the last character and
// Ctrl-Left at 0/0.
TEST(RunEditor, WordMovement) {
  RunCases({
      {"Ctrl-Right to the next word", {"een twee drie"}, {kCtrlRight}, {"een twee drie"}, 0, 4},
      {"Ctrl-Right over empty lines and blanks",
       {"een twee", "", "   ", "  drie vier"},
       Join({Times(kRight, 4), {kCtrlRight}}),
       {"een twee", "", "   ", "  drie vier"},
       3,
       2},
      {"Ctrl-Right at the end of the text stays at the end",
       {"een", "twee"},
       {kDown, kCtrlRight, kCtrlRight},
       {"een", "twee"},
       1,
       4},
      {"Ctrl-Left to the start of the word", {"een twee"}, {kEnd, kCtrlLeft}, {"een twee"}, 0, 4},
      {"Ctrl-Left from a word start to the previous word",
       {"een twee"},
       Join({Times(kRight, 4), {kCtrlLeft}}),
       {"een twee"},
       0,
       0},
      {"Ctrl-Left across lines",
       {"een twee", "", "  drie"},
       {kDown, kDown, kRight, kRight, kCtrlLeft},
       {"een twee", "", "  drie"},
       0,
       4},
      {"Ctrl-Left finds a last word of one letter", {"ab x"}, {kEnd, kCtrlLeft}, {"ab x"}, 0, 3},
      {"Ctrl-Left finds a word of one letter in column 0",
       {"boven", "a  cd"},
       {kDown, kRight, kRight, kRight, kCtrlLeft},
       {"boven", "a  cd"},
       1,
       0},
      {"Ctrl-Left at 0/0 stays", {"een"}, {kCtrlLeft}, {"een"}, 0, 0},
  });
}

TEST(RunEditor, WordMovementScrollsToCentre) {
  EditorTest t;
  t.SetText({});
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(AppendLine(t.s, "", 0));
  std::string last = "woord";
  ASSERT_TRUE(AppendLine(t.s, last.data(), last.size()));
  EXPECT_EQ(t.Run({kCtrlRight, kEscape}), kEscape);
  EXPECT_EQ(t.s.cursorLine, 40);
  EXPECT_EQ(t.s.topLine, 40 - 11);
  EXPECT_EQ(t.Row(1 + 11).substr(1, 5), "woord");
}

TEST(RunEditor, KeysWithoutACharacterAreIgnored) {
  // The low byte of a key code is its character and 0 means none: Alt-A, 0x1E00, is ignored, while
  // Ctrl-A, 0x1E01, differs only in that byte and is inserted.
  for (KeyCode k : {key::kInsert, key::kF2, key::kF3, key::kF4, key::kF5, key::kF6, key::kF7,
                    key::kF8, key::kCtrlHome, static_cast<KeyCode>(0x1E00) /* Alt-A */}) {
    EditorTest t;
    t.SetText({"abc", "def"});
    EXPECT_EQ(t.Run({kRight, k, kEscape}), kEscape) << std::hex << k;
    EXPECT_EQ(t.Lines(), (Strings{"abc", "def"})) << std::hex << k;
    EXPECT_FALSE(t.s.textChanged) << std::hex << k;
    EXPECT_EQ(t.s.cursorColumn, 1) << std::hex << k;
  }
}

// Byte 0x1A would end the text at the next load and cut it at the next save: neither Ctrl-Z nor
// the arrow glyph typed as itself (the byte without a scan code) puts it in. The control bytes
// around it still go in.
TEST(RunEditor, TheEndOfFileByteIsNeverInserted) {
  struct Case {
    const char* what;
    KeyCode k;
    bool inserted;
  } cases[] = {
      {"Ctrl-Z", 0x2C1A, false},
      {"the arrow glyph", 0x001A, false},
      {"Ctrl-X", 0x2D18, true},
      {"the left-arrow glyph, byte 0x1B", 0x001B, true},
  };
  for (const Case& c : cases) {
    EditorTest t;
    t.SetText({"ab", "cd"});
    EXPECT_EQ(t.Run({kRight, c.k, kDown, kF10}), kF10) << c.what;
    // Only the low byte goes into the text, so 0x2D18 becomes "a", byte 0x18, "b", and the scan
    // code in the high byte is dropped.
    std::string first = c.inserted ? std::string("a") + static_cast<char>(c.k & 0xFF) + "b" : "ab";
    EXPECT_EQ(t.Lines(), (Strings{first, "cd"})) << c.what;
    EXPECT_EQ(t.s.textChanged, c.inserted) << c.what;
    // Down keeps the column: 2 after an insertion at column 1, still 1 when the key was refused.
    EXPECT_EQ(t.s.cursorColumn, c.inserted ? 2 : 1) << c.what;
  }
}

// Once the text has changed an Escape would throw it away: the terminal is told to wait for the
// rest of a key split over a slow link; after the editor it no longer waits.
TEST(RunEditor, AnEscapeWaitsLongerOnceTheTextChanged) {
  EditorTest t;
  t.SetText({"ab"});
  EXPECT_EQ(t.Run({kRight, Char('x'), kLeft, kEscape}), kEscape);
  // One entry for each read, taken as the key is asked for. The x is read as the second key, so
  // its change first shows at the third read.
  EXPECT_EQ(t.terminal.escapeLosesText, (std::vector<bool>{false, false, true, true}));
  EXPECT_FALSE(t.terminal.EscapeLosesText());
}

TEST(RunEditor, BackspaceAtTheStartSetsOnlyTheMark) {
  EditorTest t;
  t.SetText({"abc"});
  EXPECT_EQ(t.Run({kBackspace, kEscape}), kEscape);
  EXPECT_EQ(t.Lines(), Strings{"abc"});
  // At 0/0 there is nothing to delete or join, yet the key counts as a change, so a set mark does
  // not prove that the text differs.
  EXPECT_TRUE(t.s.textChanged);
  // The indicator is right-aligned in the bottom frame row: columns 67 to 78 hold line characters,
  // the asterisk for a changed text and then the cursor's line number over the number of lines.
  EXPECT_EQ(t.Row(23).substr(67, 12),
            "\xC4\xC4\xC4\xC4\xC4\xC4*\xC4"
            "1/1\xC4");
}

TEST(RunEditor, EndingKeys) {
  struct Case {
    KeyCode key;
    // The x is typed in front of "abc" in every case, so the stored line differs only by what the
    // ending key does with it.
    const char* stored;
  } cases[] = {{kF10, "xabc"}, {kF9, "xabc"}, {kEscape, "abc"}};
  for (const Case& c : cases) {
    EditorTest t;
    t.SetText({"abc"});
    EXPECT_EQ(t.Run({Char('x'), c.key}), c.key);
    // F9 and F10 store the line being edited; Escape drops it.
    EXPECT_STREQ(LineText(t.s, 0), c.stored) << std::hex << c.key;
  }
}

TEST(RunEditor, AnEmptyTextGetsOneEmptyLine) {
  EditorTest t;
  t.SetText({});
  EXPECT_EQ(t.Run({kF10}), kF10);
  EXPECT_EQ(t.Lines(), Strings{""});
  // Eight line characters in front of 1/1 mean that no asterisk is shown: the line the editor adds
  // to an empty text is not a change.
  EXPECT_EQ(t.Row(23).substr(67, 12), Repeat('\xC4', 8) + "1/1\xC4");
}

// An insertion that does not fit is refused whole. From 158 characters the a makes 159 and the b
// is dropped. Tab at column 1 of 157 characters needs three blanks, which would make 160, so not
// even two of them go in and the cursor stays.
TEST(RunEditor, TheLineBufferHolds159Characters) {
  RunCases({
      {"typing at the limit changes nothing",
       {Repeat('x', 158)},
       {kHome, Char('a'), Char('b'), kRight},
       {"a" + Repeat('x', 158)},
       0,
       2},
      {"Tab at the limit changes nothing",
       {Repeat('x', 157)},
       {kHome, kRight, key::kTab},
       {Repeat('x', 157)},
       0,
       1},
      {"a full line beyond the window: typing in the middle",
       {Repeat('x', 159)},
       {kRight, Char('a')},
       {Repeat('x', 159)},
       0,
       1},
  });
}

// ---- display ----

TEST(RunEditorDisplay, FrameTitleTextAndIndicator) {
  EditorTest t;
  t.SetText({"eerste regel", Repeat('z', 100), "derde"});
  t.terminal.PushKeys({kDown, Char('q'), kEscape});
  const char* status[] = {"Escape ", "Stop  ", "", "VINDBAK ", ""};
  EXPECT_EQ(RunEditor(t.kit, t.s, "NOTITIE.VBK", status), kEscape);
  // The screen as it stood when the last key, Escape, was read, thus with the q typed and the
  // editor still open.
  const Screen& screen = t.terminal.reads.back().screen;
  const KitSettings& k = t.kit.settings;

  std::string top = t.Row(0);
  EXPECT_EQ(top[0], '\xDA');
  EXPECT_EQ(top[79], '\xBF');
  // 11 characters centred on the 78 columns from column 1: column 1 + 39 - 5.
  EXPECT_EQ(top.substr(35, 11), "NOTITIE.VBK");
  EXPECT_EQ(screen.At(35, 0).attr, k.windowMarkColour);
  // The cell just left of the title keeps the frame's colour, so the mark colour starts exactly at
  // the title.
  EXPECT_EQ(screen.At(34, 0).attr, k.windowFrameColour);

  EXPECT_EQ(t.Row(1),
            "\xB3"
            "eerste regel" +
                Repeat(' ', 66) + "\xB3");
  // The long line is cut at the width; the typed q is on the cursor's row.
  EXPECT_EQ(t.Row(2), "\xB3q" + Repeat('z', 77) + "\xB3");
  EXPECT_EQ(t.Row(4), "\xB3" + Repeat(' ', 78) + "\xB3");
  EXPECT_EQ(screen.At(1, 1).attr, k.windowTextColour);
  EXPECT_EQ(screen.At(78, 5).attr, k.windowTextColour);

  std::string bottom = t.Row(23);
  EXPECT_EQ(bottom[0], '\xC0');
  EXPECT_EQ(bottom[79], '\xD9');
  EXPECT_EQ(bottom.substr(67, 12),
            "\xC4\xC4\xC4\xC4\xC4\xC4*\xC4"
            "2/3\xC4");
  EXPECT_EQ(screen.At(78, 23).attr, k.windowFrameColour);
  EXPECT_NE(t.Row(24).find("Escape Stop"), std::string::npos);

  EXPECT_TRUE(screen.cursorVisible);
  EXPECT_EQ(screen.cursorX, 2);
  EXPECT_EQ(screen.cursorY, 2);
}

TEST(RunEditorDisplay, AShorterIndicatorWipesTheLongerOne) {
  EditorTest t;
  t.SetText({});
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(AppendLine(t.s, "r", 1));
  EXPECT_EQ(t.Run({key::kCtrlPgDn, key::kCtrlPgUp, key::kCtrlY, kEscape}), kEscape);
  // "12/12" was one longer than "1/11": no digit of it is left.
  EXPECT_EQ(t.Row(23).substr(65, 15), Repeat('\xC4', 7) +
                                          "*\xC4"
                                          "1/11\xC4\xD9");
}

TEST(RunEditorDisplay, ALongTitleShowsItsEnd) {
  EditorTest t;
  t.SetText({"x"});
  // 16 + 70 + 12 = 98 characters for 78 columns: the first 20 are left out, so the file name stays
  // readable, and both frame corners remain.
  std::string title = "/HOME/GEBRUIKER/" + Repeat('D', 70) + "/NOTITIE.VBK";
  t.terminal.PushKeys({kEscape});
  EXPECT_EQ(RunEditor(t.kit, t.s, title.c_str(), nullptr), kEscape);
  std::string top = t.Row(0);
  EXPECT_EQ(top.substr(1, 78), title.substr(title.size() - 78));
  EXPECT_EQ(top[0], '\xDA');
  EXPECT_EQ(top[79], '\xBF');
}

TEST(RunEditorDisplay, ATypedCharacterGivesAnInsertHint) {
  EditorTest t;
  t.SetText({"boven", "abcd"});
  EXPECT_EQ(t.Run({kDown, kRight, kRight, Char('x'), kEscape}), kEscape);
  bool found = false;
  for (const auto& presented : t.terminal.frames)
    for (const ScreenHint& h : presented.hints)
      if (h.kind == ScreenHint::kInsertChar) {
        EXPECT_EQ(h.x, 3);
        EXPECT_EQ(h.y, 2);
        found = true;
      }
  EXPECT_TRUE(found);
  EXPECT_EQ(t.Row(2).substr(0, 7),
            "\xB3"
            "abxcd ");
}

// ---- key help ----

TEST(KeyHelp, ShownOverTheEditorAndTheScreenComesBack) {
  EditorTest t;
  t.SetText({"abc", "def"});
  // q, F1, a key that closes the help, Escape in the editor.
  EXPECT_EQ(t.Run({kDown, Char('q'), key::kF1, kF10, kEscape}), kEscape);
  // One read for each key. The next lines index into the list, so the test has to stop here when a
  // key was not read; index 3 is the F10 that was read with the help on the screen.
  ASSERT_EQ(t.terminal.reads.size(), 5u);
  const Screen& before = t.terminal.reads[2].screen;  // when F1 was read
  const Screen& help = t.terminal.reads[3].screen;
  const Screen& after = t.terminal.reads[4].screen;

  // F10 inside the help only closed it; the line was committed before and the mark stays.
  EXPECT_STREQ(LineText(t.s, 1), "qdef");
  EXPECT_TRUE(t.s.textChanged);
  // The q changed the text before F1, so the mark and the edited line are part of both screens and
  // must come back as well.
  EXPECT_TRUE(before.Cells() == after.Cells());
  EXPECT_EQ(before.cursorX, after.cursorX);
  EXPECT_EQ(before.cursorY, after.cursorY);
  EXPECT_EQ(before.cursorVisible, after.cursorVisible);

  // The help: 64 x 20 cells from column 8, row 2, framed around them, the title centred on the
  // top frame row, entry i at column 10, row 2 + i.
  auto row = [&](int y) { return RowText(help, y); };
  // The title is 16 characters wide in a box of 64 from column 8, so it starts at 8 + 24 = 32.
  EXPECT_EQ(row(1).substr(32, 16), " Editor toetsen ");
  // An entry that starts with a NUL ends the table. The loop begins at 1, so the first text row,
  // 2, has no entry, and the empty rows checked below are 2 and 21.
  for (int i = 1; kKeyHelpTable[i][0]; ++i) {
    std::string entry = kKeyHelpTable[i];
    EXPECT_EQ(row(2 + i).substr(10, entry.size()), entry) << i;
  }
  EXPECT_EQ(row(2 + 9).substr(10, 54),
            " Backspace              Verwijder teken v\xA2\xA2r de cursor");
  // The frame lies just outside the box of 64 x 20 cells: one cell up and left of 8, 2 is 7, 1,
  // and the opposite corner is 72, 22.
  EXPECT_EQ(help.At(7, 1).ch, 0xDA);
  EXPECT_EQ(help.At(8 + 64, 2 + 20).ch, 0xD9);
  EXPECT_EQ(row(2).substr(8, 64), Repeat(' ', 64));
  EXPECT_EQ(row(2 + 19).substr(8, 64), Repeat(' ', 64));
  EXPECT_FALSE(help.cursorVisible);
  EXPECT_NE(row(24).find("Enter"), std::string::npos);
}

TEST(KeyHelp, TheTableAsTheProgramShowsIt) {
  int count = 0;
  size_t longest = 0;
  while (kKeyHelpTable[count][0]) longest = std::max(longest, std::strlen(kKeyHelpTable[count++]));
  // These sizes have to fit the box: entries 1 to 18 take rows 3 to 20, inside the box's rows 2 to
  // 21, and 60 characters from column 10 end at column 69, before the frame at 72.
  EXPECT_EQ(count, 19);
  EXPECT_EQ(longest, 60u);
  EXPECT_STREQ(kKeyHelpTable[3], " F10                    Be\x89indig en bewaar tekst");
  EXPECT_STREQ(kKeyHelpTable[7], " \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4");
  // Every description starts at the 25th character.
  for (int i : {2, 3, 4, 8, 9, 10, 11, 15, 16, 17, 18}) {
    std::string e = kKeyHelpTable[i];
    // A blank at index 23 and none at 24 fixes the start from both sides, so a description moved
    // by one column either way fails.
    EXPECT_EQ(e[23], ' ') << i;
    EXPECT_NE(e[24], ' ') << i;
  }
}

}  // namespace
