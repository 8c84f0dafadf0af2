// The search in the texts of a folder and of every folder: the form, the list of the lines found,
// the viewer at a line and back, and Escape while it searches.
#include "access/text_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "access/access_fixture.h"
#include "platform/dos_files.h"
#include "search/search.h"
#include "support/as_nobody.h"

namespace access_test {
namespace {

class TextSearchTest : public AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    // The folder searched is the current directory, as in the folder's submenu.
    dir.Write("A.VBK", "Regel een\r\nde ~Wendlex~ motor\r\n;motor in een opmerking\r\n");
    dir.Write("B.VBK", "MOTOR\r\ntwee\r\nnog een motor\r\n");
    dir.Write("C.VBK", "niets\r\n");
    dir.Write("Beta/D.VBK", "de mot\xC3\xA9r\n");  // UTF-8, LF
  }
  void Run(const char* typed, std::vector<KeyCode> after, std::vector<SearchPlace> places) {
    terminal.reads.clear();
    // The keys typed ahead wait for the screens that read them: the search takes none.
    terminal.keysOnlyAtReads = true;
    for (const char* c = typed; *c; ++c) terminal.PushKey(static_cast<uint8_t>(*c));
    terminal.PushKey(key::kEnter);
    for (KeyCode k : after) terminal.PushKey(k);
    terminal.PushKey(key::kEscape);
    SearchTexts(kit, printerType, places, "Alpha");
  }
  std::string ListScreen(const std::string& title) { return terminal.ReadScreenWith(title); }
  static std::vector<SearchPlace> Here() { return {SearchPlace{dos::DiskPath(), ""}}; }
};

