// The viewer's parts on their own: the text held in rows, the page laid out for a screen's rows,
// the page drawn for a text and a top row, the moving keys and where a match brings the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/access_fixture.h"
#include "access/viewer_page.h"
#include "access/viewer_text.h"
#include "platform/heap.h"
#include "platform/names.h"
#include "platform/note_text.h"
#include "support/temp_dir.h"

namespace access_test {
namespace {

using viewer::ViewerText;

// A text of the lines given, its room reserved at their size.
void Fill(ViewerText& text, const std::vector<std::string>& lines, bool wraps) {
  size_t characters = 0;
  for (const std::string& l : lines) characters += l.size() + 1;
  ASSERT_EQ(
      text.Reserve(static_cast<long>(lines.size()), characters, wraps, notetext::Encoding::kCp437),
      ViewerText::Room::kReserved);
  for (const std::string& l : lines) ASSERT_TRUE(text.Append(l.data(), l.size()));
}

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("Regel " + std::to_string(i));
  return lines;
}

TEST(ViewerText, LinesAndRowsOfBothForms) {
  // 76 columns a row: 0 and 76 characters take one row, 77 two, a tab two columns.
  const std::vector<std::string> lines = {"", std::string(76, 'a'), std::string(77, 'b'),
                                          std::string(39, '\t'), std::string(152, 'c')};
  struct Case {
    bool wraps;
    int rows;
    std::vector<int> firstRow;   // of each line, then of one past the last
    std::vector<int> lineOfRow;  // of each row
  } cases[] = {
      {false, 5, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}},
      {true, 8, {0, 1, 2, 4, 6, 8}, {0, 1, 2, 2, 3, 3, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wraps ? "wraps" : "DOS form");
    ViewerText text;
    Fill(text, lines, c.wraps);
    EXPECT_EQ(text.Lines(), 5);
    EXPECT_EQ(text.Rows(), c.rows);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(text.Line(i), lines[static_cast<size_t>(i)]) << i;
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(text.FirstRow(i), c.firstRow[static_cast<size_t>(i)]);
    for (int r = 0; r < c.rows; ++r)
      EXPECT_EQ(text.LineOfRow(r), c.lineOfRow[static_cast<size_t>(r)]) << r;
    EXPECT_EQ(text.FirstRow(9), c.rows) << "a line past the end";
  }
  ViewerText wrapped;
  Fill(wrapped, lines, true);
  EXPECT_EQ(wrapped.RowOf(4, 75), 6);
  EXPECT_EQ(wrapped.RowOf(4, 76), 7);
  EXPECT_EQ(wrapped.RowOf(3, 37), 4);
  EXPECT_EQ(wrapped.RowOf(3, 38), 5);  // the 39th tab starts at column 76: the second row
}

TEST(ViewerText, EveryLineIsFoundPastTheKeptStarts) {
  ViewerText text;
  Fill(text, Numbered(40), false);
  for (int i : {0, 1, 15, 16, 17, 31, 32, 39})
    EXPECT_EQ(text.Line(i), "Regel " + std::to_string(i + 1)) << i;
}

TEST(ViewerText, AppendsOnlyIntoTheRoomReserved) {
  ViewerText text;
  ASSERT_EQ(text.Reserve(2, 8, true, notetext::Encoding::kCp437), ViewerText::Room::kReserved);
  EXPECT_FALSE(text.Append("12345678", 8)) << "more characters than reserved";
  EXPECT_EQ(text.Lines(), 0);
  EXPECT_TRUE(text.Append("abc", 3));
  EXPECT_EQ(text.Rows(), 1);  // a text still growing shows what it has
  EXPECT_TRUE(text.Append("de", 2));
  EXPECT_FALSE(text.Append("", 0)) << "more lines than reserved";
  EXPECT_EQ(text.Lines(), 2);
  EXPECT_EQ(std::string(text.Line(1)), "de");
}

TEST(ViewerText, ReservingFailsWithNothingHeld) {
  struct Case {
    const char* what;
    long lines;
    bool wraps;
    long failNth;
    ViewerText::Room room;
  } cases[] = {
      {"the table of line starts", 5, false, 1, ViewerText::Room::kNoTable},
      {"the text", 5, false, 2, ViewerText::Room::kNoText},
      {"the table of rows", 5, true, 3, ViewerText::Room::kNoTable},
      {"too many lines", viewer::kMaxLines + 1, false, 0, ViewerText::Room::kNoTable},
      {"no line needs no room", 0, true, 1, ViewerText::Room::kReserved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long live = heap::LiveAllocations();
    {
      ViewerText text;
      heap::FailNth(c.failNth);
      EXPECT_EQ(text.Reserve(c.lines, 100, c.wraps, notetext::Encoding::kCp437), c.room);
      heap::FailNth(0);
      if (c.room != ViewerText::Room::kReserved) { EXPECT_EQ(heap::LiveAllocations(), live); }
      EXPECT_EQ(text.Lines(), 0);
      EXPECT_EQ(text.Rows(), 0);
    }
    EXPECT_EQ(heap::LiveAllocations(), live);
  }
}

// A note read whole into the viewer's memory holds the lines that reading it from the disk a
// line at a time gives, in every form a note comes in.
TEST(ViewerText, AWholeNoteHoldsTheLinesReadFromTheDisk) {
  TempDir dir;
  std::string manyCut;  // every line cut twice at 159: the lines overtake the note's bytes most
  for (int i = 0; i < 300; ++i) manyCut += std::string(400, static_cast<char>('a' + i % 26)) + "\r\n";
  std::string asciiThenUtf8;  // the one multi-byte sequence in the very last line
  for (int i = 0; i < 2000; ++i) asciiThenUtf8 += "regel " + std::to_string(i) + "\n";
  asciiThenUtf8 += "caf\xc3\xa9";
  auto crLf = [](int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += "\r\n";
    return lines;
  };
  const struct Case {
    const char* what;
    std::string bytes;
    bool wraps;
  } cases[] = {
      {"CR LF lines, the last unended", "een\r\ntwee\r\n\r\ndrie", false},
      {"lines passed over", ";weg\r\nblijft\r\n;ook weg\r\n\r\n;", false},
      {"lines cut at the reader's size", manyCut, false},
      {"a line of exactly one piece, and of two",
       std::string(159, 'x') + "\r\n" + std::string(318, 'y') + "\r\nz", false},
      {"a NUL ends its line's text", std::string("ab\0cd\r\nef\r\n", 12), false},
      {"the end mark", "voor\r\n\x1a na\r\n", false},
      {"a CR inside a line of a CR LF note", "a\rb\r\nc\r\n", false},
      {"tabs wider than the window", std::string(40, '\t') + "x\r\nkort\r\n", false},
      {"code page 437 letters", "caf\x82 \x81" "ber\r\n", false},
      {"LF lines", "x\ny\n" + std::string(200, 'w') + "\n\t\tz", true},
      {"lone CR lines", "a\rb\r\rc", true},
      {"UTF-8 with ambiguous bytes",
       "caf\xc3\xa9 \xe2\x98\xba\n;\xe2\x98\xbb weg\n\xe2\x96\xa0 \xe2\x82\xac\xe2\x98\xba\n", true},
      {"non-ASCII only in the last line", asciiThenUtf8, true},
      {"UTF-16", std::string("\xff\xfe" "a\0\n\0b\0;\0", 10), true},
      {"a line longer than a wrapped piece", std::string(20000, 'l') + "\n", true},
      {"16383 lines", crLf(16383), false},
      {"16384 lines", crLf(16384), false},
      {"16384 lines in its own form", std::string(16384, '\n'), true},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("NOTE.VBK", c.bytes);
    const dos::DiskPath path = dos::Resolve("NOTE.VBK");
    notetext::NoteFile fromDisk, whole;
    ViewerText lineByLine, held;
    ASSERT_TRUE(fromDisk.Open(path));
    const viewer::LoadedText expected = viewer::LoadViewerText(fromDisk, lineByLine);
    ASSERT_TRUE(whole.OpenToKeep(path));
    viewer::LoadedText loaded;
    ASSERT_TRUE(viewer::LoadWholeViewerText(whole, held, loaded));
    EXPECT_FALSE(whole.IsOpen());
    EXPECT_EQ(loaded.room, expected.room);
    EXPECT_EQ(loaded.firstTooLong, expected.firstTooLong);
    if (expected.room != ViewerText::Room::kReserved) continue;
    EXPECT_EQ(held.Wraps(), c.wraps);
    EXPECT_EQ(lineByLine.Wraps(), c.wraps);
    EXPECT_EQ(held.encoding(), lineByLine.encoding());
    ASSERT_EQ(held.Lines(), lineByLine.Lines());
    EXPECT_EQ(held.Rows(), lineByLine.Rows());
    for (int i = 0; i < held.Lines(); ++i)
      ASSERT_STREQ(held.Line(i), lineByLine.Line(i)) << "line " << i;
    EXPECT_EQ(held.Codes(), lineByLine.Codes());
  }
}

TEST(ViewerPage, LaidOutForTheRowsOfTheScreen) {
  struct Case {
    int screenRows, textRows, height, bottom;
  } cases[] = {
      {25, 100, 20, 80}, {25, 20, 20, 0},   {25, 5, 5, 0},
      {25, 0, 0, 0},     {40, 100, 35, 65}, {10, 100, 5, 95},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenRows) + " rows, text of " + std::to_string(c.textRows));
    const viewer::ViewerPage page = viewer::LayOutPage(c.screenRows, c.textRows);
    EXPECT_EQ(page.height, c.height);
    EXPECT_EQ(page.bottom, c.bottom);
  }
}

