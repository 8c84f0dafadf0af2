// The main menu: its table, its screen, its keys, the info screen and missing subdirectories.
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config.h"
#include "app_fixture.h"
#include "platform/heap.h"

namespace {

// Copies the rows into strings, so that a whole table can be compared at once and a failure prints
// every row.
std::vector<std::string> RowsOf(const MainMenuTable& menu) {
  std::vector<std::string> rows;
  for (int i = 0; i < menu.count; ++i) rows.push_back(menu.rows[i].text);
  return rows;
}

struct MainMenuTest : AppTest, ::testing::Test {
  MainMenuTest() { Start(); }
};

// Without names there are 7 rows, the last one empty. Each name adds its own row and a "*" row,
// and having names at all adds a divider and the search row: 7 + 2 * 6 + 2 = 21. The names
// therefore stand at rows 6, 8, 10 and so on, which the tests below index directly.
TEST_F(MainMenuTest, TableHasSevenPlusTwoStringsPerNameAndTheSearchOfThemAll) {
  const std::vector<std::string> fixed = {"  Hoofdmenu ",
                                          "*",
                                          "    ~Informatie over het programma  ",
                                          "*",
                                          "    ~Configuratie wijzigen    ",
                                          "-"};
  MainMenuTable none;
  ASSERT_TRUE(BuildMainMenu(kit, config(), none));
  std::vector<std::string> expected = fixed;
  expected.push_back("");
  EXPECT_EQ(RowsOf(none), expected);

  Names({"Financi\x89n", "Personeel", "Gebouwen", "Onderwijs", "Diversen", "Extra"});
  MainMenuTable six;
  ASSERT_TRUE(BuildMainMenu(kit, config(), six));
  EXPECT_EQ(six.count, 21);
  expected = fixed;
  // Names are padded to 19 columns so that the arrows stand below each other: Personeel has 9
  // characters and gets 10 spaces, Gebouwen has 8 and gets 11.
  for (const char* row :
       {"    ~Financi\x89n          -> submenu ", "*", "    ~Personeel          -> submenu ", "*",
        "    ~Gebouwen           -> submenu ", "*", "    ~Onderwijs          -> submenu ", "*",
        "    ~Diversen           -> submenu ", "*", "    ~Extra              -> submenu ", "*", "-",
        "    ~Zoeken in alle mappen  ", ""})
    expected.push_back(row);
  EXPECT_EQ(RowsOf(six), expected);
}

// The row may take 80 characters. The 5 before the name and the 11 of "-> submenu " leave 64, so
// the name of 79 loses its last 15 and the arrow stays whole.
TEST_F(MainMenuTest, NameTooLongForTheWorkLineIsCutAndKeepsItsArrow) {
  std::string longName(79, 'n');
  Names({longName.c_str()});
  MainMenuTable menu;
  ASSERT_TRUE(BuildMainMenu(kit, config(), menu));
  std::string row = menu.rows[6].text;
  EXPECT_EQ(row, "    ~" + std::string(64, 'n') + "-> submenu ");
  EXPECT_EQ(row.size(), 80u);
}

TEST_F(MainMenuTest, MemoryFailureShowsTheMessageAndHoldsNothing) {
  Names({"Alpha", "Beta"});
  // Counted after Names, so that only what BuildMainMenu allocates can make a difference.
  long live = heap::LiveAllocations();
  MainMenuTable menu;
  // Two names make 13 rows, so the ninth allocation fails when part of the table has been built
  // already. Those strings must be freed and the count must go back to 0.
  heap::FailNth(9);
  bool built = BuildMainMenu(kit, config(), menu);
  heap::FailNth(0);
  EXPECT_FALSE(built);
  EXPECT_EQ(menu.count, 0);
  EXPECT_EQ(heap::LiveAllocations(), live);
  EXPECT_TRUE(terminal.Shows("Geheugenprobleem!"));
}

// Built again with the names read last; where memory runs out on the way, the old items stay but
// none of them can be chosen, as they may name other folders than they would enter.
TEST_F(MainMenuTest, RebuiltForNewNamesOrNoneChosenWithoutMemory) {
  dir.Write("Alpha/A.VBK", "x");
  dir.Write("Gamma/A.VBK", "x");
  Names({"Alpha", "Beta"});
  MainMenuTable menu;
  ASSERT_TRUE(BuildMainMenu(kit, config(), menu));
  MarkMissingSubdirs(config(), menu);
  Names({"Gamma", "Alpha", "Delta"});
  const long live = heap::LiveAllocations();
  // Alpha moves from row 6 to row 8. Delta has no folder and its row starts with "*" although
  // MarkMissingSubdirs is not called again here: the rebuild marks the rows itself.
  RebuildMainMenu(kit, config(), menu);
  EXPECT_EQ(menu.count, 15);
  EXPECT_EQ(std::string(menu.rows[6].text), "    ~Gamma              -> submenu ");
  EXPECT_EQ(std::string(menu.rows[8].text), "    ~Alpha              -> submenu ");
  EXPECT_EQ(std::string(menu.rows[10].text), "*   ~Delta              -> submenu ");
  // The table goes from 13 rows for two names to 15 for three.
  EXPECT_EQ(heap::LiveAllocations(), live + 2) << "two strings more, the old ones given back";

  Names({"Alpha"});
  // Each failure must leave the 15 rows of the names before, free what the attempt had allocated,
  // and show the message once. The configuration row stays open to choice while the three folder
  // rows are closed.
  for (long n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const int shown = terminal.ReadsShowing("Geheugenprobleem!");
    const long before = heap::LiveAllocations();
    // Armed for the rebuild alone and switched off straight after it, so that the checks
    // themselves can allocate.
    heap::FailNth(n);
    RebuildMainMenu(kit, config(), menu);
    heap::FailNth(0);
    EXPECT_EQ(terminal.ReadsShowing("Geheugenprobleem!"), shown + 1);
    EXPECT_EQ(heap::LiveAllocations(), before);
    EXPECT_EQ(menu.count, 15);
    for (int row : {6, 8, 10}) EXPECT_EQ(menu.rows[row].text[0], '*') << row;
    EXPECT_EQ(std::string(menu.rows[4].text), "    ~Configuratie wijzigen    ");
  }
}

TEST_F(MainMenuTest, ScreenShowsTheRowsWithAndWithoutNames) {
  // The keys are queued before the menu runs, and the menu returns the key that ended it. The last
  // entry in reads is the screen as it stood when that key was awaited.
  Keys({key::kEscape});
  EXPECT_EQ(MainMenu(kit, config(), session(), table()), key::kEscape);
  std::string plain = terminal.reads.back().text;
  EXPECT_NE(plain.find("Hoofdmenu"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Informatie over het programma"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Configuratie wijzigen"), std::string::npos) << plain;
  EXPECT_NE(plain.find("\xC4\xC4\xC4"), std::string::npos) << "the divider";
  EXPECT_EQ(plain.find("-> submenu"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Escape"), std::string::npos) << "the status line";
  EXPECT_EQ(AttrOf(terminal.reads.back().screen, "Informatie over"), kit.settings.menuSelectColour);

  // On disk the e with diaeresis is the UTF-8 pair C3 AB, while the configured name has the single
  // byte 89 of code page 437.
  for (const char* d : {"Financi\xC3\xAB"
                        "n",
                        "Personeel", "Gebouwen"})
    dir.Write(std::string(d) + "/A.VBK", "x");
  Names({"Financi\x89n", "Personeel", "Gebouwen"});
  Keys({key::kEscape});
  MainMenu(kit, config(), session(), table());
  std::string named = terminal.reads.back().text;
  int rows[3] = {RowOf(named, "Financi\x89n          -> submenu"),
                 RowOf(named, "Personeel          -> submenu"),
                 RowOf(named, "Gebouwen           -> submenu")};
  EXPECT_GT(rows[0], RowOf(named, "Configuratie wijzigen")) << named;
  // The "*" row between two names takes a screen line of its own, hence the step of 2.
  EXPECT_EQ(rows[1], rows[0] + 2) << named;
  EXPECT_EQ(rows[2], rows[1] + 2) << named;
}

// The hot key is the letter behind the "~", in either case. Enter without moving takes the first
// item that can be chosen, the information.
TEST_F(MainMenuTest, HotKeysAndEnterStartTheirScreens) {
  dir.Write("Gebouwen/A.VBK", "x");
  // The configuration menu reads this file again, so it has to hold the same folder as the names
  // set in memory.
  dir.Write("VINDBAK.CFG", "1\r\nGebouwen\r\n");
  Names({"Gebouwen"});
  struct Case {
    KeyCode key;
    const char* shows;
  } cases[] = {
      {Ch('i'), "VINDBAK.EXE is een programma dat tekst toegankelijk moet maken."},
      {Ch('C'), "Deskjet-compatible printer"},
      {Ch('g'), "Via zoekwoorden de tekst zoeken"},
      {key::kEnter, "VINDBAK.EXE is een programma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    terminal.reads.clear();
    // The key, then whatever the screen wants, then out: the main menu ends on Escape.
    Keys({c.key, key::kEscape, key::kEscape});
    MainMenu(kit, config(), session(), table());
    EXPECT_TRUE(terminal.Shows(c.shows));
    // Choosing a folder makes it the current directory, and leaving its submenu must undo that, or
    // the relative folder names would no longer be found.
    EXPECT_EQ(dos::CurrentDir(), session().startDir);
  }
}

TEST_F(MainMenuTest, InfoScreenShowsItsTableAndTheBarMovesToConfiguration) {
  // Enter opens the information, x closes it and Escape ends the menu. On return the bar has moved
  // one item down, to the configuration.
  Keys({key::kEnter, Ch('x'), key::kEscape});
  MainMenu(kit, config(), session(), table());
  std::string info = terminal.ReadScreenWith(" Info ");
  ASSERT_FALSE(info.empty());
  for (const char* line : {"De tekst is op twee manieren te bereiken:",
                           "Een zoekwoord mag per regel maar \x82\x82n keer voorkomen. Het ver-",
                           "vijf spaties. De print-uitdraai ziet er dan beter uit.",
                           " jan.'95                                            VINDBAK 1.0 "})
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  EXPECT_LT(RowOf(info, "VINDBAK.EXE is een programma"), RowOf(info, "jan.'95"));
  const Screen& after = terminal.reads.back().screen;
  EXPECT_EQ(AttrOf(after, "Configuratie wijzigen"), kit.settings.menuSelectColour);
  EXPECT_NE(AttrOf(after, "Informatie over"), kit.settings.menuSelectColour);
}

TEST_F(MainMenuTest, MissingSubdirectoryIsInactiveAndSkipped) {
  dir.Write("Alpha/A.VBK", "x");
  dir.Write("Gamma/A.VBK", "x");
  dir.Write("Document/A.VBK", "x");
  dir.Write("Beta", "a file, not a directory");
  Names({"Alpha", "Beta", "Gamma", "Documentatie"});

  MainMenuTable menu;
  ASSERT_TRUE(BuildMainMenu(kit, config(), menu));
  MarkMissingSubdirs(config(), menu);
  EXPECT_EQ(menu.rows[6].text[0], ' ');
  EXPECT_EQ(menu.rows[8].text[0], '*') << "Beta is no directory";
  EXPECT_EQ(menu.rows[10].text[0], ' ');
  EXPECT_EQ(menu.rows[12].text[0], ' ') << "entered by its first 8 characters";

  // Down from Alpha passes over Beta; Beta's hot key does nothing.
  Keys({Ch('a'), key::kEscape, key::kDown, Ch('b'), key::kEscape});
  MainMenu(kit, config(), session(), table());
  ASSERT_GE(terminal.reads.size(), 4u);
  size_t n = terminal.reads.size();
  // Every key is awaited on a screen of its own: the last was shown after b, the one before it
  // after Down.
  const Screen& afterDown = terminal.reads[n - 2].screen;
  EXPECT_EQ(AttrOf(afterDown, "Gamma"), kit.settings.menuSelectColour);
  const Screen& afterHotKey = terminal.reads[n - 1].screen;
  EXPECT_EQ(AttrOf(afterHotKey, "Gamma"), kit.settings.menuSelectColour);
  // The capital matters here, as the rows of the main menu contain "-> submenu" in small letters.
  EXPECT_EQ(terminal.ReadsShowing("Submenu"), 1) << "only Alpha was entered";
}

// VINDBAK.CFG edited by hand while the program runs: after the configuration menu has read it
// again, every item shows the folder it enters, and items beyond the new names are gone.
TEST_F(MainMenuTest, AfterTheConfigurationMenuTheItemsAreTheNamesRead) {
  dir.Write("Financi\xC3\xABn/A.VBK", "x");
  dir.Write("Personeel/A.VBK", "x");
  dir.Write("Diversen/A.VBK", "x");
  dir.Write("VINDBAK.CFG", "1\r\nFinanci\x89n\r\nPersoneel\r\nDiversen\r\n");
  ASSERT_EQ(ShownResult(kit, ReadConfig(config(), clock)), 1);
  ASSERT_EQ(config().subdirCount, 3);
  // Written after ReadConfig, so memory still has three names while the disk has two, one of them
  // without a folder.
  dir.Write("VINDBAK.CFG", ";met de hand\r\n1\r\nDiversen\r\nOnbekend\r\n");

  // After c and Escape the bar is on the configuration row. Down and Enter open Diversen, Escape
  // returns, two times Down reach the search and then the information, Enter opens that, x closes
  // it and Escape ends the menu.
  Keys({Ch('c'), key::kEscape, key::kDown, key::kEnter, key::kEscape, key::kDown, key::kDown,
        key::kEnter, Ch('x'), key::kEscape});
  MainMenu(kit, config(), session(), table());
  std::string menu;
  // The screen wanted is the one that follows the last sight of the configuration menu, which is
  // the main menu after its rebuild.
  for (size_t i = 0; i < terminal.reads.size(); ++i) {
    if (terminal.reads[i].text.find("Deskjet-compatible") != std::string::npos)
      menu = terminal.reads[i + 1].text;
  }
  ASSERT_FALSE(menu.empty()) << terminal.Text();
  EXPECT_LT(RowOf(menu, "Configuratie wijzigen"), RowOf(menu, "Diversen           -> submenu"));
  EXPECT_LT(RowOf(menu, "Diversen"), RowOf(menu, "Onbekend           -> submenu")) << menu;
  for (const char* gone : {"Financi\x89n", "Personeel"})
    EXPECT_EQ(menu.find(gone), std::string::npos) << gone << "\n" << menu;

  // The first item enters Diversen; Down from there passes over the missing folder to the search
  // of every folder, and the next one round to the information.
  int entered = 0;
  for (size_t i = 0; i < terminal.reads.size(); ++i) {
    if (terminal.reads[i].text.find("Submenu") == std::string::npos) continue;
    ++entered;
    // Each read also records the current directory at that moment, which shows that the folder
    // entered is the one the row names.
    EXPECT_EQ(terminal.reads[i].dir, session().startDir.Bytes() + "/Diversen");
    EXPECT_EQ(RowOf(terminal.reads[i].text, "Diversen"), 0);
  }
  EXPECT_EQ(entered, 1);
  EXPECT_TRUE(terminal.Shows("VINDBAK.EXE is een programma"));
  EXPECT_FALSE(terminal.Shows("Bestaat subdirectory"));
  // With no key left over, each step of the road above was taken by a screen that waited for it.
  EXPECT_EQ(terminal.PendingKeys(), 0u);
}

// Z searches every configured folder that exists; the list names each note with its folder.
TEST_F(MainMenuTest, HotKeyZSearchesTheTextsOfEveryFolder) {
  dir.Write("Alpha/A.VBK", "de motor\r\n");
  dir.Write("Beta/B.VBK", "twee motoren\r\n");
  dir.Write("Gamma.VBK", "motor, maar geen map\r\n");
  Names({"Alpha", "Onbekend", "Beta"});
  terminal.keysOnlyAtReads = true;
  Keys({Ch('z'), Ch('m'), Ch('o'), Ch('t'), key::kEnter, key::kEscape, key::kEscape});
  EXPECT_EQ(MainMenu(kit, config(), session(), table()), key::kEscape);
  const std::string list = terminal.ReadScreenWith(" 2 treffers in 2 teksten ");
  EXPECT_NE(list.find("Alpha/A.vbk     1  de motor"), std::string::npos) << terminal.Text();
  EXPECT_NE(list.find("Beta/B.vbk      1  twee motoren"), std::string::npos) << list;
  EXPECT_FALSE(terminal.Shows("Bestaat subdirectory"));
}

// The count is taken once the names are set, so a row or separator string that MainMenu failed to
// free would show up as a difference.
TEST_F(MainMenuTest, MenuStringsAreGivenBackWhenItEnds) {
  Names({"Alpha", "Beta"});
  long live = heap::LiveAllocations();
  Keys({key::kEscape});
  MainMenu(kit, config(), session(), table());
  EXPECT_EQ(heap::LiveAllocations(), live);
}

}  // namespace
