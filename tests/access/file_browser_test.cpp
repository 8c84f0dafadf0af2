// The file list against the headless screen: descriptions, sorting, the remembered name, the path
// handed back, and the document reader.
#include "access/file_browser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "access/access_fixture.h"
#include "index/index_file.h"
#include "platform/dos_files.h"
#include "platform/heap.h"

namespace access_test {
namespace {

// A string of every byte of a literal, NULs included.
template <size_t N>
std::string B(const char (&s)[N]) {
  return std::string(s, N - 1);
}

// A word-processor document: a header whose bytes 4..7 point at the text, function codes around
// the first word in bold.
std::string Document() {
  std::string d =
      B("\xFF"
        "WPC"
        "\0\0\0\0"
        "\x01\x0A\x00\x00"
        "Kop\x0A"
        "tekst\x0D\x00\x00");
  d[4] = static_cast<char>(d.size());  // the text starts here
  d +=
      B("\xD0\x05\x04\x00"
        "wxyz");  // a code with its own length
  d += "\x85";    // a single-byte code
  d +=
      B("\xC3\x0C\xC3"
        "Vet"
        "\xC4\x0C\xC4"
        "\x0A");  // bold on, the word, bold off, the end
  d += "Rest van de tekst\x0A";
  return d;
}

class FileBrowserTest : public AccessTest {
 protected:
  char path[kPathBufferSize] = {};
  dos::DiskPath note;
  KeyCode Browse(std::initializer_list<KeyCode> keys, const char* remembered = nullptr) {
    if (remembered) std::snprintf(path, sizeof path, "%s", remembered);
    Keys(keys);
    return BrowseFiles(kit, dos::Folder(), -1, -1, 15, " 5 vindbakbestanden ", "*.vbk", path);
  }
  // The current directory as the list hands it back: as it stands on disk, with its '/'.
  static std::string Dir() { return std::filesystem::current_path().string() + "/"; }
  // The row text of the shown list from the line that begins "  name" on, or "".
  std::string ListLine(const std::string& name, size_t length) const {
    int x, y;
    if (!Find(Shown(), "  " + name + " ", x, y)) return "";
    return RowText(Shown(), y).substr(x, length);
  }
  // A DOS name's line as the list shows it with this description.
  static std::string DescribedLine(const std::string& listed, const std::string& description) {
    char name[14];
    std::snprintf(name, sizeof name, "%-13s", listed.c_str());
    return "  " + std::string(name) + " " + "  " + description + "  ";
  }
};

TEST_F(FileBrowserTest, ListsInByteOrderOfTheCapitalisedNames) {
  dir.Write("ABC.VBK", "drie\r\n");
  dir.Write("ab1.vbk", "twee\r\n");
  dir.Write("Ab.VBK", "een\r\n");
  struct Case {
    std::initializer_list<KeyCode> keys;
    const char* chosen;
  } cases[] = {{{key::kEnter}, "Ab.VBK"},
               {{key::kDown, key::kEnter}, "ab1.vbk"},
               {{key::kDown, key::kDown, key::kEnter}, "ABC.VBK"}};
  for (const Case& c : cases) {
    path[0] = 0;
    EXPECT_EQ(Browse(c.keys), key::kEnter);
    EXPECT_EQ(std::string(path), Dir() + c.chosen);
  }
  int x, y0, y1, y2;
  ASSERT_TRUE(Find(Shown(), "  Ab.vbk  ", x, y0)) << terminal.Dump();
  ASSERT_TRUE(Find(Shown(), "  Ab1.vbk ", x, y1));
  ASSERT_TRUE(Find(Shown(), "  Abc.vbk ", x, y2));
  EXPECT_EQ(y1, y0 + 1);
  EXPECT_EQ(y2, y0 + 2);
}

TEST_F(FileBrowserTest, DescriptionsAreTheCleanedFirstLine) {
  struct Case {
    const char* name;  // on disk
    std::string bytes;
    const char* listed;  // the name in the list
    std::string description;
  } cases[] = {
      {"TAB.VBK", "\tTwee woorden  \r\nverder\r\n", "Tab.vbk", "Twee woorden"},
      {"acc.vbk",
       "Financi\x89n \x01"
       "en\x1B zo\r\n",
       "Acc.vbk", "Financi\x89n en zo"},
      {"nul.vbk", B("ab\0cd\r\n"), "Nul.vbk", "abcd"},
      {"semi.vbk", "; commentaar\r\n", "Semi.vbk", "; commentaar"},
      {"leeg.vbk", "", "Leeg.vbk", ""},
      {"wit.vbk", "\r\nTweede regel\r\n", "Wit.vbk", ""},
      {"wp.vbk", Document(), "Wp.vbk", "Vet"},
      {"wpweg.vbk",
       B("\xFF"
         "WPC\x40\x00\x00\x00"
         "abcdefgh"),
       "Wpweg.vbk", ""},
      {"wpkort.vbk",
       "\xFF"
       "WPC\x10",
       "Wpkort.vbk", ""},
      {"wplang.vbk",
       B("\xFF"
         "WPC\x0A\x00\x00\x00"
         "xy"
         "ok\xD0\x01\xFF\xFF"
         "abc"),
       "Wplang.vbk", "ok"},
  };
  for (const Case& c : cases) dir.Write(c.name, c.bytes);
  ASSERT_EQ(Browse({key::kEscape}), key::kEscape);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    std::string want = DescribedLine(c.listed, c.description);
    EXPECT_EQ(ListLine(c.listed, want.size()), want) << terminal.Dump();
  }
}

// A first line shows as the whole note's form says: a CR alone in it is a line end, a character
// or nothing, as the note's other lines end and as its encoding is.
TEST_F(FileBrowserTest, AFirstLineShowsAsItsWholeNoteIsRead) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string description;
  } cases[] = {
      {"dos.vbk", "ab\rcd\r\nx\r\ny\r\n", "abcd"},
      {"lf.vbk", "ab\rcd\nx\ny\n", "ab"},
      {"cr.vbk", "ab\rcd\rx\r", "ab"},
      {"eindcr.vbk", "abc\r", "abc"},
      {"utf8.vbk", "ab\rcd\r\n\xC3\xA9\r\n\xC3\xA9\r\n",
       "ab\xFE"
       "cd"},
      {"utf8lf.vbk", "Recept\ncr\xC3\xA8me\n", "Recept"},
  };
  for (const Case& c : cases) dir.Write(c.name, c.bytes);
  path[0] = 0;
  Keys({key::kEscape});
  ASSERT_EQ(BrowseFiles(kit, dos::Folder(), -1, -1, 15, " 6 vindbakbestanden ", "*.vbk", path),
            key::kEscape);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string listed = c.name;
    listed[0] = static_cast<char>(listed[0] - 'a' + 'A');
    std::string want = DescribedLine(listed, c.description);
    EXPECT_EQ(ListLine(listed, want.size()), want) << terminal.Dump();
  }
}

