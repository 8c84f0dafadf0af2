/*
 * Runs small notes through ReadKeywords and compares the table's entries, the result and the
 * messages with what each text should give. A test writes its note to the fixture's folder, fills
 * the table beforehand where the starting count matters, and reads the note by its resolved path.
 * ShownResult shows the reading's messages before it gives 1 or 0, so messages are counted only
 * after it has run. The table outlives a reading: later notes append to it, and a loop of cases
 * has to clear it in between. Tests of failing memory arm heap::FailNth just before the reading
 * and disarm it right after.
 */
#include "index/keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index_test_env.h"
#include "platform/heap.h"

namespace {

class ReadKeywordsTest : public IndexTest {
 protected:
  // Fills the table with placeholder entries up to count.
  void FillTable(int count) {
    // The loop writes straight into the slots, so the room has to be there first. A failed assert
    // ends only this helper, not the test that called it.
    ASSERT_TRUE(Index().MakeRoom(static_cast<size_t>(count)));
    for (int i = Index().keywordCount; i < count; ++i) {
      ASSERT_TRUE(Index().table[i].keyword.Assign("vul"));
      ASSERT_TRUE(Index().table[i].fileName.Assign("VUL.VBK"));
      // Counted only once both strings are held, so a failed copy leaves no half-filled entry
      // inside the count.
      Index().keywordCount = i + 1;
    }
  }
};

TEST_F(ReadKeywordsTest, FirstKeywordOfEveryLineWithTheViewersLineNumber) {
  const std::string x159(159, 'x'), x170(170, 'x'), k70(70, 'k');
  struct Case {
    const char* what;
    // A std::string and not a char pointer: two of the texts hold a NUL, and only a string built
    // with an explicit length carries what follows it to the file.
    std::string text;
    std::vector<std::pair<std::string, int>> keywords;
  } cases[] = {
      {"in the middle", "Een ~Wendlex~ regel\r\n", {{"Wendlex", 0}}},
      {"two pairs: the first", "a ~een~ b ~twee~\r\n", {{"een", 0}}},
      {"blanks kept", "x ~ twee  woorden ~ y\r\n", {{" twee  woorden ", 0}}},
      {"single tilde to end of line", "tekst ~rest van de regel\r\n", {{"rest van de regel", 0}}},
      {"comment lines not counted", "eerste\r\n;~Niet~ dit\r\n;x\r\nregel ~Na~\r\n", {{"Na", 1}}},
      {"line numbers from 0", "~Nul~\r\neen\r\n\r\ndrie ~Drie~\r\n", {{"Nul", 0}, {"Drie", 3}}},
      {"keyword at column 0", "~Wendlex~ erachter\r\n", {{"Wendlex", 0}}},
      {"line of only a keyword", "~Alleen~\r\n", {{"Alleen", 0}}},
      {"two tildes side by side: empty", "~~dubbel~\r\n", {}},
      {"tilde at the end: empty", "niets~\r\n", {}},
      {"no tilde", "geen zoekwoord\r\n", {}},
      {"CP437 kept", "~Financi\x89n~\r\n", {{"Financi\x89n", 0}}},
      {"without CR, last line without end", "a\n~Los~", {{"Los", 1}}},
      // The viewer shows a line of 159 characters as one line and a longer one in pieces.
      {"159 characters are one line", x159 + "\r\n~Na~\r\n", {{"Na", 1}}},
      {"a long line counts per piece", x170 + "\r\n~Na~\r\n", {{"Na", 2}}},
      {"keyword in the second piece", x170 + "~Stuk~\r\n", {{"Stuk", 1}}},
      {"long keyword cut", "~" + k70 + "~\r\n", {{std::string(kMaxKeywordLength, 'k'), 0}}},
      // As the viewer reads a line: a NUL ends it, a CR anywhere is dropped, 0x1A ends the text.
      {"a NUL before the tilde", std::string("a\0 ~Na~\r\n~Ja~\r\n", 16), {{"Ja", 1}}},
      {"a NUL inside the keyword", std::string("~Voor\0na~\r\n", 12), {{"Voor", 0}}},
      {"a CR inside the keyword", "~Wend\rlex~\r\n", {{"Wendlex", 0}}},
      {"a CR inside the 160th character's place", x159 + "\r~Stuk~\r\n", {{"Stuk", 1}}},
      {"the end of the text at 0x1A", "~Een~\r\n\x1A~Twee~\r\n", {{"Een", 0}}},
      {"a UTF-8 note as its CP437 text", "~Caf\xC3\xA9~\r\n", {{"Caf\x82", 0}}},
      {"lines around a line with a CR inside",
       "~Een\r~\r\nniets\r\n~Twee~\r\nniets\r\n~Drie~",
       {{"Een", 0}, {"Twee", 2}, {"Drie", 4}}},
      {"a tilde in a comment, then a line without one",
       ";~x~\r\ngeen\r\n~Drie~\r\n;~\r\n~\r\n~Vijf",
       {{"Drie", 1}, {"Vijf", 3}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "NOTA" + std::to_string(n++) + ".VBK";
    dir.Write(name, c.text);
    // Readings append, so without this the entries of the case before would show up in this one's
    // comparison.
    Index().Clear();
    EXPECT_EQ(ShownResult(kit, ReadKeywords(table(), dos::Resolve(name.c_str()))), 1) << c.what;
    std::vector<Entry> expected;
    for (const auto& [keyword, line] : c.keywords) expected.emplace_back(keyword, name, line);
    EXPECT_EQ(Entries(), expected) << c.what;
  }
  // Checked once for the whole loop: texts with empty keywords, cut keywords or no tilde at all
  // are read without a message.
  EXPECT_EQ(AllMessages(), 0);
}

// Five entries fill slots 0 to 4, so the new keywords must land in 5 and 6 while slot 4 keeps its
// text.
TEST_F(ReadKeywordsTest, AppendsBehindWhatIsInTheTable) {
  FillTable(5);
  dir.Write("NOTA.VBK", "~Een~\r\n~Twee~\r\n");
  EXPECT_EQ(ShownResult(kit, ReadKeywords(table(), dos::Resolve("NOTA.VBK"))), 1);
  ASSERT_EQ(Index().keywordCount, 7);
  EXPECT_EQ(Entries()[5], Entry("Een", "NOTA.VBK", 0));
  EXPECT_EQ(Entries()[6], Entry("Twee", "NOTA.VBK", 1));
  EXPECT_STREQ(Index().table[4].keyword.c_str(), "vul");
}

// The first keyword takes the last slot; the second and third find no room. The reading fails, yet
// the keyword that fitted stays and the message comes once, not once per keyword left over.
TEST_F(ReadKeywordsTest, OneFreeSlotTakesOneKeywordAndTellsTheLimitOnce) {
  FillTable(KeywordTable::kMaxKeywords - 1);
  dir.Write("NOTA.VBK", "~Een~\r\n~Twee~\r\n~Drie~\r\n");
  EXPECT_EQ(ShownResult(kit, ReadKeywords(table(), dos::Resolve("NOTA.VBK"))), 0);
  EXPECT_EQ(Index().keywordCount, KeywordTable::kMaxKeywords);
  EXPECT_STREQ(Index().table[KeywordTable::kMaxKeywords - 1].keyword.c_str(), "Een");
  EXPECT_EQ(Messages("Er zijn niet meer dan 100000 zoekwoorden toegestaan!"), 1);
  EXPECT_EQ(AllMessages(), 1);
}

// The limit is passed only by a keyword too many, not by reaching it: the two keywords fill the
// last two slots and the line after them still reads well. A note without keywords also succeeds
// against the full table.
TEST_F(ReadKeywordsTest, ExactlyFullTableIsNoFailure) {
  FillTable(KeywordTable::kMaxKeywords - 2);
  dir.Write("NOTA.VBK", "~Een~\r\ngeen\r\n~Twee~\r\nook geen\r\n");
  EXPECT_EQ(ShownResult(kit, ReadKeywords(table(), dos::Resolve("NOTA.VBK"))), 1);
  EXPECT_EQ(Index().keywordCount, KeywordTable::kMaxKeywords);
  dir.Write("LEEG.VBK", "niets hier\r\n");
  EXPECT_EQ(ShownResult(kit, ReadKeywords(table(), dos::Resolve("LEEG.VBK"))), 1);
  EXPECT_EQ(AllMessages(), 0);
}

// The table grows past its first room as a folder needs; where memory runs out there, the entries
// held stay.
TEST_F(ReadKeywordsTest, TheTableGrowsPastItsFirstRoomOrSaysWhyNot) {
  FillTable(KeywordTable::kFirstRoom);
  dir.Write("NOTA.VBK", "~Een~\r\n~Twee~\r\n");
  // The first allocation of the reading fails, before either keyword is entered, so the count
  // below has to stay at kFirstRoom.
  heap::FailNth(1);
  EXPECT_EQ(ShownResult(kit, ReadKeywords(table(), dos::Resolve("NOTA.VBK"))), 0);
  heap::FailNth(0);
  EXPECT_EQ(Messages("Geheugenprobleeem!"), 1);
  EXPECT_EQ(Index().keywordCount, KeywordTable::kFirstRoom);
  EXPECT_STREQ(Index().table[KeywordTable::kFirstRoom - 1].keyword.c_str(), "vul");

  // The same note again, now with memory: exactly two entries more shows that the failed attempt
  // left nothing behind.
  EXPECT_EQ(ShownResult(kit, ReadKeywords(table(), dos::Resolve("NOTA.VBK"))), 1);
  EXPECT_EQ(Index().keywordCount, KeywordTable::kFirstRoom + 2);
  EXPECT_GE(Index().table.size(), size_t(KeywordTable::kFirstRoom + 2));
  // listLines has to grow along with the table; it may be larger but never shorter.
  EXPECT_GE(Index().listLines.size(), Index().table.size());
  EXPECT_STREQ(Index().table[0].keyword.c_str(), "vul");
  EXPECT_STREQ(Index().table[KeywordTable::kFirstRoom + 1].keyword.c_str(), "Twee");
}

TEST_F(ReadKeywordsTest, NoteThatCannotBeOpenedIsNamedWithoutItsDirectory) {
  FillTable(2);
  EXPECT_EQ(ShownResult(kit, ReadKeywords(table(), dos::Resolve("elders/GEEN.VBK"))), 0);
  EXPECT_EQ(ShownResult(kit, ReadKeywords(table(), dos::Resolve("OOKGEEN.VBK"))), 0);
  EXPECT_EQ(Index().keywordCount, 2);
  EXPECT_EQ(Messages("Bestand GEEN.VBK is niet te openen!"), 1);
  EXPECT_EQ(Messages("Bestand OOKGEEN.VBK is niet te openen!"), 1);
}

// The name has 45 + 4 = 49 characters and no such note is written. Only 37 of them are shown,
// which with the 8 before and the 19 behind makes a message of 64 characters, its end intact.
TEST_F(ReadKeywordsTest, ALongNameIsCutButNeverTheEndOfTheMessage) {
  const std::string name = std::string(45, 'L') + ".VBK";
  EXPECT_EQ(ShownResult(kit, ReadKeywords(table(), dos::Resolve(name.c_str()))), 0);
  EXPECT_EQ(Messages("Bestand " + std::string(37, 'L') + " is niet te openen!"), 1);
}

TEST_F(ReadKeywordsTest, FailedCopyKeepsEarlierEntriesAndLeaksNothing) {
  dir.Write("NOTA.VBK", "~Een~\r\n~Twee~\r\n~Drie~\r\n");
  // Each keyword takes two copies (keyword, name); failing the nth shows where reading stops.
  struct Case {
    // Counted from 1 at the moment FailNth is called. With 4, Een has used copies 1 and 2 and
    // Twee's keyword copy 3; the name of Twee then fails, so one entry is kept.
    long failing;
    int kept;
  } cases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {6, 2}};
  const long live = heap::LiveAllocations();
  for (const Case& c : cases) {
    Index().Clear();
    // Messages add up over the cases, so each case checks for one more than before it.
    int before = Messages("Geheugenprobleeem!");
    heap::FailNth(c.failing);
    EXPECT_EQ(ShownResult(kit, ReadKeywords(table(), dos::Resolve("NOTA.VBK"))), 0) << c.failing;
    heap::FailNth(0);
    EXPECT_EQ(Index().keywordCount, c.kept) << c.failing;
    EXPECT_EQ(Messages("Geheugenprobleeem!"), before + 1) << c.failing;
    // Two strings for each entry kept and nothing else: where the second copy of a keyword fails,
    // the first one must have been released as well.
    EXPECT_EQ(heap::LiveAllocations(), live + 2 * c.kept) << c.failing;
  }
  Index().Clear();
  EXPECT_EQ(heap::LiveAllocations(), live);
}

TEST_F(ReadKeywordsTest, LinesPastTheLineFieldsRangeCarryNoKeyword) {
  std::string text = "~Begin~\r\n";
  for (int i = 1; i < 32767; ++i) text += "\r\n";
  text += "~Laatste~\r\n~Voorbij~\r\n";  // lines 32767 and 32768
  dir.Write("GROOT.VBK", text);
  EXPECT_EQ(ShownResult(kit, ReadKeywords(table(), dos::Resolve("GROOT.VBK"))), 1);
  EXPECT_EQ(Entries(),
            (std::vector<Entry>{{"Begin", "GROOT.VBK", 0}, {"Laatste", "GROOT.VBK", 32767}}));
}

}  // namespace