TEST_F(TextSearchTest, TheListHoldsEveryLineOfTheNotesThatHoldEveryWord) {
  struct Case {
    const char* typed;
    const char* title;
    std::vector<std::string> rows;  // the list's rows, in order, blanks at the end left out
  } cases[] = {
      {"motor",
       " 3 treffers in 2 teksten ",
       {"A.vbk     2  de Wendlex motor", "B.vbk     1  MOTOR", "B.vbk     3  nog een motor"}},
      {"motor een",
       " 4 treffers in 2 teksten ",
       {"A.vbk     1  Regel een", "A.vbk     2  de Wendlex motor", "B.vbk     1  MOTOR",
        "B.vbk     3  nog een motor"}},
      {"\"de wendlex motor\"", " 1 treffer in 1 tekst ", {"A.vbk     2  de Wendlex motor"}},
      {"twee", " 1 treffer in 1 tekst ", {"B.vbk     2  twee"}},
  };
  for (const Case& c : cases) {
    Run(c.typed, {}, Here());
    const std::string screen = ListScreen(c.title);
    ASSERT_FALSE(screen.empty()) << c.typed << "\n" << terminal.Text();
    size_t at = 0;
    for (const std::string& row : c.rows) {
      size_t found = screen.find(row, at);
      EXPECT_NE(found, std::string::npos) << c.typed << ": " << row << "\n" << screen;
      if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(screen.find("opmerking"), std::string::npos);
  }
  // The form said its rule.
  EXPECT_NE(terminal.ReadScreenWith(" Zoeken in de teksten ")
                .find("Hoofdletters en accenten "
                      "tellen niet mee."),
            std::string::npos);
}

TEST_F(TextSearchTest, EveryFolderListsItsNotesUnderItsName) {
  const std::vector<SearchPlace> both = {SearchPlace{dos::DiskPath(), "Alpha/"},
                                         SearchPlace{dos::Resolve("Beta"), "Beta/"}};
  Run("mot\x82r", {}, both);
  const std::string screen = ListScreen(" 1 treffer in 1 tekst ");
  EXPECT_NE(screen.find("Beta/D.vbk      1  de mot\x82r"), std::string::npos) << terminal.Text();
  Run("mot", {}, both);
  const std::string all = ListScreen(" 4 treffers in 3 teksten ");
  EXPECT_NE(all.find("Alpha/A.vbk     2  de Wendlex motor"), std::string::npos) << terminal.Text();
  EXPECT_NE(all.find("Beta/D.vbk      1  de mot\x82r"), std::string::npos);
  // The viewer names the note as the list does: the folder as it is spelled, the name capitalised.
  Run("mot\x82r", {key::kEnter}, both);
  bool named = false;
  for (const auto& r : terminal.reads)
    if (r.text.find("Beweeg scherm") != std::string::npos)
      named = r.text.find(" Beta/D.vbk ") != std::string::npos;
  EXPECT_TRUE(named) << terminal.Text();
}

// A folder held open from the search on: renamed, with another put under its name, while the list
// is up, the row still opens the note whose line it shows, named as the list names it.
TEST_F(TextSearchTest, ARowOpensTheNoteListedThoughItsFolderWasSwapped) {
  dos::Folder beta;
  ASSERT_TRUE(beta.Open(dos::Resolve("Beta")));
  bool swapped = false;
  terminal.onRead = [&](int) {
    if (swapped || !terminal.Shows(" 1 treffer in 1 tekst ")) return;
    std::filesystem::rename(dir.path() + "/Beta", dir.path() + "/Beta.oud");
    dir.Write("Beta/D.VBK", "een andere tekst\r\n");
    swapped = true;
  };
  Run("mot\x82r", {key::kEnter}, {SearchPlace{beta.Here(), "Beta/"}});
  ASSERT_TRUE(swapped) << terminal.Text();
  std::string viewer;
  for (const auto& r : terminal.reads)
    if (r.text.find("Beweeg scherm") != std::string::npos) viewer = r.text;
  EXPECT_NE(viewer.find(" Beta/D.vbk "), std::string::npos) << viewer;
  EXPECT_NE(viewer.find("de mot\x82r"), std::string::npos) << viewer;
  EXPECT_EQ(viewer.find("een andere tekst"), std::string::npos) << viewer;
}

TEST_F(TextSearchTest, EnterShowsTheLineWithTheSearchStandingAndEscapeComesBackToTheRow) {
  Run("motor", {key::kDown, key::kDown, key::kEnter, key::kF4, key::kEscape}, Here());
  // The viewer opened B.VBK at its third line, the match current; F4 went round to the first.
  std::vector<std::string> viewer;
  for (const auto& r : terminal.reads)
    if (r.text.find("Beweeg scherm") != std::string::npos) viewer.push_back(r.text);
  ASSERT_EQ(viewer.size(), 2u) << terminal.Text();
  EXPECT_NE(viewer[0].find(" B.vbk "), std::string::npos);
  EXPECT_NE(viewer[0].find(" 2/2 "), std::string::npos);
  EXPECT_NE(viewer[1].find(" 1/2 "), std::string::npos);
  // Back in the list on the row left: the last screen, the third row selected.
  const Screen& back = terminal.reads.back().screen;
  int x, y;
  ASSERT_TRUE(Find(back, "nog een motor", x, y)) << terminal.Text();
  EXPECT_EQ(back.At(x, y).attr, kit.settings.pickSelectColour);
  // Typing jumps as in the keyword list.
  Run("motor", {'b', '.'}, Here());
  const Screen& typed = terminal.reads.back().screen;
  ASSERT_TRUE(Find(typed, "B.vbk     1  MOTOR", x, y));
  EXPECT_EQ(typed.At(x + 10, y).attr, kit.settings.pickSelectColour);  // past the typed "b."
}

TEST_F(TextSearchTest, RowsKeepABlankBetweenTheirTextAndTheFrame) {
  // A short line and one longer than the row: neither reaches the frame on either side.
  dir.Write("E.VBK",
            "zebra kort\r\n" + std::string(60, 'x') + " zebra " + std::string(40, 'y') + "\r\n");
  Run("zebra", {}, Here());
  const std::string title = " 2 treffers in 1 tekst ";
  ASSERT_FALSE(ListScreen(title).empty()) << terminal.Text();
  const Screen* list = nullptr;
  for (const auto& r : terminal.reads)
    if (r.text.find(title) != std::string::npos) list = &r.screen;
  ASSERT_NE(list, nullptr);
  for (const char* row : {"E.vbk     1  zebra kort", " zebra yyy"}) {
    int x, y;
    ASSERT_TRUE(Find(*list, row, x, y)) << row << "\n" << terminal.Text();
    int left = x, right = x;
    while (left > 0 && list->At(left, y).ch != 0xB3) --left;
    while (right < list->Columns() - 1 && list->At(right, y).ch != 0xB3) ++right;
    ASSERT_EQ(list->At(left, y).ch, 0xB3) << row;
    ASSERT_EQ(list->At(right, y).ch, 0xB3) << row;
    EXPECT_EQ(list->At(left + 1, y).ch, ' ') << row;
    EXPECT_NE(list->At(left + 2, y).ch, ' ') << row;
    EXPECT_EQ(list->At(right - 1, y).ch, ' ') << row;
  }
  // The long row still shows its match and runs on to the blank before the frame.
  int x, y;
  ASSERT_TRUE(Find(*list, " zebra yyy", x, y));
  EXPECT_EQ(list->At(list->Columns() - 4, y).ch, 'y') << terminal.Text();
}

TEST_F(TextSearchTest, ANameTooLongForItsColumnKeepsItsEnd) {
  dir.Write("Verslag van de vergadering van het bestuur 2024-03-12.VBK", "de zebra\r\n");
  Run("zebra", {}, Here());
  const std::string screen = ListScreen(" 1 treffer in 1 tekst ");
  EXPECT_NE(screen.find(" Verslag van..4-03-12.vbk     1  de zebra"), std::string::npos)
      << terminal.Text();
}

TEST_F(TextSearchTest, NothingFoundIsSaidAndNothingIsWritten) {
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
      names.push_back(e.path().string());
    return names;
  };
  const std::vector<std::string> before = entries();
  Run("xyzzy", {key::kNone}, Here());  // the message closes by itself
  EXPECT_TRUE(terminal.Shows("Niet gevonden: xyzzy"));
  EXPECT_EQ(terminal.ReadScreenWith(" treffer"), "");
  Run("motor", {}, Here());
  EXPECT_EQ(entries(), before);
}

