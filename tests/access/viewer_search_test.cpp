// The viewer's search: the form, the matches coloured, the count in the header, next and
// previous with their wrap, and a text that is not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/access_fixture.h"
#include "access/viewer.h"
#include "platform/dos_files.h"

namespace access_test {
namespace {

constexpr KeyCode kShiftF4 = key::kShiftF1 + 0x300;

class ViewerSearchTest : public AccessTest {
 protected:
  // 100 lines "Regel n"; lines 5, 50 and 90 (1-based) also hold a word.
  void SetUp() override {
    AccessTest::SetUp();
    std::string text;
    for (int i = 1; i <= 100; ++i) {
      text += "Regel " + std::to_string(i);
      if (i == 5) text += " de ~Wendlex~ motor, MOTOR";
      if (i == 50 || i == 90) text += " mot\x8Ar";  // motèr
      text += "\r\n";
    }
    dir.Write("NOTE.VBK", text);
  }
  // Views the note with the keys given, then Escape; the screen as it waited for each key.
  const Screen& View(std::vector<KeyCode> keys, int16_t start = 0, bool standing = false) {
    for (KeyCode k : keys) terminal.PushKey(k);
    terminal.PushKey(key::kEscape);
    EXPECT_EQ(ViewTextFile(kit, printerType, dos::Resolve("NOTE.VBK"), start, standing), 1);
    return terminal.reads.back().screen;
  }
  std::vector<KeyCode> Search(const char* text, KeyCode open = key::kF3) {
    std::vector<KeyCode> keys{open};
    for (const char* c = text; *c; ++c) keys.push_back(static_cast<uint8_t>(*c));
    keys.push_back(key::kEnter);
    return keys;
  }
  // "Regel n" of the first text row.
  static std::string FirstLine(const Screen& s) {
    const std::string t = RowText(s, 3).substr(2, 20);
    return t.substr(0, t.find(' ', t.find(' ') + 1));
  }
  // The header's count: the text at the right end of row 1, without its blanks.
  static std::string Count(const Screen& s) {
    std::string row = RowText(s, 1).substr(60, 18);
    row.erase(row.find_last_not_of(' ') + 1);
    size_t at = row.find_first_not_of(' ');
    return at == std::string::npos ? "" : row.substr(at);
  }
};

TEST_F(ViewerSearchTest, MatchesAreColouredAndTheCountStandsInTheHeader) {
  const Screen& s = View(Search("motor"));
  const KitSettings& k = kit.settings;
  // Line 5 is visible: the view stays, its two matches coloured, the first of them the current.
  EXPECT_EQ(FirstLine(s), "Regel 1");
  int x, y;
  ASSERT_TRUE(Find(s, "Regel 5 ", x, y));
  const std::string row = RowText(s, y);
  const int first = static_cast<int>(row.find("motor"));
  const int second = static_cast<int>(row.find("MOTOR"));
  EXPECT_EQ(s.At(first, y).attr, k.findCurrentColour);
  EXPECT_EQ(s.At(first + 4, y).attr, k.findCurrentColour);
  EXPECT_EQ(s.At(first + 5, y).attr, k.windowTextColour);
  EXPECT_EQ(s.At(second, y).attr, k.findColour);
  // The keyword keeps its colour.
  EXPECT_EQ(s.At(static_cast<int>(row.find("Wendlex")), y).attr, k.windowMarkColour);
  EXPECT_NE(k.findColour, k.windowTextColour);
  EXPECT_NE(k.findColour, k.windowMarkColour);
  EXPECT_NE(k.findColour, k.findCurrentColour);
  EXPECT_EQ(Count(s), "1/2");
  EXPECT_EQ(s.At(74, 1).attr, k.statusKeyColour);
  // The form as it asked.
  const std::string form = terminal.ReadScreenWith(" Zoeken in de tekst ");
  EXPECT_NE(form.find(" Zoek naar: "), std::string::npos);
}

TEST_F(ViewerSearchTest, NextAndPreviousGoRoundTheText) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    int16_t start;
    const char* top;  // the line in the first text row
    const char* count;
  } cases[] = {
      // forward from the line after the first one shown
      {"from the top", Search("mot\x8Ar"), 0, "Regel 50", "1/2"},
      {"from line 50 on top", Search("mot\x8Ar"), 49, "Regel 81", "2/2"},
      {"past the end to the beginning", Search("motor"), 50, "Regel 5", "1/2"},
      {"F4",
       [&] {
         auto k = Search("mot\x8Ar");
         k.push_back(key::kF4);
         return k;
       }(),
       0, "Regel 81", "2/2"},
      {"n, round",
       [&] {
         auto k = Search("mot\x8Ar");
         k.insert(k.end(), {'n', 'n'});
         return k;
       }(),
       0, "Regel 50", "1/2"},
      {"Shift-F4 round to the last",
       [&] {
         auto k = Search("mot\x8Ar");
         k.push_back(kShiftF4);
         return k;
       }(),
       0, "Regel 81", "2/2"},
      {"N back",
       [&] {
         auto k = Search("mot\x8Ar");
         k.insert(k.end(), {'n', 'N'});
         return k;
       }(),
       0, "Regel 50", "1/2"},
      // an unmarked letter typed finds the marked one; '/' opens the form too
      {"slash", Search("moter", '/'), 0, "Regel 50", "1/2"},
      // F4 without a search asks for one
      {"F4 first", Search("mot\x8Ar", key::kF4), 0, "Regel 50", "1/2"},
  };
  for (const Case& c : cases) {
    terminal.reads.clear();
    kit.searchText.clear();
    const Screen& s = View(c.keys, c.start);
    EXPECT_EQ(FirstLine(s), c.top) << c.what;
    EXPECT_EQ(Count(s), c.count) << c.what;
  }
}