TEST(ViewerPage, MovingKeysStayBetweenTheFirstAndTheLastPage) {
  const viewer::ViewerPage page{20, 80};
  struct Case {
    KeyCode k;
    int top, moved;
  } cases[] = {
      {key::kDown, 0, 1},   {key::kDown, 80, 80},
      {key::kUp, 1, 0},     {key::kUp, 0, 0},
      {key::kPgDn, 0, 20},  {key::kEnter, 30, 50},
      {key::kPgDn, 70, 80}, {key::kPgUp, 30, 10},
      {key::kPgUp, 15, 0},  {key::kHome, 55, 0},
      {key::kEnd, 3, 80},   {key::kLeft, 7, 7},
      {key::kF1, 7, 7},     {key::ForCharacter('j'), 7, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(viewer::MoveTop(c.k, c.top, page), c.moved) << std::hex << c.k << " from " << c.top;
  const viewer::ViewerPage whole{5, 0};  // a text that fits: nothing moves
  for (KeyCode k : {key::kDown, key::kPgDn, key::kEnd, key::kUp, key::kHome})
    EXPECT_EQ(viewer::MoveTop(k, 0, whole), 0) << std::hex << k;
}

TEST(ViewerPage, AMatchMovesThePageOnlyWhenItsRowIsNotShown) {
  ViewerText text;
  std::vector<std::string> lines = Numbered(30);
  lines[2] = std::string(80, 'x') + "doel";  // the match on the line's second row
  Fill(text, lines, true);
  const viewer::ViewerPage page = viewer::LayOutPage(15, text.Rows());  // 10 of 31 rows
  ASSERT_EQ(page.bottom, 21);
  viewer::ViewerFind find;
  find.found = {{2, 80, 84}, {15, 0, 5}, {29, 0, 5}};
  struct Case {
    int match, top, want;
  } cases[] = {
      {0, 0, 0},   // shown: the page stays
      {0, 4, 3},   // above the page: its row comes to the top
      {0, 3, 3},   // the second row of line 3 is the top row
      {1, 0, 16},  // below the page: its row comes to the top
      {1, 7, 7},   // the last row shown
      {2, 0, 21},  // near the end: the last page
  };
  for (const Case& c : cases)
    EXPECT_EQ(viewer::TopForMatch(text, page, find, c.match, c.top), c.want)
        << "match " << c.match << " from " << c.top;
  EXPECT_EQ(viewer::FirstMatchFrom(find, 3), 1);
  EXPECT_EQ(viewer::FirstMatchFrom(find, 15), 1);
  EXPECT_EQ(viewer::FirstMatchFrom(find, 30), 0);  // past the last: back to the first
}

struct ViewerPageDraw : AccessTest {
  // Text row r of the page as drawn, without the blanks behind the text.
  std::string Row(int r) const {
    std::string t = RowText(kit.screen, viewer::kFirstTextRow + r).substr(2, 76);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  std::string Indicator() const { return RowText(kit.screen, 1).substr(4, 4); }
  uint8_t Colour(int x, int r) const {
    return kit.screen.At(viewer::kTextLeft + x, viewer::kFirstTextRow + r).attr;
  }
};

TEST_F(ViewerPageDraw, TheRowsOfAWrappedTextFromAnyRow) {
  ViewerText text;
  // A keyword that runs across the row's edge keeps its colour on the next row.
  Fill(text, {"een", std::string(74, 'a') + "~sleutel~ b", "drie", "vier"}, true);
  const viewer::ViewerPage page{3, 2};  // three rows of the five
  viewer::ViewerFind none;
  struct Case {
    int top;
    std::vector<std::string> rows;
    const char* indicator;
  } cases[] = {
      {0, {"een", std::string(74, 'a') + " s", "leutel  b"}, "BOF "},
      {1, {std::string(74, 'a') + " s", "leutel  b", "drie"}, "  2 "},
      {2, {"leutel  b", "drie", "vier"}, "EOF "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    viewer::ViewerDrawn drawn;
    viewer::DrawViewerPage(kit, text, none, page, c.top, drawn);
    EXPECT_EQ(drawn.top, c.top);
    for (int r = 0; r < page.height; ++r) EXPECT_EQ(Row(r), c.rows[static_cast<size_t>(r)]) << r;
    EXPECT_EQ(Indicator(), c.indicator);
  }
  // Top 2 drew the continued row: the keyword's rest in the mark colour, from its closing tilde
  // on the text's.
  const uint8_t m = kit.settings.windowMarkColour, t = kit.settings.windowTextColour;
  for (int x = 0; x < 6; ++x) EXPECT_EQ(Colour(x, 0), m) << x;
  for (int x = 6; x < 9; ++x) EXPECT_EQ(Colour(x, 0), t) << x;
}

TEST_F(ViewerPageDraw, MatchesAndTheirCountForTheSearchThatStands) {
  ViewerText text;
  Fill(text, {"ab doel cd", "doel", "rest"}, false);
  viewer::ViewerFind find;
  find.found = {{0, 3, 7}, {1, 0, 4}};
  find.current = 1;
  const viewer::ViewerPage page{3, 0};
  viewer::ViewerDrawn drawn;
  viewer::DrawViewerPage(kit, text, find, page, 0, drawn);
  const KitSettings& s = kit.settings;
  for (int x = 0; x < 10; ++x)
    EXPECT_EQ(Colour(x, 0), x >= 3 && x < 7 ? s.findColour : s.windowTextColour) << x;
  for (int x = 0; x < 5; ++x)
    EXPECT_EQ(Colour(x, 1), x < 4 ? s.findCurrentColour : s.windowTextColour) << x;
  EXPECT_EQ(RowText(kit.screen, 1).substr(73, 5), " 2/2 ");
  EXPECT_EQ(drawn.countWidth, 5);
  // The search given up: the count is blanked.
  viewer::DrawViewerPage(kit, text, viewer::ViewerFind{}, page, 0, drawn);
  EXPECT_EQ(RowText(kit.screen, 1).substr(73, 5), "     ");
  EXPECT_EQ(drawn.countWidth, 0);
  EXPECT_EQ(Colour(3, 0), s.windowTextColour);
}

}  // namespace
}  // namespace access_test
