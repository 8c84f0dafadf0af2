#include "index/index_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "index/keywords.h"
#include "index_test_env.h"

namespace {

namespace fs = std::filesystem;

// A string of every byte of a literal, NULs included.
template <size_t N>
std::string B(const char (&s)[N]) {
  return std::string(s, N - 1);
}

class UpdateIndexTest : public IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    base = LocalSeconds(2024, 5, 6, 10, 0, 0);
  }
  // Writes a note older than any index the test makes.
  void Note(const std::string& name, const std::string& text) {
    dir.Write(name, text);
    SetModified(name, base - 100);
  }
  // Marks the index as written at base, so that a rebuild shows as a new time.
  void MarkIndex() { SetModified("VINDBAK.DAT", base); }
  bool Rebuilt() const { return ModifiedNs("VINDBAK.DAT") != int64_t(base) * 1000000000; }
  std::vector<std::string> DirectoryNames() const {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir.path())) v.push_back(e.path().filename());
    std::sort(v.begin(), v.end());
    return v;
  }
  time_t base = 0;
};

TEST_F(UpdateIndexTest, BuildsSortedCapitalisedIndexWithCrLf) {
  Note("NOTA.VBK", "Regel ~beta~\r\n~alfa~ begin\r\n\r\n~\x89lan~\r\n");
  Note("twee.vbk", ";commentaar\r\nx ~ spatie~\r\ny ~Betz~ ~q~\r\n~_onder~\r\n");
  Note("MiXeD.VbK", "~Bas~\r\n~9e~\r\n");
  Note("ANDER.TXT", "~niet~\r\n");  // not a note

  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_EQ(dir.Read("VINDBAK.DAT"), Dat("8\r\n3\r\n"
                                         "Twee.vbk~ spatie\r\n0\r\n"
                                         "Mixed.vbk~9e\r\n1\r\n"
                                         "Nota.vbk~alfa\r\n1\r\n"
                                         "Mixed.vbk~Bas\r\n0\r\n"
                                         "Nota.vbk~beta\r\n0\r\n"
                                         "Twee.vbk~Betz\r\n1\r\n"
                                         "Twee.vbk~_onder\r\n2\r\n"
                                         "Nota.vbk~\x89lan\r\n3\r\n"));
  EXPECT_EQ(Index().keywordCount, 8);
  EXPECT_EQ(Index().fileCount, 3);
  EXPECT_EQ(Entries()[0], Entry(" spatie", "Twee.vbk", 0));
  EXPECT_EQ(ListLines()[0], " Twee.vbk     ;  spatie ");
  EXPECT_EQ(ListLines()[2], " Nota.vbk     ; alfa ");
  EXPECT_EQ(AllMessages(), 0);
}

TEST_F(UpdateIndexTest, DirectoryWithoutNotesGivesZeroAndZero) {
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_EQ(dir.Read("VINDBAK.DAT"), Dat("0\r\n0\r\n"));
  EXPECT_EQ(Index().keywordCount, 0);
  // An index with nothing to compare against is current.
  MarkIndex();
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_FALSE(Rebuilt());
}

TEST_F(UpdateIndexTest, CurrentIndexIsLoadedWithoutReadingANote) {
  Note("NOTA.VBK", "~alfa~\r\n~Beta~\r\n");
  Note("TWEE.VBK", "\r\n~gamma~\r\n");
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  // Keywords the notes do not hold: only the index can give them.
  const std::string other = "2\r\n2\r\nTwee.vbk~anders\r\n3\r\nNota.vbk~ook anders\r\n1\r\n";
  dir.Write("VINDBAK.DAT", Dat(other));
  MarkIndex();

  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_FALSE(Rebuilt());
  EXPECT_EQ(dir.Read("VINDBAK.DAT"), Dat(other));
  EXPECT_EQ(Entries(),
            (std::vector<Entry>{{"anders", "Twee.vbk", 3}, {"ook anders", "Nota.vbk", 1}}));
  EXPECT_EQ(ListLines(),
            (std::vector<std::string>{" Twee.vbk     ; anders ", " Nota.vbk     ; ook anders "}));
  EXPECT_EQ(Index().fileCount, 2);
  EXPECT_EQ(AllMessages(), 0);
}

