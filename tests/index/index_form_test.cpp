/*
 * Tests the form that shows figures about VINDBAK.DAT and asks whether to rebuild it. The fixture
 * writes two note files, builds the index and pins the file times; each test then queues keys
 * before calling IndexInfoForm, because the form reads them while it runs. Afterwards the recorded
 * screens, the returned value, the keys left over and the index file's modification time show what
 * happened. A return of 1 goes with a rebuilt index, 0 with an index left as it was.
 */
#include "index/index_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "index/index_file.h"
#include "index_test_env.h"

namespace {

namespace fs = std::filesystem;

class IndexFormTest : public IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    std::strcpy(subdir, "Personeel");
    dir.Write("EEN.VBK", "~alfa~\r\n~beta~\r\n");
    dir.Write("TWEE.VBK", "~gamma~\r\n");
    // Both notes are dated ten seconds before the index's pinned time, so the second update has no
    // newer note to index.
    SetModified("EEN.VBK", stamp - 10);
    SetModified("TWEE.VBK", stamp - 10);
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    // The first update leaves the file with the time of the test run. Pinning it and updating
    // again brings the pinned time into indexStampText. The odd second 07 is shown as 06, since
    // the stamp text has even seconds only.
    SetModified("VINDBAK.DAT", stamp);
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    ASSERT_STREQ(Index().indexStampText, "03.02.95 14:05:06");
  }
  // Compares to the nanosecond, so any rewrite of the file counts. A missing file gives -1 and
  // counts as rebuilt too. A test must therefore set the time to stamp before it relies on this.
  bool Rebuilt() const { return ModifiedNs("VINDBAK.DAT") != int64_t(stamp) * 1000000000; }
  // The screen of the first wait for a key that showed the form.
  std::string FormScreen() const { return terminal.ReadScreenWith("Gegevens van VINDBAK.DAT"); }
  int FormWaitsWithAnswer(const char* answer) const {
    return terminal.ReadsShowing(std::string(" Wil je VINDBAK.DAT updaten? ") + answer);
  }

  const time_t stamp = LocalSeconds(1995, 2, 3, 14, 5, 7);
};

TEST_F(IndexFormTest, ShowsTheFiguresAndLeavesOnEnterWithTheDefaultAnswer) {
  // Taken before the form runs. The figure on screen is read a little later, so it is only held to
  // within a quarter of this one.
  const uint64_t freeBefore = heap::FreeMemory();
  terminal.PushKeys({key::kEnter});
  EXPECT_EQ(IndexInfoForm(kit, table(), subdir), 0);
  EXPECT_FALSE(Rebuilt());
  EXPECT_TRUE(terminal.Shows("Even de gegevens bijwerken..."));

  const std::string form = FormScreen();
  ASSERT_FALSE(form.empty()) << terminal.Dump();
  for (const char* line : {
           " Aantal VBK-bestanden in directory Personeel : 2    ",
           " Aantal zoekwoorden   : 3         ",
           " Aanmaakdatum en -tijd: 03.02.95 14:05:06           ",
           " Huidige datum en tijd: 03.02.95 14:05:07           ",
           " Wil je VINDBAK.DAT updaten? n (j/n) ",
       }) {
    EXPECT_NE(form.find(line), std::string::npos) << line << "\n" << form;
  }
  // The free memory in full bytes, not cut to 32 bits.
  const std::string label = " Beschikbaar geheugen : ";
  size_t at = form.find(label);
  ASSERT_NE(at, std::string::npos);
  // strtoull leaves end at the first character after the digits, which lets the unit be checked
  // directly behind the number.
  char* end = nullptr;
  unsigned long long shown = std::strtoull(form.c_str() + at + label.size(), &end, 10);
  EXPECT_EQ(std::string(end, 7), " Bytes.");
  EXPECT_GT(shown, freeBefore / 4 * 3);
  EXPECT_LT(shown, freeBefore / 4 * 5);
  // The subdirectory's name on the top row and the status line below the form.
  EXPECT_NE(terminal.Row(0).find("Personeel"), std::string::npos);
  EXPECT_NE(terminal.Row(24).find("Escape"), std::string::npos);
}

