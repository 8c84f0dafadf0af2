// A note in its own form in the viewer: a line longer than the window is shown whole on as many
// rows as it needs, the window scrolls by rows, the indicator counts lines, and the keyword list
// opens the note at the keyword's line after such lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/access_fixture.h"
#include "access/keyword_list.h"
#include "access/viewer.h"
#include "index/keywords.h"
#include "platform/dos_files.h"

namespace access_test {
namespace {

// 300 characters that tell every column apart: letters, digits, an accented letter in UTF-8.
std::string LongLine() {
  std::string line;
  for (int i = 0; i < 300; ++i)
    line += i % 50 == 49 ? std::string("\xC3\xA9") : std::string(1, 'a' + i % 26);
  return line;
}
// The same as the viewer shows it: the accented letter as its CP437 byte.
std::string LongLineShown() {
  std::string line;
  for (int i = 0; i < 300; ++i) line += i % 50 == 49 ? '\x82' : static_cast<char>('a' + i % 26);
  return line;
}

class LongLinesTest : public AccessTest {
 protected:
  const Screen& View(const char* name, int16_t start, std::vector<KeyCode> keys) {
    for (KeyCode k : keys) terminal.PushKey(k);
    terminal.PushKey(key::kEscape);
    EXPECT_EQ(ViewTextFile(kit, printerType, dos::Resolve(name), start), 1);
    return *terminal.LastFrameWith("Beweeg scherm");
  }
  static std::string Row(const Screen& s, int r) { return RowText(s, 3 + r).substr(2, 76); }
  static std::string Indicator(const Screen& s) { return RowText(s, 1).substr(4, 4); }
};

TEST_F(LongLinesTest, TheViewerShowsALongLineWholeAndScrollsByRows) {
  std::string note = "Begin\n" + LongLine() + "\n";
  for (int i = 3; i <= 30; ++i) note += "Regel " + std::to_string(i) + "\n";
  dir.Write("LANG.VBK", note);
  const std::string shown = LongLineShown();

  const Screen& first = View("LANG.VBK", 0, {});
  EXPECT_FALSE(terminal.Shows("te lang"));
  EXPECT_EQ(Row(first, 0).substr(0, 6), "Begin ");
  // Every character of the long line, in four rows: 76, 76, 76 and 72.
  std::string rows;
  for (int r = 1; r <= 4; ++r) rows += Row(first, r);
  EXPECT_EQ(rows.substr(0, 300), shown);
  EXPECT_EQ(rows.substr(300), std::string(4, ' '));
  EXPECT_EQ(Row(first, 5).substr(0, 8), "Regel 3 ");
  EXPECT_EQ(Indicator(first), "BOF ");

  struct Case {
    const char* what;
    int16_t start;
    std::vector<KeyCode> keys;
    std::string firstRow;  // the start of the first text row
    std::string indicator;
  } cases[] = {
      {"Down: the long line's first row on top", 0, {key::kDown}, shown.substr(0, 10), "  2 "},
      {"Down twice: its second row, still line 2",
       0,
       {key::kDown, key::kDown},
       shown.substr(76, 10),
       "  2 "},
      {"Down five times: the line after it", 0, std::vector<KeyCode>(5, key::kDown), "Regel 3 ",
       "  3 "},
      {"and Up again: its last row",
       0,
       {key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kUp},
       shown.substr(228, 10),
       "  2 "},
      {"opened at line index 1: the long line's start", 1, {}, shown.substr(0, 10), "  2 "},
      {"opened at line index 2: the line after it", 2, {}, "Regel 3 ", "  3 "},
      // 33 rows in a window of 20: the last page starts at row 13, line 11.
      {"End", 0, {key::kEnd}, "Regel 11", "EOF "},
      {"End then Home", 0, {key::kEnd, key::kHome}, "Begin ", "BOF "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Screen& s = View("LANG.VBK", c.start, c.keys);
    EXPECT_EQ(Row(s, 0).substr(0, c.firstRow.size()), c.firstRow);
    EXPECT_EQ(Indicator(s), c.indicator);
  }
}

TEST_F(LongLinesTest, AKeywordAcrossRowsIsMarkedAndTabsAreExpanded) {
  // The keyword starts at column 70 of the first row and ends in the second.
  dir.Write("KW.VBK", std::string(70, 'x') + "~Wendlex tot hier~ rest\n\tna\n");
  const Screen& s = View("KW.VBK", 0, {});
  const uint8_t mark = kit.settings.windowMarkColour, text = kit.settings.windowTextColour;
  EXPECT_EQ(Row(s, 0).substr(70), " Wendl");
  EXPECT_EQ(Row(s, 1).substr(0, 19), "ex tot hier  rest  ");
  EXPECT_EQ(s.At(2 + 75, 3).attr, mark);  // the first row's last column: inside the keyword
  EXPECT_EQ(s.At(2 + 0, 4).attr, mark);   // the second row goes on marked
  EXPECT_EQ(s.At(2 + 13, 4).attr, text);  // after the closing tilde
  EXPECT_EQ(Row(s, 2).substr(0, 5), "  na ");
}

TEST_F(LongLinesTest, TheKeywordListOpensTheNoteAtTheKeywordsLineAfterLongLines) {
  std::string note = LongLine() + "\n" + LongLine() + "\n~Wendlex~ staat hier\n";
  for (int i = 0; i < 30; ++i) note += "slot\n";
  dir.Write("LANG.VBK", note);
  NoteKeywords found;
  ScanNote(dos::Resolve("LANG.VBK"), found);
  ASSERT_EQ(found.found.size(), 1u);
  EXPECT_EQ(found.found[0].line, 2);  // the third line: long lines count once each

  KeywordTable& ix = table();
  ix.keywordCount = 1;
  ix.table[0].keyword.Assign("Wendlex");
  ix.table[0].fileName.Assign("LANG.VBK");
  ix.table[0].line = found.found[0].line;
  ix.listLines[0].Assign(" LANG.VBK     ; Wendlex ");
  Keys({key::kEnter, key::kEscape, key::kEscape});
  EXPECT_EQ(ShowKeywordList(kit, ix, subdir, printerType), 1);
  const Screen* viewer = terminal.FrameWith("Beweeg scherm");
  ASSERT_NE(viewer, nullptr) << terminal.Dump();
  EXPECT_EQ(Row(*viewer, 0).substr(0, 20), " Wendlex  staat hier");
  EXPECT_EQ(Indicator(*viewer), "  3 ");
}

TEST_F(LongLinesTest, AUtf16NoteIsShownAndIndexed) {
  // "eerste\r\n~Wendlex~ hier\r\n" in UTF-16 little-endian with its mark.
  std::string note = "\xFF\xFE";
  for (char c : std::string("eerste\r\n~Wendlex~ hier\r\n")) {
    note.push_back(c);
    note.push_back('\0');
  }
  dir.Write("WIN.VBK", note);
  const Screen& s = View("WIN.VBK", 0, {});
  EXPECT_EQ(Row(s, 0).substr(0, 7), "eerste ");
  EXPECT_EQ(Row(s, 1).substr(0, 14), " Wendlex  hier");
  NoteKeywords found;
  ScanNote(dos::Resolve("WIN.VBK"), found);
  ASSERT_EQ(found.found.size(), 1u);
  EXPECT_EQ(found.Keyword(found.found[0]), "Wendlex");
  EXPECT_EQ(found.found[0].line, 1);
}

}  // namespace
}  // namespace access_test