TEST_F(UpdateIndexTest, TheIndexIsReadAsATextFileIsRead) {
  // Carriage returns are dropped wherever they stand and the text ends at a byte 0x1A; a line is
  // a record line only below 319 characters, counted without its carriage returns.
  const std::string pad317(317, ' '), pad318(318, ' '), crs(40, '\r');
  struct Case {
    const char* what;
    std::string text;
    bool loaded;
  } cases[] = {
      {"line feeds only", "1\n1\nNota.vbk~ander\n4\n", true},
      {"a CR inside a record", "1\r\n1\r\nNota.vbk~an\rder\r\n4\r\n", true},
      {"a CR inside the name", "1\r\n1\r\nNota.\rvbk~ander\r\n4\r\n", true},
      {"the end at 0x1A, whatever follows", "1\r\n1\r\nNota.vbk~ander\r\n4\r\n\x1Arommel\r\n",
       true},
      {"carriage returns behind the last line", "1\r\n1\r\nNota.vbk~ander\r\n4\r\n\r\r", true},
      {"the last line without its end", "1\r\n1\r\nNota.vbk~ander\r\n4", true},
      {"blanks around the numbers", " 1\t\r\n1 \r\nNota.vbk~ander\r\n\v4\f\r\n", true},
      {"a line of 318 characters", "1\r\n1\r\nNota.vbk~ander\r\n" + pad317 + "4\r\n", true},
      {"318 characters and CRs", "1\r\n1\r\nNota.vbk~ander\r\n" + pad317 + crs + "4\r\n", true},
      {"a line of 319 characters", "1\r\n1\r\nNota.vbk~ander\r\n" + pad318 + "4\r\n", false},
      {"319 characters, no line end", "1\r\n1\r\nNota.vbk~ander\r\n" + pad318 + "4", false},
      {"a text behind the records", "1\r\n1\r\nNota.vbk~ander\r\n4\r\nx", false},
      {"the end at 0x1A inside the records",
       "1\r\n1\r\nNota.vbk~an\x1A"
       "der\r\n4\r\n",
       false},
  };
  Note("NOTA.VBK", "~alfa~\r\n");
  for (const Case& c : cases) {
    dir.Write("VINDBAK.DAT", Dat(c.text));
    MarkIndex();
    EXPECT_EQ(ShownResult(kit, UpdateIndex(table())), 1) << c.what;
    EXPECT_EQ(Rebuilt(), !c.loaded) << c.what;
    const std::vector<Entry> loaded{{"ander", "Nota.vbk", 4}}, built{{"alfa", "Nota.vbk", 0}};
    EXPECT_EQ(Entries(), c.loaded ? loaded : built) << c.what;
  }
  EXPECT_EQ(AllMessages(), 0);
}

TEST_F(UpdateIndexTest, AnIndexUnderAnotherCaseIsTheIndex) {
  Note("NOTA.VBK", "~alfa~\r\n");
  // Current: loaded from its own name, nothing written beside it.
  dir.Write("vindbak.dat", Dat("1\r\n1\r\nNota.vbk~ander\r\n4\r\n"));
  SetModified("vindbak.dat", base);
  EXPECT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_EQ(Entries(), (std::vector<Entry>{{"ander", "Nota.vbk", 4}}));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"NOTA.VBK", "vindbak.dat"}));
  // Damaged: built again, one index in the folder.
  dir.Write("vindbak.dat", Dat("1\r\n"));
  SetModified("vindbak.dat", base);
  EXPECT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_EQ(Entries(), (std::vector<Entry>{{"alfa", "Nota.vbk", 0}}));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"NOTA.VBK", "VINDBAK.DAT"}));
  EXPECT_EQ(AllMessages(), 0);
}

TEST_F(UpdateIndexTest, NewerNoteRebuildsAlsoWithinTheSameSecond) {
  const char* names[] = {"EEN.VBK", "TWEE.VBK", "DRIE.VBK"};
  for (const char* newer : names) {
    SCOPED_TRACE(newer);
    for (const char* n : names) Note(n, "~oud~\r\n");
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    SetModified("VINDBAK.DAT", base, 100000000);
    // Saved 0.4 s after the index: the same second and the same DOS stamp.
    dir.Write(newer, "~nieuw~\r\n");
    SetModified(newer, base, 500000000);

    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_EQ(Index().keywordCount, 3);
    EXPECT_EQ(Entries()[0], Entry("nieuw", CapitaliseName(std::string(newer).data()), 0));
    EXPECT_EQ(AllMessages(), 0);
  }
}

TEST_F(UpdateIndexTest, NoteAddedOrRemovedUnderAnOldStampRebuilds) {
  Note("EEN.VBK", "~een~\r\n");
  Note("TWEE.VBK", "~twee~\r\n");
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  MarkIndex();

  Note("DRIE.VBK", "~drie~\r\n");
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_TRUE(Rebuilt());
  EXPECT_EQ(Index().fileCount, 3);
  EXPECT_EQ(Index().keywordCount, 3);
  MarkIndex();

  fs::remove("EEN.VBK");
  fs::remove("DRIE.VBK");
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_TRUE(Rebuilt());
  EXPECT_EQ(dir.Read("VINDBAK.DAT"), Dat("1\r\n1\r\nTwee.vbk~twee\r\n0\r\n"));
  EXPECT_EQ(Entries(), (std::vector<Entry>{{"twee", "Twee.vbk", 0}}));
}

