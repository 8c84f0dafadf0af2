// The status box, the timed error box, the subdirectory title and the main status line.
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "ui/program_messages.h"

namespace {

struct MessagesTest : AppTest, ::testing::Test {
  MessagesTest() { Start(); }
  std::string Shown() const { return terminal.Text(); }
};

// The 50 characters are cut to 45 with a space on either side; the check for 46 in a row makes
// sure that the cut is not merely further on.
TEST_F(MessagesTest, StatusMessageIsOnTheDisplayAtOnceAndCutAt45) {
  std::string text(50, 'w');
  ShowStatusMessage(kit, text.c_str());
  std::string shown = Shown();  // no key was read: the box was presented by itself
  EXPECT_TRUE(terminal.reads.empty());
  EXPECT_NE(shown.find("Bericht"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" " + std::string(45, 'w') + " "), std::string::npos) << shown;
  EXPECT_EQ(shown.find(std::string(46, 'w')), std::string::npos);
}

// A key that closes the box is also its result. With kNone no key comes, the box waits until its
// time has run out, and the result is 0.
TEST_F(MessagesTest, ErrorBoxClosesOnAKeyOrAfter50TicksAndGivesTheScreenBack) {
  struct Case {
    KeyCode key;
    KeyCode result;
  } cases[] = {{Ch('x'), Ch('x')}, {key::kEscape, key::kEscape}, {key::kNone, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Gives the box something to cover, so that a screen that was not restored would differ from
    // the copy taken here.
    PutText(kit, 0, 5, 0x07, "daaronder");
    Screen before = kit.screen;
    int64_t start = clock.Millis();
    terminal.PushKey(c.key);
    terminal.reads.clear();
    EXPECT_EQ(ShowError(kit, "Bestand %s is niet te openen!", "BEER.VBK"), c.result);
    std::string box = terminal.ReadScreenWith("Bestand BEER.VBK is niet te openen!");
    ASSERT_FALSE(box.empty());
    EXPECT_NE(box.find("Bericht"), std::string::npos) << box;
    EXPECT_TRUE(kit.screen.Cells() == before.Cells()) << "the screen beneath comes back";
    if (c.result == 0) {
      EXPECT_GE(clock.Millis() - start, TicksToMillis(50));
    }
  }
}

// The limit holds for the finished text, after the name has been filled in, not for the format
// string.
TEST_F(MessagesTest, ErrorTextIsCutAt64) {
  std::string longName(100, 'n');
  terminal.PushKey(key::kEnter);
  ShowError(kit, "%s", longName.c_str());
  std::string box = terminal.ReadScreenWith(std::string(64, 'n'));
  ASSERT_FALSE(box.empty());
  EXPECT_EQ(box.find(std::string(65, 'n')), std::string::npos);
}

TEST_F(MessagesTest, SubdirTitleStandsCentredOnABlankTopRow) {
  // Text left over from before must be gone over the full width, not just beneath the title.
  PutText(kit, 0, 0, 0x07, "oude tekst op de bovenste regel");
  std::snprintf(session().currentSubdir, sizeof session().currentSubdir, "Gebouwen");
  ShowSubdirTitle(kit, session().currentSubdir);
  Present(kit);
  // Of the 80 columns 8 go to the name, which leaves 36 on either side. The first letter, in
  // column 36, has the key colour and the blanks around it the status colour.
  EXPECT_EQ(terminal.Row(0), std::string(36, ' ') + "Gebouwen" + std::string(36, ' '));
  EXPECT_EQ(terminal.AttrAt(0, 0), kit.settings.statusColour);
  EXPECT_EQ(terminal.AttrAt(36, 0), kit.settings.statusKeyColour);
}

TEST_F(MessagesTest, MainStatusLineEndsWithTheCredit) {
  StatusLine(kit, kMainStatusLine);
  // Unlike the status box, the line is not on the display until it is presented.
  Present(kit);
  std::string bottom = terminal.Row(24);
  EXPECT_EQ(bottom.rfind(" Escape Stop", 0), 0u) << bottom;
  const std::string credit = VINDBAK_CREDIT_TEXT;
  // The credit is set against the right edge: it starts at 80 less its own length and fills the
  // row to the last column.
  EXPECT_EQ(bottom.substr(80 - credit.size()), credit) << bottom;
}

TEST_F(MessagesTest, ReaderMessagesAreShownInTurnEachAsTheErrorBoxShowsIt) {
  ReadResult result;
  result.Add("Bestand %s is niet te openen!", "A.VBK");
  // The string handed over is gone at the end of this statement, so Add has to keep the text
  // itself, not a pointer to it.
  result.Add("%s", std::string(100, 'n').c_str());
  result.Add("Geheugenprobleem!");
  terminal.PushKeys({key::kEnter, key::kEnter, key::kEnter});
  terminal.reads.clear();
  ShowMessages(kit, result);
  ASSERT_EQ(terminal.reads.size(), 3u) << "one box, one wait, per message";
  const std::string boxes[] = {terminal.reads[0].text, terminal.reads[1].text,
                               terminal.reads[2].text};
  EXPECT_NE(boxes[0].find("Bestand A.VBK is niet te openen!"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find(std::string(64, 'n')), std::string::npos) << boxes[1];
  EXPECT_EQ(boxes[1].find(std::string(65, 'n')), std::string::npos) << "cut as the box cuts";
  EXPECT_NE(boxes[2].find("Geheugenprobleem!"), std::string::npos) << boxes[2];
  for (int i = 0; i < 3; ++i) EXPECT_NE(boxes[i].find("Bericht"), std::string::npos);
}

// The messages of b go behind those of a. One failure on either side makes the joined result a
// failure, and a later success does not wipe out an earlier one.
TEST(ReadResult, AppendKeepsTheOrderAndIsOkOnlyWhenBothWere) {
  struct Case {
    bool first, later, ok;
  } cases[] = {
      {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    ReadResult a, b;
    a.ok = c.first;
    b.ok = c.later;
    a.Add("een");
    b.Add("twee");
    b.Add("drie");
    a.Append(b);
    EXPECT_EQ(a.ok, c.ok) << c.first << c.later;
    ASSERT_EQ(a.count, 3);
    EXPECT_STREQ(a.messages[0], "een");
    EXPECT_STREQ(a.messages[1], "twee");
    EXPECT_STREQ(a.messages[2], "drie");
  }
}

TEST(ReadResult, MessagesBeyondItsRoomLeaveTheLatestInTheLastPlace) {
  ReadResult r;
  // Two more than there is room for. The first messages stay where they are, while the last place
  // is overwritten each time, so of the final three only the newest survives and count stays at
  // the maximum.
  for (int i = 1; i <= ReadResult::kMaxMessages + 2; ++i) r.Add("melding %d", i);
  ASSERT_EQ(r.count, ReadResult::kMaxMessages);
  EXPECT_STREQ(r.messages[0], "melding 1");
  const std::string latest = "melding " + std::to_string(ReadResult::kMaxMessages + 2);
  EXPECT_EQ(r.messages[ReadResult::kMaxMessages - 1], latest);
}

}  // namespace