TEST_F(IndexFormTest, LongFiguresAreShownInTheirFieldWidths) {
  // Room comes first because the count is then raised by hand, without entries being added; the
  // table must be able to hold as many as it claims.
  ASSERT_TRUE(Index().MakeRoom(KeywordTable::kMaxKeywords));
  Index().keywordCount = KeywordTable::kMaxKeywords;
  std::strcpy(subdir, "Onderwijs en meer");
  terminal.PushKeys({key::kEnter});
  EXPECT_EQ(IndexInfoForm(kit, table(), subdir), 0);
  const std::string form = FormScreen();
  EXPECT_NE(form.find(" Aantal zoekwoorden   : 100000      "), std::string::npos) << form;
  // The name is cut to its first nine characters on the form only; the check below holds that
  // subdir itself keeps the full text.
  EXPECT_NE(form.find(" directory Onderwijs : 2 "), std::string::npos) << form;
  EXPECT_STREQ(subdir, "Onderwijs en meer");
}

// Both dates of a later century with a two-digit year, the seconds whole in their fields.
TEST_F(IndexFormTest, DatesAfter1999ShowTheYearInTwoDigits) {
  struct Case {
    LocalTime now;
    const char* created;
    const char* current;
  } cases[] = {
      {{2026, 12, 21, 10, 9, 59}, "21.12.26 10:09:54  ", "21.12.26 10:09:59  "},
      {{2000, 1, 1, 0, 0, 9}, "01.01.00 00:00:04  ", "01.01.00 00:00:09  "},
      {{2107, 12, 31, 23, 59, 58}, "31.12.07 23:59:52  ", "31.12.07 23:59:58  "},
  };
  // The index is dated five seconds before now and its seconds are rounded down to even: 59 gives
  // 54, while 58 gives 53 and so 52. The current time keeps its odd second. No two cases share a
  // date text, so one matching wait per case is expected without clearing the recording.
  for (const Case& c : cases) {
    const time_t now =
        LocalSeconds(c.now.year, c.now.month, c.now.day, c.now.hour, c.now.minute, c.now.second);
    SetModified("VINDBAK.DAT", now - 5);
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    clock.SetLocal(c.now);
    terminal.PushKeys({key::kEnter});
    EXPECT_EQ(IndexInfoForm(kit, table(), subdir), 0);
    EXPECT_EQ(terminal.ReadsShowing(std::string(" Aanmaakdatum en -tijd: ") + c.created), 1)
        << terminal.Dump();
    EXPECT_EQ(terminal.ReadsShowing(std::string(" Huidige datum en tijd: ") + c.current), 1)
        << terminal.Dump();
  }
}