// A rename, a note moved over another, or a recovered text renamed over its note: the count and
// every modification time stay as they were, only the status-change time tells.
TEST_F(UpdateIndexTest, RenameOrMoveUnderAnOldStampRebuilds) {
  struct Case {
    const char* what;
    void (*change)(const TempDir& dir, time_t old);
    std::vector<Entry> entries;
  } cases[] = {
      {"renamed",
       [](const TempDir&, time_t) { ASSERT_EQ(std::rename("EEN.VBK", "VIER.VBK"), 0); },
       {{"een", "Vier.vbk", 0}, {"twee", "Twee.vbk", 0}}},
      {"moved in over a note",
       [](const TempDir& dir, time_t old) {
         dir.Write("elders/TWEE.VBK", "~verhuisd~\r\n");
         SetModified("elders/TWEE.VBK", old);
         ASSERT_EQ(std::rename("elders/TWEE.VBK", "TWEE.VBK"), 0);
       },
       {{"een", "Een.vbk", 0}, {"verhuisd", "Twee.vbk", 0}}},
      {"recovered text renamed over its note",
       [](const TempDir& dir, time_t old) {
         dir.Write("EEN.VBK.herstel", "~hersteld~\r\n");
         SetModified("EEN.VBK.herstel", old);
         ASSERT_EQ(std::rename("EEN.VBK.herstel", "EEN.VBK"), 0);
       },
       {{"hersteld", "Een.vbk", 0}, {"twee", "Twee.vbk", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("VINDBAK.DAT");
    fs::remove("VIER.VBK");
    Note("EEN.VBK", "~een~\r\n");
    Note("TWEE.VBK", "~twee~\r\n");
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    MarkIndex();
    PassChangeTimeOf("VINDBAK.DAT");
    c.change(dir, base - 100);

    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_TRUE(Rebuilt());
    EXPECT_EQ(Entries(), c.entries);
    // The stamp shown is still the one of the last write.
    dos::DosStamp stamp;
    int64_t modified = 0;
    ASSERT_TRUE(dos::GetStamp(dos::Resolve("VINDBAK.DAT"), stamp, modified));
    EXPECT_STREQ(Index().indexStampText, FormatDosStamp(stamp.date, stamp.time).c_str());
    // Built after the change: current again.
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    MarkIndex();
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_FALSE(Rebuilt());
  }
  EXPECT_EQ(AllMessages(), 0);
}

// NOTE.VBK and note.vbk are two notes: each keeps its own name, in the index file and in the
// table, and the name on disk opens it.
TEST_F(UpdateIndexTest, NotesDifferingOnlyInCaseKeepTheirNames) {
  Note("NOTE.VBK", "~groot~\r\n");
  Note("note.vbk", "\r\n~klein~\r\n");
  Note("EEN.VBK", "~een~\r\n");
  const std::string built =
      "3\r\n3\r\nEen.vbk~een\r\n0\r\nNOTE.VBK~groot\r\n0\r\nnote.vbk~klein\r\n1\r\n";
  const std::vector<Entry> entries = {
      {"een", "Een.vbk", 0}, {"groot", "NOTE.VBK", 0}, {"klein", "note.vbk", 1}};
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_EQ(dir.Read("VINDBAK.DAT"), Dat(built));
  EXPECT_EQ(Entries(), entries);
  EXPECT_EQ(ListLines(), (std::vector<std::string>{" Een.vbk      ; een ", " NOTE.VBK     ; groot ",
                                                   " note.vbk     ; klein "}));
  std::vector<std::string> disk;
  for (int i = 0; i < Index().keywordCount; ++i) disk.push_back(Index().table[i].diskName.c_str());
  EXPECT_EQ(disk, (std::vector<std::string>{"EEN.VBK", "NOTE.VBK", "note.vbk"}));

  // Read back as written; a name in either form is taken where it names one note.
  struct Case {
    const char* what;
    std::string text;
    bool rebuilt;
  } cases[] = {
      {"as written", built, false},
      {"a single note's name as on disk",
       "3\r\n3\r\nEEN.VBK~een\r\n0\r\nNOTE.VBK~groot\r\n0\r\nnote.vbk~klein\r\n1\r\n", false},
      {"a capitalised name two notes share",
       "3\r\n3\r\nEen.vbk~een\r\n0\r\nNote.vbk~groot\r\n0\r\nnote.vbk~klein\r\n1\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("VINDBAK.DAT", Dat(c.text));
    MarkIndex();
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_EQ(Rebuilt(), c.rebuilt);
    EXPECT_EQ(Entries(), entries);
    disk.clear();
    for (int i = 0; i < Index().keywordCount; ++i)
      disk.push_back(Index().table[i].diskName.c_str());
    EXPECT_EQ(disk, (std::vector<std::string>{"EEN.VBK", "NOTE.VBK", "note.vbk"}));
  }
  EXPECT_EQ(AllMessages(), 0);
}

// The note count is not held in 16 bits: the index of a folder of more than 32767 notes is
// current once built.
TEST_F(UpdateIndexTest, MoreNotesThanASixteenBitCount) {
  constexpr int kNotes = 32768;
  for (int i = 0; i < kNotes; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%05d.VBK", i);
    std::FILE* f = std::fopen(name, "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  std::FILE* f = std::fopen("N00000.VBK", "w");
  std::fputs("~eerste~\r\n", f);
  std::fclose(f);
  for (const auto& e : fs::directory_iterator(dir.path())) SetModified(e.path(), base - 100);
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_EQ(dir.Read("VINDBAK.DAT"), Dat("1\r\n32768\r\nN00000.vbk~eerste\r\n0\r\n"));
  EXPECT_EQ(Index().fileCount, kNotes);
  MarkIndex();
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_FALSE(Rebuilt());
  EXPECT_EQ(Index().fileCount, kNotes);
  EXPECT_EQ(Entries(), (std::vector<Entry>{{"eerste", "N00000.vbk", 0}}));
}

TEST_F(UpdateIndexTest, DamagedIndexIsRebuiltSilently) {
  const std::string good = "2\r\n1\r\nNota.vbk~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n";
  const std::string k63(63, 'k');
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"one line", "2\r\n"},
      {"fewer records than counted", "3\r\n1\r\nNota.vbk~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"record without its line", "2\r\n1\r\nNota.vbk~alfa\r\n0\r\nNota.vbk~beta\r\n"},
      {"more records than counted", "1\r\n1\r\nNota.vbk~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"count above the table's limit",
       "100001\r\n1\r\nNota.vbk~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"negative count", "-2\r\n1\r\n"},
      {"count not a number", "twee\r\n1\r\n"},
      {"file count not a number", "2\r\n1x\r\nNota.vbk~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"record without tilde", "2\r\n1\r\nNota.vbk alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"line not a number", "2\r\n1\r\nNota.vbk~alfa\r\nnul\r\nNota.vbk~beta\r\n1\r\n"},
      {"negative line", "2\r\n1\r\nNota.vbk~alfa\r\n-1\r\nNota.vbk~beta\r\n1\r\n"},
      {"name with a directory", "2\r\n1\r\n../Nota.vbk~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"empty name", "2\r\n1\r\n~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"empty keyword", "2\r\n1\r\nNota.vbk~\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"second tilde", "2\r\n1\r\nNota.vbk~al~fa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"keyword too long", "2\r\n1\r\nNota.vbk~" + k63 + "\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      // An index names the notes of its folder, nothing else.
      {"name ..", "2\r\n1\r\n..~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"name .", "2\r\n1\r\n.~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"the index itself", "2\r\n1\r\nVINDBAK.DAT~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"a dot-file", "2\r\n1\r\n.geheim~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"a dot-file note", "2\r\n1\r\n.verborgen.vbk~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"a directory", "2\r\n1\r\nMap.vbk~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"a note that is not there", "2\r\n1\r\nWeg.vbk~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"a file that is no note", "2\r\n1\r\nAnder.txt~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"a NUL in the name", B("2\r\n1\r\nNota.vbk\0x~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n")},
      {"a NUL after the keyword", B("2\r\n1\r\nNota.vbk~alfa\0\r\n0\r\nNota.vbk~beta\r\n1\r\n")},
      {"a control byte in the name", "2\r\n1\r\nNota\x01.vbk~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
      {"an escape in the name", "2\r\n1\r\nNota.vbk\x1B~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"},
  };
  Note("NOTA.VBK", "~alfa~\r\n~beta~\r\n");
  // Entries the records above name: a secret behind a hidden link, a directory, another file.
  dir.Write("../geheim-buiten", "~geheim~\r\n");
  ASSERT_EQ(symlink((dir.path() + "/../geheim-buiten").c_str(), ".geheim"), 0);
  Note(".verborgen.vbk", "~alfa~\r\n");
  fs::create_directory("Map.vbk");
  Note("ANDER.TXT", "~alfa~\r\n");
  for (const Case& c : cases) {
    dir.Write("VINDBAK.DAT", Dat(c.text));
    MarkIndex();
    EXPECT_EQ(ShownResult(kit, UpdateIndex(table())), 1) << c.what;
    EXPECT_EQ(dir.Read("VINDBAK.DAT"), Dat(good)) << c.what;
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"alfa", "Nota.vbk", 0}, {"beta", "Nota.vbk", 1}}))
        << c.what;
    EXPECT_EQ(ListLines().size(), 2u) << c.what;
  }
  EXPECT_EQ(AllMessages(), 0);
  fs::remove(dir.path() + "/../geheim-buiten");
}

TEST_F(UpdateIndexTest, LongNamesAndKeywordsReadBackAsBuilt) {
  const std::string longName = std::string(200, 'n') + " met spaties.vbk";
  const std::string cut(kMaxKeywordLength, 'k');
  Note(longName, "~" + std::string(80, 'k') + "~\r\n\r\n~kort~\r\n");
  Note("A.VBK", "tekst ~" + std::string(kMaxKeywordLength, 'z') + "\r\n~ rand ~\r\n");
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  const std::vector<Entry> built = Entries();
  const std::vector<std::string> lines = ListLines();
  const std::string shownName = "N" + std::string(199, 'n') + " met spaties.vbk";
  ASSERT_EQ(built.size(), 4u);
  EXPECT_EQ(built[0], Entry(" rand ", "A.vbk", 1));
  EXPECT_EQ(built[1], Entry(cut, shownName, 0));
  // The name column widens to the longest name, as far as the list leaves room for keywords, and
  // a name longer still shows its start and its end; the entry keeps the whole name.
  EXPECT_EQ(lines[1], " Nnnnnnnnnnnnnn..et spaties.vbk ; " + cut + " ");
  EXPECT_EQ(lines[0], " A.vbk" + std::string(kNameColumnMax - 5, ' ') + " ;  rand  ");

  MarkIndex();
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_FALSE(Rebuilt());
  EXPECT_EQ(Entries(), built);
  EXPECT_EQ(ListLines(), lines);
  EXPECT_EQ(AllMessages(), 0);
}

TEST_F(UpdateIndexTest, NamesTheRecordCannotCarryAreCountedButLeftOut) {
  Note("GOED.VBK", "~goed~\r\n");
  Note(";puntkomma.vbk", "~puntkomma~\r\n");
  // A line feed in code page 437.
  Note("regel\xE2\x97\x99.vbk", "~breuk~\r\n");
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_EQ(dir.Read("VINDBAK.DAT"), Dat("1\r\n3\r\nGoed.vbk~goed\r\n0\r\n"));

  // The counts agree with the directory, so the index stays as it is.
  MarkIndex();
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_FALSE(Rebuilt());
  EXPECT_EQ(Entries(), (std::vector<Entry>{{"goed", "Goed.vbk", 0}}));
  EXPECT_EQ(AllMessages(), 0);
}

// A name may hold tildes (as a DOS short name does): the record is written as any other, and read
// back with the name ending at the line's last tilde, since a keyword never holds one.
TEST_F(UpdateIndexTest, NamesWithTildesAreRecordedAndReadBack) {
  Note("tilde~x.VBK", "tilde naam ~ktilde~\r\n");
  Note("~VOOR.VBK", "\r\n~voor~\r\n");
  Note("twee~~in.vbk", "x ~met spatie~\r\n");
  Note("NOTA.VBK", "~alfa~\r\n");
  const std::string built =
      "4\r\n4\r\nNota.vbk~alfa\r\n0\r\nTilde~x.vbk~ktilde\r\n0\r\n"
      "Twee~~in.vbk~met spatie\r\n0\r\n~voor.vbk~voor\r\n1\r\n";
  const std::vector<Entry> entries = {{"alfa", "Nota.vbk", 0},
                                      {"ktilde", "Tilde~x.vbk", 0},
                                      {"met spatie", "Twee~~in.vbk", 0},
                                      {"voor", "~voor.vbk", 1}};
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_EQ(dir.Read("VINDBAK.DAT"), Dat(built));
  EXPECT_EQ(Entries(), entries);
  EXPECT_EQ(ListLines()[1], " Tilde~x.vbk  ; ktilde ");
  MarkIndex();
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_FALSE(Rebuilt());
  EXPECT_EQ(Entries(), entries);

  // One record line, read back beside those notes: what it loads as, or none for damage (the
  // index is then built again).
  struct Case {
    const char* what;
    std::string record;
    bool loaded;
    Entry entry;
  } cases[] = {
      {"no tilde in the name", "Nota.vbk~ander", true, {"ander", "Nota.vbk", 7}},
      {"a tilde in the name", "Tilde~x.vbk~ander", true, {"ander", "Tilde~x.vbk", 7}},
      {"that name as on disk", "tilde~x.VBK~ander", true, {"ander", "Tilde~x.vbk", 7}},
      {"a keyword with a blank", "Tilde~x.vbk~nog een", true, {"nog een", "Tilde~x.vbk", 7}},
      {"a keyword beginning with a blank", "Tilde~x.vbk~ x", true, {" x", "Tilde~x.vbk", 7}},
      {"a name beginning with a tilde", "~voor.vbk~ander", true, {"ander", "~voor.vbk", 7}},
      {"two tildes in a row in the name", "Twee~~in.vbk~ander", true, {"ander", "Twee~~in.vbk", 7}},
      {"a keyword of one letter", "Tilde~x.vbk~k", true, {"k", "Tilde~x.vbk", 7}},
      // The name is all before the last tilde: these name no note of the folder.
      {"a tilde in the keyword", "Nota.vbk~al~fa", false, {}},
      {"a name ending in a tilde", "Nota.vbk~~alfa", false, {}},
      {"the name's part before its tilde", "Tilde~x.vbk", false, {}},
      {"no keyword behind the last tilde", "Tilde~x.vbk~", false, {}},
      {"a name of a tilde only", "~~ander", false, {}},
      {"a tilde only", "~", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("VINDBAK.DAT", Dat("1\r\n4\r\n" + c.record + "\r\n7\r\n"));
    MarkIndex();
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_EQ(Rebuilt(), !c.loaded);
    if (c.loaded) {
      EXPECT_EQ(Entries(), std::vector<Entry>{c.entry});
    } else {
      EXPECT_EQ(dir.Read("VINDBAK.DAT"), Dat(built));
      EXPECT_EQ(Entries(), entries);
    }
  }
  EXPECT_EQ(AllMessages(), 0);
}

TEST_F(UpdateIndexTest, StampTextIsTheDosStampOfTheIndex) {
  struct Case {
    time_t when;
    const char* text;
  } cases[] = {
      {LocalSeconds(1995, 2, 3, 14, 5, 7), "03.02.95 14:05:06"},
      {LocalSeconds(2000, 2, 3, 16, 0, 0), "03.02.00 16:00:00"},
      {LocalSeconds(2026, 12, 21, 10, 9, 55), "21.12.26 10:09:54"},
  };
  for (const Case& c : cases) {
    dir.Write("NOTA.VBK", "~alfa~\r\n");
    SetModified("NOTA.VBK", c.when - 10);
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    SetModified("VINDBAK.DAT", c.when);
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_STREQ(Index().indexStampText, c.text);
  }
}

TEST_F(UpdateIndexTest, FailedWriteLeavesNoIndex) {
  Note("NOTA.VBK", "~alfa~\r\n~beta~\r\n");
  const std::vector<std::string> before = DirectoryNames();
  // How many write-side operations a complete index takes; each of them may fail.
  long first = dos::WriteOperationCount();
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  long operations = dos::WriteOperationCount() - first;
  ASSERT_GT(operations, 0);
  for (long n = 1; n <= operations; ++n) {
    SCOPED_TRACE(n);
    fs::remove("VINDBAK.DAT");
    int shown = Messages("VINDBAK.DAT is niet te openen!");
    dos::FailNthWrite(n, n % 2 ? ENOSPC : EIO);
    EXPECT_EQ(ShownResult(kit, UpdateIndex(table())), 0);
    dos::FailNthWrite(0, 0);
    EXPECT_EQ(Messages("VINDBAK.DAT is niet te openen!"), shown + 1);
    EXPECT_EQ(DirectoryNames(), before);
  }
  // The next entry builds it after all.
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_EQ(dir.Read("VINDBAK.DAT"), Dat("2\r\n1\r\nNota.vbk~alfa\r\n0\r\nNota.vbk~beta\r\n1\r\n"));
}

TEST_F(UpdateIndexTest, IndexThatCannotBeReadIsReported) {
  Note("NOTA.VBK", "~alfa~\r\n");
  fs::create_directory("VINDBAK.DAT");
  SetModified("VINDBAK.DAT", base);
  EXPECT_EQ(ShownResult(kit, UpdateIndex(table())), 0);
  EXPECT_EQ(Messages("Vindbak.dat niet te openen!"), 1);
  EXPECT_EQ(Index().keywordCount, 0);
}

// A note that cannot be read is left out, uncounted and unrecorded, and every other note is
// indexed; the user is told once per entry into the folder, and the index is current for what could
// be read.
TEST_F(UpdateIndexTest, AnUnreadableNoteCostsOnlyItself) {
  const char* names[] = {"EEN.VBK", "TWEE.VBK", "DRIE.VBK"};
  for (const char* n : names) Note(n, std::string("~") + n + "~\r\n");
  // The note the build reads first fails: it is the first the directory gives.
  const std::string unreadable = dos::FindFiles("*.VBK")[0].name;
  std::vector<Entry> readable;
  for (const char* n : {"DRIE.VBK", "EEN.VBK", "TWEE.VBK"})
    if (n != unreadable) readable.emplace_back(n, CapitaliseName(std::string(n).data()), 0);
  const std::string message = "Bestand " + unreadable + " is niet te openen!";

  dos::FailNthRead(1, EIO);
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  dos::FailNthRead(0, 0);
  EXPECT_EQ(Messages(message), 1);
  EXPECT_EQ(Entries(), readable);
  EXPECT_EQ(Index().fileCount, 2);
  std::string records;
  for (const Entry& e : readable) records += std::get<1>(e) + "~" + std::get<0>(e) + "\r\n0\r\n";
  EXPECT_EQ(dir.Read("VINDBAK.DAT"),
            Dat(";niet te openen: " + unreadable + "\r\n2\r\n2\r\n" + records));

  struct Step {
    const char* what;
    bool leave;    // the folder left and entered again
    int messages;  // the message shown so far
  } steps[] = {{"updated within the same entry", false, 1}, {"entered again", true, 2}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    MarkIndex();
    if (step.leave) table().Leave();
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_FALSE(Rebuilt());
    EXPECT_EQ(Entries(), readable);
    EXPECT_EQ(Messages(message), step.messages);
  }
  // Its mode changed (the read now succeeds): the index sees the change and takes it in.
  PassChangeTimeOf("VINDBAK.DAT");
  ASSERT_EQ(chmod(unreadable.c_str(), 0640), 0);
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_TRUE(Rebuilt());
  EXPECT_EQ(Index().keywordCount, 3);
  EXPECT_EQ(dir.Read("VINDBAK.DAT").find(";niet"), std::string::npos);
  EXPECT_EQ(AllMessages(), 2);
}

// Several notes that cannot be read: the first is named and the rest counted, so that an entry
// costs two messages at most. The index names them, and a current one tells them again.
TEST_F(UpdateIndexTest, SeveralUnreadableNotesAreToldInTwoMessages) {
  struct Case {
    std::vector<std::string> leftOut;
    std::vector<std::string> messages;
  } cases[] = {
      {{"EEN.VBK"}, {"Bestand EEN.VBK is niet te openen!"}},
      {{"EEN.VBK", "TWEE.VBK"},
       {"Bestand EEN.VBK is niet te openen!", "Nog 1 ander bestand is niet te openen!"}},
      {{"EEN.VBK", "TWEE.VBK", "VIER.VBK"},
       {"Bestand EEN.VBK is niet te openen!", "Nog 2 andere bestanden zijn niet te openen!"}},
  };
  for (const char* n : {"EEN.VBK", "TWEE.VBK", "DRIE.VBK", "VIER.VBK"}) Note(n, "~k~\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leftOut.size());
    std::string head;
    for (const std::string& n : c.leftOut) head += ";niet te openen: " + n + "\r\n";
    const size_t read = 4 - c.leftOut.size();
    std::string records;
    for (size_t k = 0; k < read; ++k) records += "Drie.vbk~k\r\n0\r\n";
    dir.Write("VINDBAK.DAT",
              Dat(head + std::to_string(read) + "\r\n" + std::to_string(read) + "\r\n" + records));
    MarkIndex();
    table().Leave();
    ReadResult result = UpdateIndex(table());
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(Rebuilt());
    EXPECT_EQ(std::vector<std::string>(result.messages, result.messages + result.count),
              c.messages);
    EXPECT_EQ(Index().unreadable, c.leftOut);
  }
}

// An index written by an earlier build, or in a form not this one, is built again, once.
TEST_F(UpdateIndexTest, AnIndexOfAnotherFormIsMadeAgainOnce) {
  Note("CAFE.VBK", "Het ~caf\xC3\xA9~\r\n");
  const std::string records = "1\r\n1\r\nCafe.vbk~caf\xC3\xA9\r\n0\r\n";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"no form line", records},
      {"another form", ";VINDBAK index 1\r\n" + records},
      {"a comment before the form line", ";oud\r\n" + Dat(records)},
      {"a line of its own the form does not know", Dat(";onbekend\r\n" + records)},
      {"a left-out note that is not there", Dat(";niet te openen: WEG.VBK\r\n" + records)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("VINDBAK.DAT", c.text);
    MarkIndex();
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_TRUE(Rebuilt());
    EXPECT_EQ(dir.Read("VINDBAK.DAT"), Dat("1\r\n1\r\nCafe.vbk~caf\x82\r\n0\r\n"));
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"caf\x82", "Cafe.vbk", 0}}));
    MarkIndex();
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_FALSE(Rebuilt());
  }
  EXPECT_EQ(AllMessages(), 0);
}