TEST_F(ViewerSearchTest, ATextNotThereIsSaidAndTheViewStays) {
  std::vector<KeyCode> keys = Search("xyzzy");
  keys.push_back(key::kNone);  // the message closes by itself
  const Screen& s = View(keys, 30);
  EXPECT_TRUE(terminal.Shows("Niet gevonden: xyzzy"));
  EXPECT_EQ(FirstLine(s), "Regel 31");
  EXPECT_EQ(Count(s), "");
  // The text typed is offered the next time; Escape in the form changes nothing.
  EXPECT_EQ(kit.searchText, "xyzzy");
  terminal.reads.clear();
  const Screen& after = View({key::kF3, 'a', key::kEscape}, 30);
  EXPECT_EQ(FirstLine(after), "Regel 31");
  EXPECT_EQ(kit.searchText, "xyzzy");
  EXPECT_NE(terminal.ReadScreenWith(" Zoek naar: ").find("xyzzy"), std::string::npos);
}

TEST_F(ViewerSearchTest, OpenedWithTheSearchStandingTheMatchesShowAtOnce) {
  kit.searchText = "mot\x8Ar";
  const Screen& s = View({}, 89, true);
  EXPECT_EQ(FirstLine(s), "Regel 81");  // the last page
  EXPECT_EQ(Count(s), "2/2");
  // F4 goes on in the note: round to the first match.
  terminal.reads.clear();
  const Screen& next = View({key::kF4}, 89, true);
  EXPECT_EQ(FirstLine(next), "Regel 50");
  EXPECT_EQ(Count(next), "1/2");
}

TEST_F(ViewerSearchTest, AUtf8NoteIsSearchedByItsOwnLetters) {
  // Ó is no letter of code page 437: the line shows the stand-in, and mótor still finds it.
  dir.Write("NOTE.VBK", "een\nde M\xC3\x93TOR\n");
  const Screen& s = View(Search("motor"));
  int x, y;
  ASSERT_TRUE(Find(s, "de M\xFETOR", x, y));
  EXPECT_EQ(s.At(x + 3, y).attr, kit.settings.findCurrentColour);
  EXPECT_EQ(s.At(x + 7, y).attr, kit.settings.findCurrentColour);
  EXPECT_EQ(Count(s), "1/1");
}

TEST_F(ViewerSearchTest, AMatchOnALaterRowOfALongLineIsBroughtIntoView) {
  // A note in its own form shows a long line on several rows: the match is on the third of them.
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "Regel " + std::to_string(i) + "\n";
  text += std::string(160, 'x') + "motor\n";
  for (int i = 32; i <= 60; ++i) text += "Regel " + std::to_string(i) + "\n";
  dir.Write("NOTE.VBK", text);
  const Screen& s = View(Search("motor"));
  EXPECT_EQ(RowText(s, 3).substr(2, 5), "xxxxx");  // the third row of line 31 on top
  EXPECT_EQ(RowText(s, 3).substr(2 + 8, 5), "motor");
  EXPECT_EQ(s.At(2 + 8, 3).attr, kit.settings.findCurrentColour);
  EXPECT_EQ(s.At(2 + 7, 3).attr, kit.settings.windowTextColour);
  EXPECT_EQ(Count(s), "1/1");
}

}  // namespace
}  // namespace access_test