// More notes than three digits: the whole count, in the room the form's line leaves it.
TEST_F(IndexFormTest, ANoteCountOfFiveDigitsIsShownWhole) {
  struct Case {
    int32_t count;
    const char* line;
  } cases[] = {
      {32768, " Aantal VBK-bestanden in directory Personeel : 32768"},
      {1234, " Aantal VBK-bestanden in directory Personeel : 1234 "},
      {7, " Aantal VBK-bestanden in directory Personeel : 7    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // FormScreen returns the first recorded screen with the form, which would otherwise be that of
    // the previous case.
    terminal.reads.clear();
    Index().fileCount = c.count;
    terminal.PushKeys({key::kEnter});
    EXPECT_EQ(IndexInfoForm(kit, table(), subdir), 0);
    const std::string form = FormScreen();
    // The byte right after the text fixes the field at five places: 7 is followed by four spaces,
    // 32768 by none.
    EXPECT_NE(form.find(std::string(c.line) + "\xB3"), std::string::npos) << form;
  }
}

// "j" where VINDBAK.DAT cannot be deleted: the old index stays, and the form must not come back
// as if it were new.
TEST_F(IndexFormTest, JWhereTheIndexCannotBeDeletedSaysSo) {
  fs::remove("VINDBAK.DAT");
  // A directory that is not empty cannot be removed as a file can, so the deletion fails whatever
  // rights the test runs with.
  fs::create_directories("VINDBAK.DAT/vast");
  terminal.PushText("j");
  // The first Enter confirms the answer; the key after it is for the message's own wait.
  terminal.PushKeys({key::kEnter, key::kNone});
  EXPECT_EQ(IndexInfoForm(kit, table(), subdir), 0);
  EXPECT_EQ(Messages("VINDBAK.DAT is niet opnieuw te maken!"), 1);
  EXPECT_EQ(AllMessages(), 1);
  EXPECT_TRUE(fs::is_directory("VINDBAK.DAT/vast"));
  EXPECT_EQ(terminal.PendingKeys(), 0u);
}

TEST_F(IndexFormTest, JAndEnterDeletesAndRebuildsTheIndex) {
  for (const char* answer : {"J", "j"}) {
    SCOPED_TRACE(answer);
    // Undoes the time left by the previous pass, so that Rebuilt reports on this pass alone.
    SetModified("VINDBAK.DAT", stamp);
    dir.Write("DRIE.VBK", std::string("~") + answer + "~\r\n");
    SetModified("DRIE.VBK", stamp - 10);  // not newer: only the rebuild finds it
    terminal.PushText(answer);
    terminal.PushKeys({key::kEnter});
    EXPECT_EQ(IndexInfoForm(kit, table(), subdir), 1);
    EXPECT_TRUE(Rebuilt());
    EXPECT_EQ(Index().fileCount, 3);
    // Three keywords from the fixture's notes plus the one in DRIE.VBK.
    EXPECT_EQ(Index().keywordCount, 4);
    EXPECT_EQ(terminal.PendingKeys(), 0u);
    // The next showing of the form starts again from "n".
    terminal.PushKeys({key::kEnter});
    EXPECT_EQ(IndexInfoForm(kit, table(), subdir), 0);
    EXPECT_GE(FormWaitsWithAnswer("n"), 1);
    std::remove("DRIE.VBK");
  }
  EXPECT_EQ(AllMessages(), 0);
}

TEST_F(IndexFormTest, AnswerOtherThanJOrNKeepsTheForm) {
  struct Case {
    const char* what;
    // A rejected answer makes the form wait again, so the keys must go on until an accepted one.
    // With x, neither Enter nor Escape leaves the form; with j, Escape leaves it without a
    // rebuild.
    std::initializer_list<KeyCode> keys;
    int16_t result;
  } cases[] = {
      {"x, Enter, then n",
       {key::ForCharacter('x'), key::kEnter, key::ForCharacter('n'), key::kEnter},
       0},
      {"x, Escape, then N",
       {key::ForCharacter('x'), key::kEscape, key::ForCharacter('N'), key::kEnter},
       0},
      {"emptied, Enter, then Escape",
       {key::kBackspace, key::kEnter, key::ForCharacter('n'), key::kEscape},
       0},
      {"j, Escape", {key::ForCharacter('j'), key::kEscape}, 0},
      {"x, Enter, then j",
       {key::ForCharacter('x'), key::kEnter, key::ForCharacter('j'), key::kEnter},
       1},
  };
  for (const Case& c : cases) {
    SetModified("VINDBAK.DAT", stamp);
    terminal.PushKeys(c.keys);
    EXPECT_EQ(IndexInfoForm(kit, table(), subdir), c.result) << c.what;
    // No keys left over shows that the form did not leave early, at the rejected answer.
    EXPECT_EQ(terminal.PendingKeys(), 0u) << c.what;
    EXPECT_EQ(Rebuilt(), c.result == 1) << c.what;
  }
  // The form came back showing the rejected answer.
  EXPECT_GE(FormWaitsWithAnswer("x"), 3);
}

}  // namespace