// What the old reader takes from the file is the classic index: its ';' lines passed over, the
// rest is the two counts and the records, byte for byte, whatever else the index says.
TEST_F(UpdateIndexTest, WhatTheOldReaderReadsIsTheClassicIndex) {
  Note("NOTA.VBK", "~beta~\r\n~alfa~\r\n");
  Note("GEHEIM.VBK", "~geheim~\r\n");
  Note("TOEKOMST.VBK", "~later~\r\n");
  SetModified("TOEKOMST.VBK", std::time(nullptr) + 86400 * 365);
  dos::FailNthRead(1, EIO);  // one note is unreadable
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  dos::FailNthRead(0, 0);
  std::string kept, line;
  std::istringstream lines(dir.Read("VINDBAK.DAT"));
  int comments = 0;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == ';')
      ++comments;
    else
      kept += line + "\n";
  }
  EXPECT_EQ(comments, 3);  // the form, the unreadable note, the note from the future
  std::string classic =
      std::to_string(Index().keywordCount) + "\r\n" + std::to_string(Index().fileCount) + "\r\n";
  for (const Entry& e : Entries())
    classic +=
        std::get<1>(e) + "~" + std::get<0>(e) + "\r\n" + std::to_string(std::get<2>(e)) + "\r\n";
  EXPECT_EQ(kept, classic);
  EXPECT_EQ(Index().fileCount, 2);
}

