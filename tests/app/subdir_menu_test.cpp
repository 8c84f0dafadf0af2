// The subdirectory submenu: which directory a name enters, its screen, and the way back.
#include "app/subdir_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/config.h"
#include "app_fixture.h"
#include "support/as_nobody.h"
#include "platform/heap.h"
#include "ui/program_messages.h"

namespace {

struct SubdirMenuTest : AppTest, ::testing::Test {
  SubdirMenuTest() { Start(); }
};

TEST_F(SubdirMenuTest, NameEntersItsDirectoryAndEscapeGoesHome) {
  struct Case {
    const char* name;     // as configured, CP437
    const char* onDisk;   // the directory made, UTF-8
    const char* entered;  // the current directory's tail inside the submenu, as on disk
    const char* title;    // the top row's text
  } cases[] = {
      {"Personeel", "Personeel", "/Personeel", "Personeel"},
      {"personeel", "Personeel", "/Personeel", "personeel"},
      // Stored decomposed (e and a combining diaeresis), as some systems write every accent.
      {"Financi\x89n", "Financie\xCC\x88n", "/Financie\xCC\x88n", "Financi\x89n"},
      {"Financi\x89n",
       "Financi\xC3\xAB"
       "n",
       "/Financi\xC3\xABn", "Financi\x89n"},
      {"Documentatie", "Document", "/Document", "Documentatie"},
      {"Gemeentelijke archieven", "Gemeente", "/Gemeente", "Gemeentelijke archi"},
      {"werk/oud", "werk/oud", "/werk/oud", "werk/oud"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(std::string(c.onDisk) + "/NOTITIE.VBK", "Een notitie\r\n");
    config().subdirNames[0].Assign(c.name);
    config().subdirCount = 1;
    terminal.reads.clear();
    Keys({key::kEscape});
    SubdirMenu(kit, config(), session(), table(), 0);

    ASSERT_FALSE(terminal.reads.empty());
    EXPECT_EQ(terminal.reads.back().dir, session().startDir.Bytes() + c.entered);
    std::string shown = terminal.reads.back().text;
    EXPECT_NE(shown.find("Submenu"), std::string::npos) << shown;
    std::string top = shown.substr(0, shown.find('\n'));
    std::string title = c.title;
    size_t at = top.find(title);
    ASSERT_NE(at, std::string::npos) << top;
    EXPECT_EQ(top.find_first_not_of(' ', at + title.size()), std::string::npos)
        << "the title stands alone on the top row";
    int centre = (80 - static_cast<int>(title.size())) / 2;
    EXPECT_LE(std::abs(static_cast<int>(at) - centre), 1) << "centred";

    EXPECT_EQ(dos::CurrentDir(), session().startDir);
    EXPECT_STREQ(session().currentSubdir, "");
  }
}

TEST_F(SubdirMenuTest, MissingDirectoryIsReportedByItsCutName) {
  dir.Write("Ontbreekt.txt", "a file is no directory");
  Names({"Ontbreekt"});
  Keys({key::kNone});
  SubdirMenu(kit, config(), session(), table(), 0);
  EXPECT_TRUE(terminal.Shows("Bestaat subdirectory Ontbreek wel?"));
  EXPECT_FALSE(terminal.Shows("Submenu"));
  EXPECT_EQ(dos::CurrentDir(), session().startDir);
  EXPECT_STREQ(session().currentSubdir, "");
}

// A folder the user may not both search and list is not entered: listed without read permission
// it would show no notes, and an empty index would be written over the one it has.
TEST_F(SubdirMenuTest, AFolderThatCannotBeListedIsNotEntered) {
  if (geteuid() != 0) GTEST_SKIP() << "the folder's modes only bind a user other than its owner";
  const std::string index = ";VINDBAK index 2\r\n1\r\n1\r\nNOTITIE.VBK\r\nWendlex\r\n";
  struct Case {
    mode_t mode;
    bool entered;
  } cases[] = {{0755, true}, {0711, false}, {0744, false}};
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    dir.Write("Alpha/NOTITIE.VBK", "Over ~Wendlex~\r\n");
    dir.Write("Alpha/VINDBAK.DAT", index);
    ASSERT_EQ(chmod((dir.path() + "/Alpha").c_str(), c.mode), 0);
    Names({"Alpha"});
    terminal.reads.clear();
    Keys({key::kEscape});
    const bool entered = c.entered;
    EXPECT_TRUE(AsNobody([&] {
      SubdirMenu(kit, config(), session(), table(), 0);
      return terminal.Shows("Submenu") == entered &&
             terminal.Shows("Bestaat subdirectory Alpha wel?") == !entered;
    }));
    ASSERT_EQ(chmod((dir.path() + "/Alpha").c_str(), 0755), 0);
    if (!c.entered) {
      EXPECT_EQ(dir.Read("Alpha/VINDBAK.DAT"), index) << "the index is left as it was";
    }
  }
}

TEST_F(SubdirMenuTest, LeavingEmptiesTheTables) {
  dir.Write("Alpha/NOTITIE.VBK", "Over ~Wendlex~\r\n");
  Names({"Alpha"});
  Keys({key::kEscape});
  long live = heap::LiveAllocations();
  // Whatever the index holds while the submenu runs, nothing of it survives the way back.
  table().table[0].keyword.Assign("oud");
  table().table[0].fileName.Assign("OUD.VBK");
  table().listLines[0].Assign(" OUD.VBK      ; oud ");
  table().keywordCount = 1;
  table().fileCount = 1;
  SubdirMenu(kit, config(), session(), table(), 0);
  EXPECT_EQ(table().keywordCount, 0);
  EXPECT_EQ(table().fileCount, 0);
  EXPECT_TRUE(table().table[0].keyword.Empty());
  EXPECT_TRUE(table().listLines[0].Empty());
  EXPECT_EQ(heap::LiveAllocations(), live);
}

TEST_F(SubdirMenuTest, MenuShowsItsItemsAndHotKeys) {
  dir.Write("Alpha/NOTITIE.VBK", "Een notitie\r\n");
  Names({"Alpha"});
  Keys({key::kEscape});
  SubdirMenu(kit, config(), session(), table(), 0);
  std::string shown = terminal.ReadScreenWith("Submenu");
  ASSERT_FALSE(shown.empty());
  int rows[4] = {
      RowOf(shown, "Bijwerken van VINDBAK.DAT"), RowOf(shown, "Tekst zoeken via bestanden"),
      RowOf(shown, "Via zoekwoorden de tekst zoeken"), RowOf(shown, "Zoeken in de teksten")};
  EXPECT_GT(rows[0], 0) << shown;
  EXPECT_EQ(rows[1], rows[0] + 2) << shown;
  EXPECT_EQ(rows[2], rows[1] + 2) << shown;
  EXPECT_EQ(rows[3], rows[2] + 2) << shown;
  EXPECT_EQ(AttrOf(terminal.reads.back().screen, "Bijwerken"), kit.settings.menuSelectColour);
  EXPECT_NE(shown.find("Escape"), std::string::npos) << "the status line";
}

// Z searches the folder's texts; the list names the notes without the folder, and Escape from it
// comes back to the submenu.
TEST_F(SubdirMenuTest, HotKeyZSearchesTheTextsOfTheFolder) {
  dir.Write("Alpha/NOTITIE.VBK", "Een notitie\r\nover de motor\r\n");
  Names({"Alpha"});
  terminal.keysOnlyAtReads = true;
  Keys({Ch('z'), Ch('m'), Ch('o'), Ch('t'), key::kEnter, key::kEscape, key::kEscape});
  SubdirMenu(kit, config(), session(), table(), 0);
  const std::string list = terminal.ReadScreenWith(" 1 treffer in 1 tekst ");
  EXPECT_NE(list.find("Notitie.vbk     2  over de motor"), std::string::npos) << terminal.Text();
  EXPECT_NE(terminal.reads.back().text.find("Submenu"), std::string::npos);
}

TEST(SubdirEntryName, WholeNameFirstThenTheFirstEightCharacters) {
  TempDir dir;
  dir.Write("Personeelszaken/A.VBK", "x");
  dir.Write("Document/A.VBK", "x");
  struct Case {
    const char* name;
    const char* entry;
    bool found;
  } cases[] = {
      {"Personeelszaken", "Personeelszaken", true},
      {"Documentatie", "Document", true},
      {"Onbekend9", "Onbekend", false},
  };
  for (const Case& c : cases) {
    dos::DiskPath out;
    EXPECT_EQ(SubdirEntryName(c.name, out), c.found) << c.name;
    EXPECT_EQ(out, c.entry);
  }
}

}  // namespace