TEST_F(FileBrowserTest, LongFirstLineIsCutAndSetsTheWidth) {
  std::string seventy;
  for (int i = 0; i < 7; ++i) seventy += "0123456789";
  dir.Write("lang.vbk", seventy + "\r\n");
  ASSERT_EQ(Browse({key::kEscape}), key::kEscape);
  int x, y;
  ASSERT_TRUE(Find(Shown(), "  Lang.vbk ", x, y)) << terminal.Dump();
  std::string want = "  Lang.vbk        " + seventy.substr(0, 53) + "  ";
  ASSERT_EQ(want.size(), 73u);
  EXPECT_EQ(RowText(Shown(), y).substr(x, 73), want);
  // 73 columns between the frame's two sides.
  EXPECT_EQ(Shown().At(x + 73, y).ch, Shown().At(x - 1, y).ch);
  EXPECT_NE(Shown().At(x - 1, y).ch, ' ');
}

// The list is drawn again after every note viewed or edited: a note's description is read once
// for each version of it on disk, and read again after any change, however small.
TEST_F(FileBrowserTest, ADescriptionIsReadAgainOnlyAfterItsNoteChanged) {
  std::string seventy;
  for (int i = 0; i < 7; ++i) seventy += "0123456789";
  dir.Write("inplaats.vbk", "een\r\n");
  dir.Write("vervangen.vbk", "twee\r\n");
  dir.Write("lang.vbk", seventy + "\r\n");
  // Times within the file system's time step are not trusted: the notes must be older.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  auto list = [&](int x) {
    path[0] = 0;
    Keys({key::kEscape});
    return BrowseFiles(kit, dos::Folder(), x, -1, 15, " 4 vindbakbestanden ", "*.vbk", path);
  };
  auto at = [&](const char* name) { return dir.path() + "/" + name; };
  ASSERT_EQ(list(-1), key::kEscape);
  EXPECT_EQ(ListLine("Lang.vbk", 73), "  Lang.vbk        " + seventy.substr(0, 53) + "  ");

  // Drawn again with every note as it was: nothing is read (the read that would come next fails),
  // and a kept description is cut to the narrower column of this list (80 - 10 - 28).
  dos::FailNthRead(1, EIO);
  ASSERT_EQ(list(10), key::kEscape);
  dos::FailNthRead(0, 0);
  EXPECT_EQ(ListLine("Inplaats.vbk", 21), "  Inplaats.vbk    een") << terminal.Dump();
  EXPECT_EQ(ListLine("Vervangen.vbk", 22), "  Vervangen.vbk   twee");
  EXPECT_EQ(ListLine("Lang.vbk", 62), "  Lang.vbk        " + seventy.substr(0, 42) + "  ");

  // A note just written may change again within the same time step: it is read every time.
  dir.Write("vers.vbk", "nu!\r\n");
  ASSERT_EQ(list(-1), key::kEscape);
  EXPECT_EQ(ListLine("Vers.vbk", 21), "  Vers.vbk        nu!");
  dos::FailNthRead(1, EIO);
  ASSERT_EQ(list(-1), key::kEscape);
  dos::FailNthRead(0, 0);
  EXPECT_EQ(ListLine("Vers.vbk", 21), "  Vers.vbk           ") << terminal.Dump();
  EXPECT_EQ(ListLine("Inplaats.vbk", 21), "  Inplaats.vbk    een");

  // Changed in place with its size and modification time as they were (only its status-change
  // time tells), and replaced by another file of the same size and times.
  struct stat st;
  ASSERT_EQ(stat(at("inplaats.vbk").c_str(), &st), 0);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  dir.Write("inplaats.vbk", "nee\r\n");
  ASSERT_EQ(utimensat(AT_FDCWD, at("inplaats.vbk").c_str(), times, 0), 0);
  ASSERT_EQ(stat(at("vervangen.vbk").c_str(), &st), 0);
  dir.Write("nieuw.tmp", "drie\r\n");
  const timespec old[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, at("nieuw.tmp").c_str(), old, 0), 0);
  ASSERT_EQ(rename(at("nieuw.tmp").c_str(), at("vervangen.vbk").c_str()), 0);
  ASSERT_EQ(list(-1), key::kEscape);
  EXPECT_EQ(ListLine("Inplaats.vbk", 21), "  Inplaats.vbk    nee") << terminal.Dump();
  EXPECT_EQ(ListLine("Vervangen.vbk", 22), "  Vervangen.vbk   drie") << terminal.Dump();
}