// A note dated in the future is always newer than the index; it makes the index once.
TEST_F(UpdateIndexTest, ANoteDatedInTheFutureMakesTheIndexOnce) {
  Note("NOTA.VBK", "~nu~\r\n");
  Note("LATER.VBK", "~later~\r\n");
  const time_t future = std::time(nullptr) + 86400 * 400;
  SetModified("LATER.VBK", future, 250000000);
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  const std::string made = dir.Read("VINDBAK.DAT");
  EXPECT_NE(made.find(";nieuwste notitie: " +
                      std::to_string(int64_t(future) * 1000000000 + 250000000) + "\r\n"),
            std::string::npos)
      << made;
  for (int entry = 1; entry <= 2; ++entry) {
    SCOPED_TRACE(entry);
    MarkIndex();
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_FALSE(Rebuilt());
  }
  // Saved again, with any time: a change all the same.
  PassChangeTimeOf("VINDBAK.DAT");
  dir.Write("LATER.VBK", "~anders~\r\n");
  SetModified("LATER.VBK", future);
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_TRUE(Rebuilt());
  EXPECT_EQ(Index().keywordCount, 2);
  EXPECT_EQ(AllMessages(), 0);
}

// The look before a list: nothing read while the table is current; a note changed, added or
// removed outside, or the index written by another run, and the table follows.
TEST_F(UpdateIndexTest, KeepIndexCurrentLooksCheaplyAndFollowsTheFolder) {
  Note("EEN.VBK", "~een~\r\n");
  Note("TWEE.VBK", "~twee~\r\n");
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  const long allocations = heap::AllocationCount();
  ReadResult current = KeepIndexCurrent(table());
  EXPECT_TRUE(current.ok);
  EXPECT_EQ(current.count, 0);
  EXPECT_EQ(heap::AllocationCount(), allocations) << "the index was loaded again";

  struct Case {
    const char* what;
    void (*change)(const TempDir& dir);
    std::vector<Entry> entries;
  } cases[] = {
      {"a note changed outside",
       [](const TempDir& dir) { dir.Write("TWEE.VBK", "\r\n~twee~\r\n"); },
       {{"een", "Een.vbk", 0}, {"twee", "Twee.vbk", 1}}},
      {"a note removed", [](const TempDir&) { fs::remove("EEN.VBK"); }, {{"twee", "Twee.vbk", 1}}},
      {"a note added",
       [](const TempDir& dir) { dir.Write("DRIE.VBK", "~drie~\r\n"); },
       {{"drie", "Drie.vbk", 0}, {"twee", "Twee.vbk", 1}}},
      {"the index written by another run",
       [](const TempDir& dir) {
         dir.Write("VINDBAK.DAT", Dat("1\r\n2\r\nTwee.vbk~elders\r\n0\r\n"));
         SetModified("VINDBAK.DAT", std::time(nullptr) + 10);
       },
       {{"elders", "Twee.vbk", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PassChangeTimeOf("VINDBAK.DAT");
    c.change(dir);
    ASSERT_EQ(ShownResult(kit, KeepIndexCurrent(table())), 1);
    EXPECT_EQ(Entries(), c.entries);
  }
  EXPECT_EQ(AllMessages(), 0);
}

// More keywords than the table holds: the keywords past the limit are left out and the user is
// told at every entry, and the index counts every note, so that it is current on the next one.
class FullTableTest : public UpdateIndexTest {
 protected:
  // Four notes of a quarter of the table each (a note's lines are counted in 16 bits), and one
  // keyword more in a fifth.
  void OverfullFolder() {
    for (int n = 0; n < 4; ++n) {
      std::string text;
      for (int i = 0; i < KeywordTable::kMaxKeywords / 4; ++i)
        text += "~k" + std::to_string(n) + "-" + std::to_string(i) + "~\r\n";
      Note("DEEL" + std::to_string(n) + ".VBK", text);
    }
    Note("ZZ.VBK", "~laatste~\r\n");
  }
  const std::string full = "Er zijn niet meer dan 100000 zoekwoorden toegestaan!";
};

TEST_F(FullTableTest, AnIndexMadeAtTheLimitIsCurrentAndTellsAtEveryEntry) {
  OverfullFolder();
  for (int entry = 1; entry <= 2; ++entry) {
    SCOPED_TRACE(entry);
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_EQ(Rebuilt(), entry == 1);
    EXPECT_EQ(Messages(full), entry);
    EXPECT_EQ(Index().keywordCount, KeywordTable::kMaxKeywords);
    EXPECT_EQ(Index().fileCount, 5);
    const std::string head = Dat(";tabel vol\r\n100000\r\n5\r\n");
    EXPECT_EQ(dir.Read("VINDBAK.DAT").substr(0, head.size()), head);
    // Within one entry the user is told once.
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_EQ(Messages(full), entry);
    table().Leave();
    MarkIndex();
  }
}

TEST_F(FullTableTest, StepTouchesNoScreenAndHandsBackEveryMessageInItsOrder) {
  OverfullFolder();
  const int presents = terminal.presentCount;
  dos::FailNthWrite(1, ENOSPC);
  ReadResult result = UpdateIndex(table());
  dos::FailNthWrite(0, 0);
  EXPECT_FALSE(result.ok);
  std::vector<std::string> messages(result.messages, result.messages + result.count);
  EXPECT_EQ(messages, (std::vector<std::string>{full, "VINDBAK.DAT is niet te openen!"}));
  EXPECT_EQ(terminal.presentCount, presents);
  EXPECT_TRUE(terminal.reads.empty());
}

class IndexMemoryTest : public UpdateIndexTest {
 protected:
  void SetUp() override {
    UpdateIndexTest::SetUp();
    Note("EEN.VBK", "~alfa~\r\n~beta~\r\n");
    Note("TWEE.VBK", "~gamma~\r\n");
  }
};

TEST_F(IndexMemoryTest, BuildStopsAtAFailedCopyAndLeaksNothing) {
  const long live = heap::LiveAllocations();
  long first = heap::AllocationCount();
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  const long allocations = heap::AllocationCount() - first;
  int reading = 0, lines = 0;
  for (long n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(n);
    fs::remove("VINDBAK.DAT");
    int readingBefore = Messages("Geheugenprobleeem!"), linesBefore = Messages("Geheugenprobleem!");
    heap::FailNth(n);
    int16_t result = ShownResult(kit, UpdateIndex(table()));
    heap::FailNth(0);
    bool whileReading = Messages("Geheugenprobleeem!") == readingBefore + 1;
    bool whileListing = Messages("Geheugenprobleem!") == linesBefore + 1;
    EXPECT_NE(whileReading, whileListing);
    if (whileReading) {
      // Reading stops, the index is written from what was collected and is stale at once.
      ++reading;
      EXPECT_EQ(result, 1);
      EXPECT_LT(Index().keywordCount, 3);
      EXPECT_TRUE(dir.Exists("VINDBAK.DAT"));
    } else {
      ++lines;
      EXPECT_EQ(result, 0);
      EXPECT_FALSE(dir.Exists("VINDBAK.DAT"));
    }
    Index().Clear();
    EXPECT_EQ(heap::LiveAllocations(), live);
  }
  EXPECT_GT(reading, 0);
  EXPECT_GT(lines, 0);
}

TEST_F(IndexMemoryTest, LoadFailsOnAFailedCopyAndLeaksNothing) {
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  MarkIndex();
  // Per entry: the recorded name, the name on disk, the keyword and the display line.
  const long live = heap::LiveAllocations() - 4 * Index().keywordCount;
  long first = heap::AllocationCount();
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  ASSERT_FALSE(Rebuilt());
  const long allocations = heap::AllocationCount() - first;
  ASSERT_GE(allocations, 12);  // two names, keyword and display line of three entries
  for (long n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(n);
    int before = Messages("Geheugenprobleem!");
    heap::FailNth(n);
    EXPECT_EQ(ShownResult(kit, UpdateIndex(table())), 0);
    heap::FailNth(0);
    EXPECT_EQ(Messages("Geheugenprobleem!"), before + 1);
    EXPECT_FALSE(Rebuilt());
    Index().Clear();
    EXPECT_EQ(heap::LiveAllocations(), live);
  }
}

}  // namespace

namespace {

TEST_F(IndexMemoryTest, TheTableMakesItsRoomOnTheFirstEntryOnly) {
  // As the program starts: no room for entries until a subdirectory is entered.
  KeywordTable fresh;
  EXPECT_TRUE(fresh.table.Empty());
  EXPECT_TRUE(fresh.listLines.Empty());
  const long live = heap::LiveAllocations();
  struct Case {
    long failing;  // 0: none
    const char* message;
  } cases[] = {{1, "Geheugenprobleem!"}, {2, "Geheugenprobleem!"}, {0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    int before = Messages("Geheugenprobleem!");
    heap::FailNth(c.failing);
    ReadResult result = UpdateIndex(fresh);
    heap::FailNth(0);
    if (c.message) {
      EXPECT_FALSE(result.ok);
      ShowMessages(kit, result);
      EXPECT_EQ(Messages(c.message), before + 1);
      EXPECT_TRUE(fresh.table.Empty());
      EXPECT_EQ(heap::LiveAllocations(), live);
    } else {
      ASSERT_TRUE(result.ok);
      EXPECT_EQ(fresh.keywordCount, 3);
      EXPECT_EQ(fresh.table.size(), size_t(KeywordTable::kFirstRoom));
      EXPECT_STREQ(fresh.listLines[0].c_str(), " Een.vbk      ; alfa ");
    }
  }
  // Leaving empties the entries; the room stays for the next entry, which makes none again.
  fresh.Clear();
  EXPECT_EQ(heap::LiveAllocations(), live + 2);
  long first = heap::AllocationCount();
  fs::remove("VINDBAK.DAT");
  ASSERT_TRUE(UpdateIndex(fresh).ok);
  fresh.Clear();
  EXPECT_EQ(heap::LiveAllocations(), live + 2);
  EXPECT_EQ(heap::AllocationCount() - first, 3 * 4)
      << "recorded name, name on disk, keyword and line of three entries";
}

}  // namespace