namespace {

struct SubdirRoadTest : AppTest, ::testing::Test {
  SubdirRoadTest() {
    Start();
    dir.Write("Alpha/AAP.VBK", "Over apen\r\nDe ~aap~ is slim.\r\n");
    dir.Write("Alpha/BEER.VBK", "Over beren\r\nDe ~beer~ slaapt.\r\n");
    dir.Write("Alpha/CAVIA.VBK", "Over cavia's\r\n");
    Names({"Alpha"});
  }
};

TEST_F(SubdirRoadTest, AfterTheIndexFormTheBarStandsOnTheFileList) {
  Keys({key::kEnter, key::kEscape, key::kEscape});
  SubdirMenu(kit, config(), session(), table(), 0);
  ASSERT_GE(terminal.reads.size(), 2u);
  const Screen& after = terminal.reads.back().screen;
  EXPECT_EQ(AttrOf(after, "Tekst zoeken via bestanden"), kit.settings.menuSelectColour)
      << terminal.reads.back().text;
  EXPECT_TRUE(terminal.Shows("VINDBAK.DAT")) << "the form was shown";
}

TEST_F(SubdirRoadTest, FileListComesBackOnTheFileChosenLast) {
  // File list: down to the second file and view it; back; keyword list; back; file list again.
  Keys({Ch('t'), key::kDown, key::kEnter, key::kEscape, key::kEscape, Ch('v'), key::kEscape,
        Ch('t'), key::kEscape, key::kEscape});
  SubdirMenu(kit, config(), session(), table(), 0);
  EXPECT_TRUE(terminal.Shows("slaapt.")) << "the viewer showed the second file";
  EXPECT_TRUE(terminal.Shows("2 zoekwoorden")) << "the keyword list was shown";
  // The last file list shown: its bar on the file viewed before.
  int lastList = -1;
  for (size_t i = 0; i < terminal.reads.size(); ++i)
    if (terminal.reads[i].text.find("vindbakbestanden") != std::string::npos)
      lastList = static_cast<int>(i);
  ASSERT_GE(lastList, 0);
  const Screen& list = terminal.reads[lastList].screen;
  EXPECT_EQ(AttrOf(list, "Beer.vbk"), kit.settings.pickSelectColour)
      << terminal.reads[lastList].text;
  EXPECT_EQ(dos::CurrentDir(), session().startDir);
}

// The folder renamed, or the link it was entered by pointed elsewhere, while its file list is up,
// with another folder of the same notes' names put under that name: the note chosen is still the
// one listed, viewed, edited and saved there, and the index is written there too.
TEST_F(SubdirRoadTest, AFolderMovedWhileItsListIsUpIsStillTheFolderEntered) {
  dir.Write("Beta/BEER.VBK", "Over beren\r\nDe ~beer~ slaapt.\r\n");
  dir.Write("Beta/CAVIA.VBK", "Over cavia's\r\n");
  ASSERT_EQ(symlink("Beta", (dir.path() + "/Link").c_str()), 0);
  struct Case {
    const char* name;   // as configured
    const char* holds;  // where the folder entered is afterwards
    std::function<void()> swap;
  } cases[] = {
      {"Alpha", "Alpha.oud",
       [&] {
         ASSERT_EQ(rename("Alpha", "Alpha.oud"), 0);
         dir.Write("Alpha/BEER.VBK", "Namaak\r\n");
       }},
      {"Link", "Beta",
       [&] {
         ASSERT_EQ(unlink("Link"), 0);
         ASSERT_EQ(symlink("Ander", "Link"), 0);
         dir.Write("Ander/BEER.VBK", "Namaak\r\n");
       }},
  };
  // The descriptors open before: the folder is closed again once its submenu is left.
  auto openDescriptors = [] {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  const size_t before = openDescriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Names({c.name});
    bool swapped = false;
    terminal.onRead = [&](int) {
      if (!swapped && terminal.reads.back().text.find("vindbakbestanden") != std::string::npos) {
        swapped = true;
        c.swap();
      }
    };
    terminal.frames.clear();
    // The list, the second note viewed, then edited from the list and saved.
    const KeyCode second = std::string(c.name) == "Link" ? key::kNone : key::kDown;
    Keys({Ch('t'), second, key::kEnter, key::kEscape, key::kF5, key::kEnter, Ch('x'), key::kF10,
          key::kEscape, key::kEscape});
    SubdirMenu(kit, config(), session(), table(), 0);
    terminal.onRead = nullptr;
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(terminal.Shows("slaapt.")) << terminal.Dump();
    EXPECT_FALSE(terminal.Shows("Namaak"));
    EXPECT_EQ(dir.Read(std::string(c.holds) + "/BEER.VBK"), "xOver beren\r\nDe ~beer~ slaapt.\r\n");
    EXPECT_TRUE(dir.Exists(std::string(c.holds) + "/VINDBAK.DAT"));
    EXPECT_EQ(dir.Read(std::string(c.name) + "/BEER.VBK"), "Namaak\r\n");
    EXPECT_FALSE(dir.Exists(std::string(c.name) + "/VINDBAK.DAT"));
    EXPECT_FALSE(table().folder.IsOpen()) << "left with the submenu";
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(terminal.PendingKeys(), 0u);
  }
}

// The start directory renamed while a submenu is up, and another made under its name: leaving
// the submenu comes back to the start directory itself, not to what now has its name.
TEST_F(SubdirRoadTest, TheStartDirectoryRenamedUnderTheSubmenuIsStillWhereItComesBack) {
  dir.Write("VINDBAK.CFG", "1\r\nAlpha\r\n");
  const std::string moved = dir.path() + ".oud";
  terminal.onRead = [&](int number) {
    if (number != 1) return;
    ASSERT_EQ(rename(dir.path().c_str(), moved.c_str()), 0);
    ASSERT_EQ(mkdir(dir.path().c_str(), 0700), 0);
  };
  Keys({key::kEscape});
  SubdirMenu(kit, config(), session(), table(), 0);
  terminal.onRead = nullptr;
  // The configuration and the folders are found where the program started, as they were.
  Configuration again;
  EXPECT_EQ(ReadConfigWithoutWriting(again), ConfigState::kRead);
  dos::DiskPath entry;
  EXPECT_TRUE(SubdirEntryName("Alpha", entry));
  struct stat here {
  }, start{};
  ASSERT_EQ(stat(".", &here), 0);
  ASSERT_EQ(stat(moved.c_str(), &start), 0);
  EXPECT_EQ(here.st_ino, start.st_ino);
  // Put back, so that the temporary directory goes as it came.
  ASSERT_EQ(rmdir(dir.path().c_str()), 0);
  ASSERT_EQ(rename(moved.c_str(), dir.path().c_str()), 0);
}

// A note changed or removed outside while the folder is open (a colleague, a second terminal):
// the keyword list opens on the folder as it is, after the submenu and after the viewer alike.
TEST_F(SubdirRoadTest, TheKeywordListFollowsNotesChangedOutside) {
  struct Case {
    const char* what;
    KeyCode first, second;  // the keys in the first list: Escape, or Enter to view and come back
  } cases[] = {{"opened again from the submenu", key::kEscape, key::kEscape},
               {"back from the viewer", key::kEnter, key::kEscape}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("Alpha/AAP.VBK", "Over apen\r\nDe ~aap~ is slim.\r\n");
    dir.Write("Alpha/BEER.VBK", "Over beren\r\nDe ~beer~ slaapt.\r\n");
    terminal.reads.clear();
    // The list, then (from the submenu or the viewer) the list again; the change is made while
    // the first list waits for its key.
    if (c.first == key::kEscape)
      Keys({Ch('v'), key::kEscape, Ch('v'), key::kEscape, key::kEscape});
    else
      Keys({Ch('v'), key::kEnter, key::kEscape, key::kEscape, key::kEscape});
    terminal.onRead = [this](int n) {
      if (n != 2) return;
      dir.Write("Alpha/AAP.VBK", "Over apen\r\n\r\nDe ~gorilla~ is slimmer.\r\n");
      std::remove((dir.path() + "/Alpha/BEER.VBK").c_str());
    };
    SubdirMenu(kit, config(), session(), table(), 0);
    terminal.onRead = nullptr;
    std::vector<std::string> lists;
    for (const auto& read : terminal.reads)
      if (read.text.find(" zoekwoorden ") != std::string::npos &&
          read.text.find("Submenu") == std::string::npos)
        lists.push_back(read.text);
    ASSERT_EQ(lists.size(), 2u) << terminal.Dump();
    EXPECT_NE(lists[0].find(" Beer.vbk     ; beer "), std::string::npos) << lists[0];
    EXPECT_NE(lists[1].find(" 1 zoekwoorden "), std::string::npos) << lists[1];
    EXPECT_NE(lists[1].find(" Aap.vbk      ; gorilla "), std::string::npos) << lists[1];
    EXPECT_EQ(lists[1].find("Beer.vbk"), std::string::npos) << lists[1];
    EXPECT_FALSE(terminal.Shows("niet te openen"));
  }
}

}  // namespace