TEST_F(FileBrowserTest, RememberedNameHighlightsAFile) {
  dir.Write("aap.vbk", "a\r\n");
  dir.Write("nota.vbk", "b\r\n");
  dir.Write("NOTITIE.VBK", "c\r\n");
  dir.Write("zee.vbk", "d\r\n");
  dir.Write("een heel lange naam met blanco's.vbk", "e\r\n");
  const std::string longName = "een heel lange naam met blanco's.vbk";
  struct Case {
    std::string remembered;
    std::string chosen;  // as on disk
  } cases[] = {
      {"NOTITIE.VBK", "NOTITIE.VBK"},
      {"/ergens/anders/NOTITIE.VBK", "NOTITIE.VBK"},
      {"/ergens/NOT", "nota.vbk"},
      {"not", "nota.vbk"},
      {"zee", "zee.vbk"},
      {"NOTITIE.VBKXY", "aap.vbk"},  // 13 characters: no DOS name begins with it
      {"", "aap.vbk"},
      {"/ergens/", "aap.vbk"},
      {"EEN HEEL LANGE NAAM MET BLANCO'S.VBK", longName},
      {longName + "x", "aap.vbk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    EXPECT_EQ(Browse({key::kEnter}, c.remembered.c_str()), key::kEnter);
    EXPECT_EQ(std::string(path), Dir() + c.chosen);
  }
  // On the screen too, and scrolled into view.
  Browse({key::kEscape}, "NOTITIE.VBK");
  int x, y;
  ASSERT_TRUE(Find(Shown(), "  Notitie.vbk", x, y)) << terminal.Dump();
  EXPECT_EQ(Shown().At(x, y).attr, kit.settings.pickSelectColour);
  ASSERT_TRUE(Find(Shown(), "  Aap.vbk", x, y));
  EXPECT_NE(Shown().At(x, y).attr, kit.settings.pickSelectColour);
}

TEST_F(FileBrowserTest, EscapeLeavesOnlyTheRememberedName) {
  dir.Write("notitie.vbk", "a\r\n");
  std::string tooLong = "/ergens/" + std::string(256, 'N');
  struct Case {
    std::string in, out;
  } cases[] = {
      {"/ergens/anders/NOTITIE.VBK", "NOTITIE.VBK"},
      {"Notitie.vbk", "Notitie.vbk"},
      {"", ""},
      {"/ergens/", "/ergens/"},
      {tooLong, tooLong},  // longer than any name: not a name, the buffer stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Browse({key::kEscape}, c.in.c_str()), key::kEscape);
    EXPECT_EQ(std::string(path), c.out);
  }
}

TEST_F(FileBrowserTest, F5HandsBackAPathThatOpens) {
  dir.Write("Personeel/aap.vbk", "a\r\n");
  dir.Write("Personeel/NOTITIE.VBK", "b\r\n");
  ASSERT_EQ(chdir("Personeel"), 0);
  EXPECT_EQ(Browse({key::kDown, key::kF5}), key::kF5);
  EXPECT_EQ(std::string(path), Dir() + "NOTITIE.VBK");
  EXPECT_NE(std::string(path).find("/Personeel/NOTITIE.VBK"), std::string::npos);
  dos::File f;
  EXPECT_TRUE(f.Open(dos::Resolve(path), "rb"));
}

TEST_F(FileBrowserTest, NoNotesMeansZeroAndNothingShown) {
  ASSERT_EQ(mkdir((dir.path() + "/MAP.VBK").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((dir.path() + "/PIJP.VBK").c_str(), 0600), 0);
  dir.Write(".verborgen.vbk", "x\r\n");
  dir.Write("ander.txt", "x\r\n");
  EXPECT_EQ(Browse({key::kEnter}), 0);
  EXPECT_EQ(terminal.PendingKeys(), 1u);
  EXPECT_FALSE(terminal.Shows(" 5 vindbakbestanden "));
  // The loop of the submenu says so and ends.
  terminal.ReadKey(-1);
  Keys({key::kNone});
  BrowseTextFiles(kit, table(), subdir, printerType, path, note);
  EXPECT_TRUE(terminal.Shows("Geen VINDBAK-bestanden gevonden!")) << terminal.Dump();
  EXPECT_EQ(terminal.PendingKeys(), 0u);
}

TEST_F(FileBrowserTest, MemoryShortageGivesZeroAndReleasesEverything) {
  dir.Write("a.vbk", "een\r\n");
  dir.Write("b.vbk", "twee\r\n");
  dir.Write("c.vbk", "drie\r\n");
  Keys({key::kEnter});
  long live = heap::LiveAllocations();
  KeyCode result = 0;
  int failures = 0;
  for (long n = 1; n < 100 && result == 0; ++n) {
    path[0] = 0;
    heap::FailNth(n);
    result = BrowseFiles(kit, dos::Folder(), -1, -1, 15, " 3 vindbakbestanden ", "*.vbk", path);
    heap::FailNth(0);
    EXPECT_EQ(heap::LiveAllocations(), live) << n;
    if (result == 0) {
      ++failures;
      EXPECT_EQ(terminal.PendingKeys(), 1u) << n;  // nothing was shown
    }
  }
  EXPECT_EQ(result, key::kEnter);
  EXPECT_GE(failures, 7);  // the table, and a line and a name for each note
  EXPECT_EQ(std::string(path), Dir() + "a.vbk");
}

TEST_F(FileBrowserTest, EnterViewsTheFileAndTheListComesBackOnIt) {
  dir.Write("aap.vbk", "Eerste regel\r\n");
  dir.Write("een heel lange naam met blanco's.vbk", "Lange ~naam~\r\nTweede\r\n");
  dir.Write("zee.vbk", "Zee\r\n");
  table().fileCount = 3;
  Keys({key::kDown, key::kEnter, key::kEscape, key::kEscape});
  BrowseTextFiles(kit, table(), subdir, printerType, path, note);
  const Screen* viewer = terminal.FrameWith("Beweeg scherm");
  ASSERT_NE(viewer, nullptr) << terminal.Dump();
  EXPECT_NE(RowText(*viewer, 1).find(" Een heel lange naam met blanco's.vbk "), std::string::npos);
  EXPECT_EQ(RowText(*viewer, 3).substr(2, 12), "Lange  naam ");
  // Back in the list on the same file; the viewer's name is what is remembered now.
  const Screen& s = Shown();
  int x, y;
  // The name column widened for the long name, as far as it goes: its start and its end show.
  ASSERT_TRUE(Find(s, "  Een heel lange..t blanco's.vbk ", x, y)) << terminal.Dump();
  EXPECT_EQ(s.At(x, y).attr, kit.settings.pickSelectColour);
  EXPECT_NE(ScreenText(s).find(" 3 vindbakbestanden "), std::string::npos);
  EXPECT_EQ(RowText(s, 24).substr(1, 24), "Escape Stop  F5 Wijzigen");
  EXPECT_NE(RowText(s, 24).find("VINDBAK 1.0"), std::string::npos);
  EXPECT_EQ(std::string(path), "een heel lange naam met blanco's.vbk");
  EXPECT_EQ(terminal.PendingKeys(), 0u);
}

// NOTE.VBK and note.vbk are two notes: listed as they are named on disk (where capitals would
// show them alike), each chosen, remembered and viewed as itself.
TEST_F(FileBrowserTest, NotesDifferingOnlyInCaseAreListedAndChosenAsThemselves) {
  dir.Write("NOTE.VBK", "Grote letters\r\n");
  dir.Write("note.vbk", "kleine letters\r\n");
  dir.Write("EEN.VBK", "Een\r\n");
  struct Case {
    std::initializer_list<KeyCode> keys;
    const char* remembered;
    const char* chosen;
    const char* line;  // the list line, as far as its description
  } cases[] = {
      {{key::kEnter}, "", "EEN.VBK", "  Een.vbk         Een  "},
      {{key::kDown, key::kEnter}, "", "NOTE.VBK", "  NOTE.VBK        Grote letters  "},
      {{key::kDown, key::kDown, key::kEnter}, "", "note.vbk", "  note.vbk        kleine letters  "},
      // The very name first, though its twin sorts before it.
      {{key::kEnter}, "note.vbk", "note.vbk", "  note.vbk        kleine letters  "},
      {{key::kEnter}, "NOTE.VBK", "NOTE.VBK", "  NOTE.VBK        Grote letters  "},
      {{key::kEnter}, "Note.vbk", "NOTE.VBK", "  NOTE.VBK        Grote letters  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chosen) + " remembered " + c.remembered);
    EXPECT_EQ(Browse(c.keys, c.remembered), key::kEnter);
    EXPECT_EQ(std::string(path), Dir() + c.chosen);
    EXPECT_EQ(ListLine(std::string(c.line).substr(2, 8), std::strlen(c.line)), c.line);
    dos::File f;
    ASSERT_TRUE(f.Open(dos::Resolve(path), "rb"));
  }

  // Enter in the loop of the submenu views the note chosen, not its twin.
  for (int down = 1; down <= 2; ++down) {
    terminal.frames.clear();
    path[0] = 0;
    for (int i = 0; i < down; ++i) Keys({key::kDown});
    Keys({key::kEnter, key::kEscape, key::kEscape});
    BrowseTextFiles(kit, table(), subdir, printerType, path, note);
    const Screen* viewer = terminal.FrameWith("Beweeg scherm");
    ASSERT_NE(viewer, nullptr) << terminal.Dump();
    EXPECT_EQ(RowText(*viewer, 3).substr(2, 14), down == 1 ? "Grote letters " : "kleine letters");
    // Named as on disk where capitals would show the twins alike.
    EXPECT_NE(RowText(*viewer, 1).find(down == 1 ? " NOTE.VBK " : " note.vbk "), std::string::npos);
    EXPECT_EQ(std::string(path), down == 1 ? "NOTE.VBK" : "note.vbk");
  }
}

// Names longer than a DOS name widen the name column to the longest, up to its bound; the
// description gives up that room, so the list still fits the screen. A name longer still shows
// its start and its end, so that names alike at the start look apart, and sorts by its whole name.
TEST_F(FileBrowserTest, LongNamesWidenTheNameColumn) {
  const std::string seventy = std::string(35, 'a') + std::string(35, 'b');
  struct Case {
    std::vector<std::pair<std::string, std::string>> names;  // on disk, shown; in listed order
    int column;                                              // the name column
  } cases[] = {
      {{{"A.VBK", "A.vbk"}, {"ABCDEFGH.VBK", "Abcdefgh.vbk"}}, 13},
      {{{"A.VBK", "A.vbk"}, {"Boodschappenlijst.vbk", "Boodschappenlijst.vbk"}}, 21},
      {{{"A.VBK", "A.vbk"},
        {"een naam van veertig tekens lang....a.vbk", "Een naam van v.. lang....a.vbk"}},
       30},
      {{{"Notulen bestuur.vbk", "Notulen bestuur.vbk"},
        {"Notulen bestuursvergadering 2024-03-12.vbk", "Notulen bestuu..2024-03-12.vbk"},
        {"Notulen bestuursvergadering 2024-04-09.vbk", "Notulen bestuu..2024-04-09.vbk"}},
       30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.back().first);
    TempDir folder;
    for (const auto& n : c.names) folder.Write(n.first, seventy + "\r\n");
    ASSERT_EQ(Browse({key::kEscape}), key::kEscape);
    const size_t description = 53 - (c.column - 13);
    int previous = -1;
    for (const auto& n : c.names) {
      std::string shown = n.second;
      shown.resize(static_cast<size_t>(c.column), ' ');
      const std::string want = "  " + shown + " " + "  " + seventy.substr(0, description) + "  ";
      int x, y;
      ASSERT_TRUE(Find(Shown(), want, x, y)) << want << "\n" << terminal.Dump();
      EXPECT_GT(y, previous) << "listed in the order of the whole names";
      previous = y;
      // The list's frame right behind the line, inside the screen.
      EXPECT_EQ(Shown().At(x + static_cast<int>(want.size()), y).ch, Shown().At(x - 1, y).ch);
      EXPECT_LE(x + static_cast<int>(want.size()), 79);
    }
  }
}

// The title counts the notes listed, also where the index counted fewer (its table was full).
TEST_F(FileBrowserTest, TheTitleCountsTheListedNotes) {
  // A note the index cannot read is left out of its count, not out of the list.
  dir.Write("EEN.VBK", "~een~\r\n");
  dir.Write("KORT.VBK", "kort\r\n");
  dos::FailNthRead(1, EIO);
  ShownResult(kit, UpdateIndex(table()));
  dos::FailNthRead(0, 0);
  ASSERT_LT(table().fileCount, 2);
  Keys({key::kNone, key::kEscape});
  BrowseTextFiles(kit, table(), subdir, printerType, path, note);
  EXPECT_TRUE(terminal.Shows(" 2 vindbakbestanden ")) << terminal.Dump();
  EXPECT_FALSE(terminal.Shows(" 0 vindbakbestanden "));
  EXPECT_FALSE(terminal.Shows(" 1 vindbakbestanden "));
}

TEST_F(FileBrowserTest, DocumentReaderSkipsCodesAndStopsAtTheEnd) {
  struct Case {
    const char* what;
    std::string bytes;
    int limit;
    std::string text;
  } cases[] = {
      {"line feed ends",
       "abc\x0A"
       "def",
       150, "abc"},
      {"carriage return ends",
       "ab\x0D"
       "cd",
       150, "ab"},
      {"single-byte codes",
       "\x80\xBF"
       "ab",
       150, "ab"},
      {"0xC0 and three",
       "\xC0"
       "123x",
       150, "x"},
      {"bold on and off",
       "\xC3\x0C\xC3"
       "Vet"
       "\xC4\x0C\xC4",
       150, "Vet"},
      {"0xE5 and two",
       "\xE5"
       "12z",
       150, "z"},
      {"a code with its length",
       B("\xD0\x01\x03\x00"
         "abcQ"),
       150, "Q"},
      {"a length past the end",
       "\xFF\x01\xFF\xFF"
       "abc",
       150, ""},
      {"the end inside a code", "ab\xD0\x01", 150, "ab"},
      {"the end inside a fixed code", "ab\xC1\x01", 150, "ab"},
      {"an empty file", "", 150, ""},
      {"a NUL byte", B("a\0b"), 150, "ab"},
      {"the limit", std::string(200, 'a'), 150, std::string(150, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("doc.bin", c.bytes);
    dos::File f;
    ASSERT_TRUE(f.Open(dos::Resolve("doc.bin"), "rb"));
    char buffer[160];
    std::memset(buffer, '#', sizeof buffer);
    ReadDocumentLine(buffer, c.limit, f);
    EXPECT_EQ(std::string(buffer), c.text);
  }
}

}  // namespace
}  // namespace access_test
