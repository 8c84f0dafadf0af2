/*
 * Draws message boxes, notices and the bottom status line on a scripted terminal and compares the
 * resulting cells, colours, keys and clock ticks. The tests look at two views: kit.screen, which
 * the kit draws on, and t.terminal, which keeps what was last presented. After MessageBox the two
 * differ, since it puts kit.screen back while the terminal still shows the box; ShowNotice and
 * ShowNoticeWaitKey leave the box in both. Keys are pushed before the call under test, because a
 * waiting call takes them from that script.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "ui/kit.h"
#include "ui_test_util.h"

namespace {

// Entry 0 is the title and an empty string ends the table, so a blank line has to be written as "
// ".
const char* const kStatusMessage[] = {" Bericht ", " ", "Even de configuratie inlezen!", " ", ""};
const char* const kUntitled[] = {" ", "  een regel  ", ""};

// Twenty entries, the longest 60 wide, as the editor's key help.
std::vector<std::string> HelpLines() {
  std::vector<std::string> lines = {" Editor toetsen "};
  for (int i = 1; i <= 18; ++i) lines.push_back(" regel " + std::to_string(i));
  lines[4] = " Esc                    " + std::string(36, 'x');  // 60 characters
  return lines;
}

struct Box {
  int x, y, w, h;  // the inside; the frame lies one cell outside
};

// Where the frame's top-left corner is found, and so the box.
Box FindBox(const Kit& kit) {
  // The first 0xDA met, row by row from the top, is taken as the corner. Width and height are then
  // counted along the frame to the corners 0xBF and 0xC0, so a title on the top row does not
  // matter. Without a corner the box is {-1, -1, 0, 0}.
  for (int y = 0; y < kit.screen.Rows(); ++y)
    for (int x = 0; x < kit.screen.Columns(); ++x)
      if (kit.screen.At(x, y).ch == 0xDA) {
        int w = 0, h = 0;
        while (kit.screen.At(x + 1 + w, y).ch != 0xBF) ++w;
        while (kit.screen.At(x, y + 1 + h).ch != 0xC0) ++h;
        return {x + 1, y + 1, w, h};
      }
  return {-1, -1, 0, 0};
}

TEST(MessageBoxGeometry, FourWiderCentredTitleAndLines) {
  std::vector<std::string> help = HelpLines();
  std::vector<const char*> helpTable;
  // The table only borrows these pointers, so help must stay alive and unchanged for as long as
  // helpTable is used.
  for (const std::string& s : help) helpTable.push_back(s.c_str());
  helpTable.push_back("");

  // The inside is the longest entry plus 4 wide, and one row higher than the number of entries
  // with the title: 29 characters and 4 entries give 33 by 5. Each half is rounded down on its
  // own, so the column is 40 - 16 = 24, where (80 - 33) / 2 would give 23.
  struct Case {
    const char* what;
    StringTable table;
    int rows;
    Box box;
  } cases[] = {
      {"key help", helpTable.data(), 25, {8, 2, 64, 20}},
      {"key help on 24 rows", helpTable.data(), 24, {8, 2, 64, 20}},
      {"status message", kStatusMessage, 25, {40 - 33 / 2, 12 - 5 / 2, 33, 5}},
      {"untitled", kUntitled, 25, {40 - 17 / 2, 12 - 3 / 2, 17, 3}},
  };
  for (const Case& c : cases) {
    ScreenTest t(c.rows, 80);
    t.Start();
    const Kit& kit = t.kit;
    const KitSettings& s = kit.settings;
    const int presents = t.terminal.presentCount;
    ShowNotice(t.kit, c.table);
    EXPECT_EQ(t.terminal.presentCount, presents + 1) << c.what;
    Box b = FindBox(kit);
    EXPECT_EQ(b.x, c.box.x) << c.what;
    EXPECT_EQ(b.y, c.box.y) << c.what;
    EXPECT_EQ(b.w, c.box.w) << c.what;
    EXPECT_EQ(b.h, c.box.h) << c.what;
    EXPECT_EQ(kit.screen.At(b.x - 1, b.y - 1).attr, s.messageFrameColour);
    EXPECT_EQ(kit.screen.At(b.x, b.y).attr, s.messageColour);
    EXPECT_EQ(kit.screen.At(b.x + b.w + 1, b.y + 1).attr, s.shadowColour) << c.what;
    // Entry i at column x + 2, row y + i; the first and last rows stay blank.
    int n = 0;
    while (c.table[n][0]) ++n;
    // Starts at 1 because entry 0 is the title, which stands on the frame.
    for (int i = 1; i < n; ++i)
      EXPECT_EQ(ScreenText(kit, b.x + 2, b.y + i, static_cast<int>(std::strlen(c.table[i]))),
                c.table[i])
          << c.what << " entry " << i;
    EXPECT_EQ(ScreenText(kit, b.x, b.y, b.w), std::string(b.w, ' ')) << c.what;
    EXPECT_EQ(ScreenText(kit, b.x, b.y + b.h - 1, b.w), std::string(b.w, ' ')) << c.what;
    // The title centred on the top frame row, unless it is a single blank.
    const std::string title = c.table[0];
    if (title == " ") {
      EXPECT_EQ(ScreenText(kit, b.x, b.y - 1, b.w), std::string(b.w, '\xC4')) << c.what;
    } else {
      // For " Bericht ", 9 characters in a box 33 wide at column 24, this gives 24 + 12 = 36.
      int tx = b.x + (b.w - static_cast<int>(title.size())) / 2;
      EXPECT_EQ(ScreenText(kit, tx, b.y - 1, static_cast<int>(title.size())), title) << c.what;
      EXPECT_EQ(kit.screen.At(tx + 1, b.y - 1).attr, s.messageTitleColour) << c.what;
    }
  }
}

// A result of 0 means that the time ran out. A time-out of zero or less turns the limit off, so
// the kNone in front of the key is passed over and no ticks go by.
TEST(MessageBox, TimesOutOrReturnsTheKeyAndRestoresTheScreen) {
  const char* const error[] = {"Bericht", "Bestand X.VBK is niet te openen!", ""};
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    int ticks;
    KeyCode result;
    int64_t waited;  // clock ticks
  } cases[] = {
      {"no key in 50 ticks", {key::kNone}, 50, 0, 50},
      {"nothing in the script", {}, 50, 0, 50},
      {"a key", {key::kEnter}, 50, key::kEnter, 0},
      {"any key", {key::ForCharacter('q')}, 50, key::ForCharacter('q'), 0},
      {"no time-out waits for a key", {key::kNone, key::kEscape}, 0, key::kEscape, 0},
      {"a negative time-out too", {key::kNone, key::kF1}, -1, key::kF1, 0},
      {"a left click anywhere is Enter", {key::kClick}, 50, key::kEnter, 0},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    Kit& kit = t.kit;
    // Fills the screen with marked cells first, so that any cell the box or its shadow covers and
    // does not give back shows up in the comparison.
    FillSentinel(kit);
    SetCursor(kit, 5, 6);
    const std::vector<Cell> before = kit.screen.Cells();
    for (KeyCode k : c.keys) t.terminal.PushKey(k);
    const int64_t start = t.clock.Ticks();
    EXPECT_EQ(MessageBox(kit, error, nullptr, c.ticks), c.result) << c.what;
    EXPECT_EQ(t.clock.Ticks() - start, c.waited) << c.what;
    // The box was shown while waiting, and is gone afterwards.
    EXPECT_NE(t.terminal.Dump().find("Bestand X.VBK is niet te openen!"), std::string::npos)
        << c.what;
    EXPECT_EQ(kit.screen.Cells(), before) << c.what;
    EXPECT_TRUE(kit.screen.cursorVisible) << c.what;
    EXPECT_EQ(kit.screen.cursorX, 5) << c.what;
  }
}

TEST(MessageBox, WithoutATableItOnlyWaits) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  PutText(kit, 0, 0, 0x70, "banner");
  const std::vector<Cell> before = kit.screen.Cells();
  t.terminal.PushKeys({key::kNone});
  EXPECT_EQ(MessageBox(kit, nullptr, nullptr, 50), 0);
  EXPECT_EQ(t.terminal.Shown().Cells(), before);
  EXPECT_EQ(kit.screen.Cells(), before);

  // With a status line: it is shown while waiting and taken away after.
  const char* const status[] = {"Escape", " Stop", "", "", ""};
  // The status table is a key and its text, then an empty key that ends the pairs, then an empty
  // credit.
  t.terminal.PushKeys({key::kEnter});
  EXPECT_EQ(MessageBox(kit, nullptr, status, 50), key::kEnter);
  EXPECT_EQ(t.terminal.Row(24).substr(1, 11), "Escape Stop");
  EXPECT_EQ(kit.screen.Cells(), before);
}

TEST(ShowNotice, DrawsAndPresentsWithoutWaitingOrSaving) {
  ScreenTest t;
  t.Start();
  // This key is there to be left over: a notice that waited would take it and PendingKeys would be
  // 0.
  t.terminal.PushKeys({key::kEnter});
  ShowNotice(t.kit, kStatusMessage);
  EXPECT_EQ(t.terminal.PendingKeys(), 1u);
  EXPECT_NE(t.terminal.Dump().find("Even de configuratie inlezen!"), std::string::npos);
}

TEST(ShowNoticeWaitKey, EnterHintHiddenCursorAndTheKey) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  // Places the cursor beforehand, so that the check for a hidden cursor further down tests
  // something the call itself has done.
  SetCursor(kit, 10, 10);
  t.terminal.PushKeys({key::kF10});
  EXPECT_EQ(ShowNoticeWaitKey(kit, kStatusMessage), key::kF10);
  const KitSettings& s = kit.settings;
  EXPECT_EQ(t.terminal.Row(24).substr(0, 11), " Enter \x11\xC4\xD9 ");
  EXPECT_EQ(t.terminal.AttrAt(1, 24), s.statusKeyColour);
  EXPECT_EQ(t.terminal.AttrAt(6, 24), s.statusColour);
  EXPECT_EQ(t.terminal.AttrAt(7, 24), s.statusColour);
  EXPECT_FALSE(t.terminal.Shown().cursorVisible);
  // The box stays: the caller draws over it.
  EXPECT_NE(t.terminal.Dump().find("Even de configuratie inlezen!"), std::string::npos);
  // The box of 5 rows starts at row 10, and the text is entry 2 of its table, hence row 12.
  EXPECT_NE(ScreenRow(kit, 12).find("Even de configuratie inlezen!"), std::string::npos);
}

TEST(StatusLine, PairsFromColumnOneAndTheCreditAtTheRightEnd) {
  const char* const mainLine[] = {"Escape", " Stop", "", "VINDBAK 1.0 ", ""};
  const char* const viewer[] = {"Escape", " Stop  ",          "\x18", ",",
                                "\x19",   " Beweeg scherm  ", "End ", "Einde  ",
                                "",       "VINDBAK 1.0 ",     ""};
  const char* const noCredit[] = {"F1", " Help", "", "", ""};
  // Keys reaching into the credit's room: the credit yields.
  const std::string longHint(70, 'h');
  const char* const full[] = {"F1", longHint.c_str(), "", "VINDBAK 1.0 ", ""};
  // Entries alternate between key colour and status colour from column 1, and the entry after the
  // empty key is the credit, set against the right edge: 12 characters begin at column 68. In the
  // last case the hint runs to column 72, so the credit is left out and blanks fill the row.
  struct Case {
    StringTable table;
    std::string text;  // the whole row
    std::string keys;  // 'k' where the key colour is expected, 's' for the status colour
  } cases[] = {
      {mainLine, " Escape Stop" + std::string(56, ' ') + "VINDBAK 1.0 ",
       "skkkkkksssss" + std::string(68, 's')},
      {viewer,
       " Escape Stop  \x18,\x19 Beweeg scherm  End Einde  " + std::string(24, ' ') + "VINDBAK 1.0 ",
       "s" + std::string(6, 'k') + std::string(7, 's') + "ksk" + std::string(16, 's') +
           std::string(4, 'k') + std::string(43, 's')},
      {noCredit, " F1 Help" + std::string(72, ' '), "skks" + std::string(76, 's')},
      {full, " F1" + std::string(70, 'h') + std::string(7, ' '), "skk" + std::string(77, 's')},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    const KitSettings& s = t.kit.settings;
    StatusLine(t.kit, c.table);
    // Both expected strings must cover the full row, since the loop below indexes keys up to
    // column 79.
    ASSERT_EQ(c.text.size(), 80u);
    ASSERT_EQ(c.keys.size(), 80u);
    EXPECT_EQ(ScreenRow(t.kit, 24), c.text);
    for (int x = 0; x < 80; ++x)
      EXPECT_EQ(t.kit.screen.At(x, 24).attr, c.keys[x] == 'k' ? s.statusKeyColour : s.statusColour)
          << c.text << " column " << x;
    EXPECT_EQ(ScreenRow(t.kit, 23), std::string(80, '\xB0'));  // only the bottom row
  }
}

}  // namespace