// What the search could not look at is said before what it found: a folder that cannot be listed
// and the notes that cannot be read (a colleague's private ones), whether or not anything is found.
TEST_F(TextSearchTest, WhatCannotBeReadIsSaidBeforeTheList) {
  if (geteuid() != 0) GTEST_SKIP() << "modes only bind a user other than the files' owner";
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  dir.Write("Dicht/F.VBK", "een motor\r\n");
  ASSERT_EQ(chmod((dir.path() + "/Dicht").c_str(), 0711), 0);
  const std::vector<SearchPlace> places = {SearchPlace{dos::DiskPath(), "Alpha/"},
                                           SearchPlace{dos::Resolve("Dicht"), "Dicht/"}};
  struct Case {
    std::vector<const char*> privateNotes;
    const char* typed;
    std::vector<const char*> said;  // the messages, in order
    const char* list;               // the list's title, or none: nothing found
  } cases[] = {
      {{"E.VBK"},
       "motor",
       {"Map Dicht is niet te lezen!", "Bestand Alpha/E.VBK is niet te openen!"},
       " 3 treffers in 2 teksten "},
      {{"E.VBK", "G.VBK", "H.VBK"},
       "xyzzy",
       {"Map Dicht is niet te lezen!", "Bestand Alpha/E.VBK is niet te openen!",
        "Nog 2 andere bestanden zijn niet te openen!", "Niet gevonden: xyzzy"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    for (const char* name : c.privateNotes) {
      dir.Write(name, "nog een motor\r\n");
      ASSERT_EQ(chmod((dir.path() + "/" + name).c_str(), 0600), 0);
    }
    EXPECT_TRUE(AsNobody([&] {
      Run(c.typed, std::vector<KeyCode>(c.said.size(), key::kNone), places);
      bool ok = true;
      size_t after = 0;  // each message is read after the one before
      for (const char* message : c.said) {
        size_t at = after;
        while (at < terminal.reads.size() &&
               terminal.reads[at].text.find(message) == std::string::npos)
          ++at;
        if (at == terminal.reads.size()) {
          std::fprintf(stderr, "not said in turn: %s\n", message);
          ok = false;
        }
        after = at + 1;
      }
      if (c.list && terminal.ReadScreenWith(c.list).empty()) {
        std::fprintf(stderr, "no list %s\n", c.list);
        ok = false;
      }
      if (!ok) std::fprintf(stderr, "%s\n", terminal.Text().c_str());
      return ok;
    }));
  }
}

// A clock that moves on at every look, as a real search takes time.
struct MovingClock : FakeClock {
  int64_t Millis() override {
    Advance(30);
    return FakeClock::Millis();
  }
};

TEST(TextSearchEscape, EscapeWhileItSearchesShowsWhatWasFoundSoFar) {
  TempDir dir;
  for (int i = 0; i < 40; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "N%02d.VBK", i);
    dir.Write(name, "motor\r\n");
  }
  MovingClock clock;
  RecordingTerminal terminal(clock);
  Kit kit(terminal, clock);
  VideoStart(kit);
  for (const char* c = "motor"; *c; ++c) terminal.PushKey(static_cast<uint8_t>(*c));
  terminal.PushKey(key::kEnter);
  // The first time the window shows how far it is, the user presses Escape.
  bool pressed = false;
  terminal.onPresent = [&] {
    if (!pressed && terminal.Shown().Rows() > 0 &&
        RowText(terminal.Shown(), 12).find("\xDB") != std::string::npos) {
      pressed = true;
      terminal.PushKey(key::kEscape);
      terminal.PushKey(key::kEscape);  // and leaves the list
    }
  };
  SearchTexts(kit, 1, {SearchPlace{dos::DiskPath(), ""}}, nullptr);
  ASSERT_TRUE(pressed) << terminal.Text();
  EXPECT_TRUE(terminal.Shows("Zoeken naar: motor"));
  EXPECT_TRUE(terminal.Shows(" van 40 teksten "));
  const std::string list = terminal.ReadScreenWith(" treffer");
  ASSERT_FALSE(list.empty()) << terminal.Text();
  EXPECT_EQ(list.find(" 40 treffers"), std::string::npos);
  EXPECT_NE(list.find("N00.vbk"), std::string::npos);
}

}  // namespace
}  // namespace access_test
