#include "editor/edit_entry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "editor_fixture.h"
#include "platform/dos_files.h"
#include "platform/file_save.h"
#include "platform/heap.h"
#include "platform/interrupt.h"
#include "support/scoped_env.h"
#include "support/test_env.h"

using namespace dos::literals;

namespace {

using key::kEnter, key::kEscape, key::kF10, key::kF9, key::kNone;

KeyCode Char(char c) {
  return key::ForCharacter(static_cast<uint8_t>(c));
}

KeyCode Edit(EditorTest& t, const char* fileName, std::initializer_list<KeyCode> keys,
             int capacity = 30000) {
  t.terminal.PushKeys(keys);
  return EditTextFile(t.kit, 1, 1, 78, 22, capacity, dos::Resolve(fileName), fileName, 4, nullptr);
}

// In a death test: edits the note with keys until the read numbered atRead, where signal stops
// the program.
void EditUntilStopped(const char* fileName, int atRead, int signal,
                      std::initializer_list<KeyCode> keys) {
  EditorTest t;
  InstallInterruptHandlers();
  t.terminal.onRead = [atRead, signal](int n) {
    if (n == atRead) std::raise(signal);
  };
  Edit(t, fileName, keys);
}

int EntriesIn(const std::string& path) {
  namespace fs = std::filesystem;
  return static_cast<int>(std::distance(fs::directory_iterator(path), fs::directory_iterator{}));
}

// The state directory inside the test's directory for as long as it lives.
struct StateHome : ScopedEnv {
  explicit StateHome(const std::string& dir) : ScopedEnv("XDG_STATE_HOME", dir + "/state") {}
};

TEST(EditTextFile, ANewFile) {
  struct Case {
    KeyCode key;
    bool created;
  } cases[] = {{kEscape, false}, {kF10, true}, {kF9, true}};
  for (const Case& c : cases) {
    TempDir dir;
    EditorTest t;
    EXPECT_EQ(Edit(t, "NIEUW.VBK", {c.key}), c.key);
    EXPECT_EQ(dir.Exists("NIEUW.VBK"), c.created) << std::hex << c.key;
    if (c.created) {
      EXPECT_EQ(dir.Read("NIEUW.VBK"), "\r\n");
    }
    EXPECT_EQ(t.Row(23).substr(67, 12), std::string(8, '\xC4') + "1/1\xC4");
  }
}

TEST(EditTextFile, SavesOnF9AndF10AndNotOnEscape) {
  struct Case {
    KeyCode key;
    const char* bytes;
  } cases[] = {
      {kF10, "\t xoud\r\ntwee\r\n"}, {kF9, "\t xoud\r\ntwee\r\n"}, {kEscape, "     oud  \r\ntwee"}};
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("T.VBK", "     oud  \r\ntwee");
    EditorTest t;
    EXPECT_EQ(Edit(t, "T.VBK",
                   {key::kEnd, key::kHome, key::kRight, key::kRight, key::kRight, key::kRight,
                    key::kRight, Char('x'), c.key}),
              c.key);
    EXPECT_EQ(dir.Read("T.VBK"), c.bytes) << std::hex << c.key;
    // The window shows the file's name, centred.
    EXPECT_EQ(t.Row(0).substr(38, 5), "T.VBK");
  }
}

TEST(EditTextFile, AFailedSaveGoesBackToTheEditorWithTheText) {
  TempDir dir;
  const std::string old = "oud\r\n";
  dir.Write("T.VBK", old);
  long operations = 0;
  {
    EditorTest t;
    long before = dos::WriteOperationCount();
    ASSERT_EQ(Edit(t, "T.VBK", {kF10}), kF10);
    operations = dos::WriteOperationCount() - before;
  }
  ASSERT_GT(operations, 0);
  for (long n = 1; n <= operations; ++n) {
    dir.Write("T.VBK", old);
    EditorTest t;
    dos::FailNthWrite(n, EIO);
    // x, F10 (fails), the message times out, F10 again.
    EXPECT_EQ(Edit(t, "T.VBK", {Char('x'), kF10, kNone, kF10}), kF10) << n;
    dos::FailNthWrite(0, 0);
    EXPECT_TRUE(t.terminal.Shows("Bestand T.VBK is niet te bewaren!")) << n;
    EXPECT_EQ(dir.Read("T.VBK"), "xoud\r\n") << n;
    EXPECT_EQ(EntriesIn(dir.path()), 1) << n;
    // The editor came back as it was: the change mark and the cursor after the x.
    EXPECT_EQ(t.terminal.reads.back().screen.cursorX, 2) << n;
    EXPECT_EQ(t.Row(23).substr(67, 12),
              "\xC4\xC4\xC4\xC4\xC4\xC4*\xC4"
              "1/1\xC4")
        << n;
  }
}

// The message says why, under it in the same box, where the system's reason is one to tell.
TEST(EditTextFile, AFailedSaveSaysWhy) {
  struct Case {
    int error;
    const char* reason;  // "" for none
  } cases[] = {
      {EACCES, "Geen toestemming om te schrijven!"},
      {EPERM, "Geen toestemming om te schrijven!"},
      {ENOSPC, "De schijf is vol!"},
      {EDQUOT, "Het schijfquotum is op!"},
      {EROFS, "Het bestandssysteem is alleen-lezen!"},
      {EFBIG, "Het bestand wordt te groot!"},
      {EIO, "Fout bij het schrijven naar de schijf!"},
      {ENAMETOOLONG, "Het pad naar het bestand is te lang!"},
      {ENOENT, "De map van het bestand bestaat niet meer!"},
      {EINVAL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    dir.Write("T.VBK", "oud\r\n");
    EditorTest t;
    dos::FailNthWrite(1, c.error);
    EXPECT_EQ(Edit(t, "T.VBK", {Char('x'), kF10, kNone, kEscape}), kEscape);
    dos::FailNthWrite(0, 0);
    EXPECT_EQ(dir.Read("T.VBK"), "oud\r\n");
    const std::string message = "Bestand T.VBK is niet te bewaren!";
    const std::string screen = t.terminal.ReadScreenWith(message);
    const size_t at = screen.find(message);
    ASSERT_NE(at, std::string::npos) << t.terminal.Dump();
    // The row under the message: its text between the box's frame.
    const size_t row = screen.find('\n', at) + 1;
    const size_t column = at - (screen.rfind('\n', at) + 1);
    const std::string under = screen.substr(row, screen.find('\n', row) - row);
    const size_t left = under.rfind('\xB3', column), right = under.find('\xB3', column);
    ASSERT_LT(left, right) << under;
    std::string inside = under.substr(left + 1, right - left - 1);
    inside.erase(0, inside.find_first_not_of(' '));
    inside.erase(inside.find_last_not_of(' ') + 1);
    EXPECT_EQ(inside, c.reason) << screen;
  }
}

// A note with a second name is saved in place, after a copy of its old text. Where its folder
// takes no copy (read-only) and no state directory can be had (no usable home, and the private
// temporary folder's name taken by a link), the note is left alone and the box says why.
TEST(EditTextFile, ASaveWithNowhereForTheOldTextSaysSo) {
  struct Case {
    const char* what;
    bool stateDirectory;
    const char* note;
  } cases[] = {
      {"no state directory: nothing written, and why", false, "oud\r\n"},
      {"the state directory takes the copy: saved", true, "xoud\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("T.VBK", "oud\r\n");
    ASSERT_EQ(link("T.VBK", "TWEEDE.VBK"), 0);
    dir.Write("thuis-bestand", "geen map");
    ASSERT_EQ(mkdir("tmp", 01777), 0);
    ScopedEnv home("HOME", dir.path() + "/thuis-bestand");
    ScopedEnv stateHome("XDG_STATE_HOME",
                        c.stateDirectory ? dir.path() + "/state" : dir.path() + "/thuis-bestand");
    ScopedEnv tmpdir("TMPDIR", dir.path() + "/tmp");
    ASSERT_EQ(symlink(dir.path().c_str(), ("tmp/vindbak-" + std::to_string(geteuid())).c_str()), 0);
    EditorTest t;
    // The note's folder takes no copy, as a read-only one.
    dos::FailWriteAfterBytes(0, EACCES);
    EXPECT_EQ(Edit(t, "T.VBK", {Char('x'), kF10, kNone, kEscape}),
              c.stateDirectory ? kF10 : kEscape);
    dos::FailWriteAfterBytes(-1, 0);
    EXPECT_EQ(dir.Read("T.VBK"), c.note);
    EXPECT_EQ(t.terminal.Shows("Bestand T.VBK is niet te bewaren!"), !c.stateDirectory);
    EXPECT_EQ(t.terminal.Shows("Geen map om eerst de oude tekst te bewaren!"), !c.stateDirectory)
        << t.terminal.Dump();
  }
}

TEST(EditTextFile, AFileThatCannotBeWrittenCanStillBeLeftWithEscape) {
  TempDir dir;
  EditorTest t;
  EXPECT_EQ(Edit(t, "geen/NIEUW.VBK", {Char('x'), kF10, kNone, Char('y'), kF9, kNone, kEscape}),
            kEscape);
  EXPECT_TRUE(t.terminal.Shows("Bestand NIEUW.VBK is niet te bewaren!"));
  EXPECT_EQ(EntriesIn(dir.path()), 0);
  EXPECT_EQ(t.terminal.PendingKeys(), 0u);
}

TEST(EditTextFile, ATextLongerThanTheCapacityIsNotOpened) {
  TempDir dir;
  const std::string text = "1\r\n2\r\n3\r\n4\r\n";
  dir.Write("LANG.VBK", text);
  EditorTest t;
  EXPECT_EQ(Edit(t, "LANG.VBK", {kNone, Char('x'), kF10}, 3), 0);
  EXPECT_TRUE(t.terminal.Shows("Bestand LANG.VBK is te lang voor de editor!"));
  EXPECT_EQ(t.terminal.PendingKeys(), 2u) << "the editor must not run";
  EXPECT_EQ(dir.Read("LANG.VBK"), text);
  // Exactly the capacity is fine.
  EditorTest u;
  EXPECT_EQ(Edit(u, "LANG.VBK", {kF10}, 4), kF10);
  EXPECT_EQ(dir.Read("LANG.VBK"), text);
}

TEST(EditTextFile, NoMemoryGivesZeroAndTheNextCallStartsClean) {
  TempDir dir;
  std::string text;  // more than two of the blocks the loaded lines share
  for (int i = 0; i < 3000; ++i) text += "regel " + std::to_string(i) + Repeat('x', 50) + "\r\n";
  dir.Write("T.VBK", text);
  long taken = 0;  // the line table and the blocks
  {
    EditorTest t;
    long before = heap::AllocationCount();
    ASSERT_EQ(Edit(t, "T.VBK", {kF10}), kF10);
    taken = heap::AllocationCount() - before;
  }
  ASSERT_GE(taken, 4);
  for (long n = 1; n <= taken; ++n) {
    EditorTest t;
    long live = heap::LiveAllocations();
    heap::FailNth(n);
    EXPECT_EQ(Edit(t, "T.VBK", {kF10}), 0) << n;
    heap::FailNth(0);
    EXPECT_EQ(t.terminal.PendingKeys(), 1u) << n;
    EXPECT_EQ(heap::LiveAllocations(), live) << n;
  }
  EditorTest t;
  EXPECT_EQ(Edit(t, "T.VBK", {key::kCtrlPgDn, kEscape}), kEscape);
  EXPECT_EQ(t.Row(23).substr(61, 18), std::string(8, '\xC4') + "3000/3000\xC4");
}

TEST(EditTextFileDeathTest, AStopSignalWithoutAChangeWritesNothing) {
  TempDir dir;
  dir.Write("notitie.vbk", "oud\r\n");
  EXPECT_EXIT(EditUntilStopped("NOTITIE.VBK", 2, SIGHUP, {key::kEnd, key::kDown, kF10}),
              testing::ExitedWithCode(128 + SIGHUP), "^$");
  EXPECT_EQ(EntriesIn(dir.path()), 1);
  EXPECT_EQ(dir.Read("notitie.vbk"), "oud\r\n");
}

TEST(EditTextFileDeathTest, AnEarlierRecoveryFileIsNeverReplaced) {
  TempDir dir;
  StateHome state(dir.path());
  dir.Write("notitie.vbk", "oud\r\n");
  dir.Write("notitie.vbk.herstel", "eerder gered\r\n");
  EXPECT_EXIT(
      {
        EditorTest t;
        InstallInterruptHandlers();
        t.terminal.onRead = [](int n) {
          if (n == 3) std::raise(SIGHUP);
        };
        // Nee to the offer, then an edit.
        Edit(t, "NOTITIE.VBK", {Char('n'), key::kEnd, Char('!'), kF10});
      },
      testing::ExitedWithCode(128 + SIGHUP),
      "vindbak: de niet bewaarde tekst van /.*/notitie.vbk staat in /.*/notitie.vbk.herstel.2\n");
  EXPECT_EQ(dir.Read("notitie.vbk.herstel"), "eerder gered\r\n");
  EXPECT_EQ(dir.Read("notitie.vbk.herstel.2"), "oud!\r\n");
  EXPECT_EQ(dir.Read("notitie.vbk"), "oud\r\n");
}

TEST(EditTextFileDeathTest, AFolderThatTakesNoRecoveryFileSendsItToTheStateDirectory) {
  TempDir dir;
  StateHome state(dir.path());
  dir.Write("notitie.vbk", "oud\r\n");
  const std::string spare =
      dir.path() + "/state/vindbak/" +
      dos::SpareName(dos::DiskPath::FromDisk(dir.path() + "/notitie.vbk")).Bytes() + ".herstel";
  EXPECT_EXIT(
      {
        EditorTest t;
        InstallInterruptHandlers();
        t.terminal.onRead = [](int n) {
          if (n != 2) return;
          dos::FailWriteAfterBytes(0, ENOSPC);  // the folder is full
          std::raise(SIGTERM);
        };
        Edit(t, "NOTITIE.VBK", {key::kEnd, Char('!'), kF10});
      },
      testing::ExitedWithCode(128 + SIGTERM),
      "de niet bewaarde tekst van /.*/notitie.vbk staat in "
      "/.*/state/vindbak/%.*%notitie.vbk.herstel");
  EXPECT_EQ(dir.Read(spare.substr(dir.path().size() + 1)), "oud!\r\n");
  EXPECT_FALSE(dir.Exists("notitie.vbk.herstel"));
  EXPECT_EQ(dir.Read("notitie.vbk"), "oud\r\n");
}

TEST(EditTextFileDeathTest, AStopSignalKeepsTheUnsavedTextBesideTheNote) {
  TempDir dir;
  dir.Write("notitie.vbk", "oud\r\n");
  EXPECT_EXIT(EditUntilStopped("NOTITIE.VBK", 4, SIGTERM,
                               {key::kEnd, key::kEnter, Char('y'), Char('z'), kF10}),
              testing::ExitedWithCode(128 + SIGTERM), "");
  EXPECT_EQ(dir.Read("notitie.vbk.herstel"), "oud\r\nyz\r\n");
  EXPECT_EQ(dir.Read("notitie.vbk"), "oud\r\n");
}

// ---- notes that must not be lost ----

TEST(EditTextFile, ANoteThatCannotBeReadWholeIsNotEdited) {
  const std::string big = std::string(70000, 'r') + "\r\n";
  // A 0x1A behind the first line hides the rest of the note from text mode.
  const std::string hidden =
      std::string("Boodschappen\r\n\x1A", 15) + "\r\n" + "melk, brood, kaas, eieren en koffie\r\n";
  struct Case {
    const char* what;
    std::function<void(TempDir&)> arrange;
    const char* message;
  } cases[] = {
      {"a directory of that name", [](TempDir& d) { d.Write("T.VBK/x", ""); },
       "Bestand T.VBK is niet te lezen!"},
      {"a read error part-way",
       [&big](TempDir& d) {
         d.Write("T.VBK", big);
         dos::FailNthRead(2, EIO);
       },
       "Bestand T.VBK is niet te lezen!"},
      {"NUL bytes", [](TempDir& d) { d.Write("T.VBK", std::string("een\0twee\r\n", 10)); },
       "Bestand T.VBK bevat nul-tekens en is niet te wijzigen!"},
      {"a 0x1A before the end", [&hidden](TempDir& d) { d.Write("T.VBK", hidden); },
       "Bestand T.VBK bevat een Ctrl-Z en is niet te wijzigen!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.arrange(dir);
    std::string before = dir.Exists("T.VBK/x") ? "" : dir.Read("T.VBK");
    EditorTest t;
    // The message's time-out, then keys that would save if an editor ran.
    EXPECT_EQ(Edit(t, "T.VBK", {kNone, Char('x'), kF10}, 2000), 0);
    dos::FailNthRead(0, 0);
    EXPECT_EQ(t.terminal.PendingKeys(), 2u) << "the editor must not run";
    EXPECT_TRUE(t.terminal.Shows(c.message));
    if (!before.empty()) {
      EXPECT_EQ(dir.Read("T.VBK"), before);
    }
    EXPECT_EQ(EntriesIn(dir.path()), 1);
  }
  // One 0x1A as the very last byte, as DOS editors leave it, hides nothing.
  TempDir dir;
  dir.Write("T.VBK", "abc\r\n\x1A");
  EditorTest t;
  EXPECT_EQ(Edit(t, "T.VBK", {Char('x'), kF10}), kF10);
  EXPECT_EQ(dir.Read("T.VBK"), "xabc\r\n");
}

TEST(EditTextFile, ALongNameIsCutInAMessageButNotTheMessagesEnd) {
  const std::string name = "EEN-HEEL-LANGE-NAAM-VAN-EEN-NOTITIE-OVER-IETS.VBK";
  struct Case {
    const char* what;
    std::string contents;  // empty: no note, in a directory that is not there
    int capacity;
    const char* ending;
    bool directory = false;  // a directory stands under the note's name
  } cases[] = {
      {"a directory of that name", "", 2000, " is niet te lezen!", true},
      {"NUL bytes", std::string("een\0twee\r\n", 10), 2000,
       " bevat nul-tekens en is niet te wijzigen!"},
      {"a 0x1A before the end", std::string("een\r\n\x1Atwee\r\n", 12), 2000,
       " bevat een Ctrl-Z en is niet te wijzigen!"},
      {"too long for the editor", "1\r\n2\r\n3\r\n4\r\n", 3, " is te lang voor de editor!"},
      {"a save that cannot be made", "", 2000, " is niet te bewaren!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = name;
    if (c.directory)
      dir.Write(name + "/x", "");
    else if (c.contents.empty())
      path = "geen/" + name;
    else
      dir.Write(name, c.contents);
    EditorTest t;
    t.terminal.PushKeys({kNone, Char('x'), kF10, kNone, kEscape});
    EditTextFile(t.kit, 1, 1, 78, 22, c.capacity, dos::Resolve(path.c_str()), path.c_str(), 4,
                 nullptr);
    EXPECT_TRUE(t.terminal.Shows("Bestand EEN-HEEL-LANGE")) << "no message";
    EXPECT_TRUE(t.terminal.Shows(c.ending));
  }
}

// The note is the file that was opened, by its exact name: what happens to it on disk while it is
// open is seen, however the change hides (the same size and times, a rename over it, a removal),
// and a twin in another case is never the one written.
TEST(EditTextFile, TheNoteOnDiskIsTheOneThatWasOpened) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> meanwhile;  // done to the note while it is open
    const char* message;                            // the question F10 asks first
    std::initializer_list<KeyCode> answers;
    const char* note;  // T.VBK at the end, "" for none
  } cases[] = {
      {"the same size in the same second, the times set back",
       [](const TempDir& d) {
         struct stat st {};
         stat("T.VBK", &st);
         d.Write("T.VBK", "hun\r\n");
         const struct timespec times[2] = {st.st_atim, st.st_mtim};
         utimensat(AT_FDCWD, "T.VBK", times, 0);
       },
       "Bestand T.VBK is intussen gewijzigd!",
       {Char('n'), kEscape},
       "hun\r\n"},
      {"replaced by a rename under the same times",
       [](const TempDir& d) {
         struct stat st {};
         stat("T.VBK", &st);
         d.Write("nieuw", "oud\r\n");
         const struct timespec times[2] = {st.st_atim, st.st_mtim};
         utimensat(AT_FDCWD, "nieuw", times, 0);
         rename("nieuw", "T.VBK");
       },
       "Bestand T.VBK is intussen gewijzigd!",
       {Char('n'), kEscape},
       "oud\r\n"},
      {"deleted, with a twin in another case beside it; Nee",
       [](const TempDir&) { unlink("T.VBK"); },
       "Bestand T.VBK is intussen verwijderd!",
       {Char('n'), kEscape},
       ""},
      {"deleted, with a twin in another case beside it; Ja makes it anew",
       [](const TempDir&) { unlink("T.VBK"); },
       "Bestand T.VBK is intussen verwijderd!",
       {Char('j')},
       "xoud\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("T.VBK", "oud\r\n");
    dir.Write("t.vbk", "tweeling\r\n");
    EditorTest t;
    t.terminal.onRead = [&](int n) {
      if (n == 2) c.meanwhile(dir);
    };
    t.terminal.PushKeys({Char('x'), kF10});
    t.terminal.PushKeys(c.answers);
    EditTextFile(t.kit, 1, 1, 78, 22, 30000, "T.VBK"_disk, "T.VBK", 4, nullptr);
    EXPECT_TRUE(t.terminal.Shows(c.message)) << t.terminal.Dump();
    EXPECT_EQ(dir.Exists("T.VBK") ? dir.Read("T.VBK") : "", c.note);
    EXPECT_EQ(dir.Read("t.vbk"), "tweeling\r\n");
    EXPECT_EQ(t.terminal.PendingKeys(), 0u);
  }
}

// A note whose folder is removed while it is open cannot be saved, and the box says why; the
// text stays in the editor, and nothing is written anywhere else.
TEST(EditTextFile, ANoteWhoseFolderIsGoneSaysSo) {
  TempDir dir;
  dir.Write("Map/T.VBK", "oud\r\n");
  dos::Folder folder;
  ASSERT_TRUE(folder.Open(dos::Resolve("Map")));
  EditorTest t;
  t.terminal.onRead = [&](int n) {
    if (n == 2) std::filesystem::remove_all(dir.path() + "/Map");
  };
  // Ja at "intussen verwijderd" tries to make it anew; then back in the editor.
  t.terminal.PushKeys({Char('x'), kF10, Char('j'), kNone, kEscape, Char('n')});
  EditTextFile(t.kit, 1, 1, 78, 22, 30000, folder / "T.VBK"_disk, "T.VBK", 4, nullptr);
  EXPECT_TRUE(t.terminal.Shows("Bestand T.VBK is intussen verwijderd!")) << t.terminal.Dump();
  const std::string screen = t.terminal.ReadScreenWith("Bestand T.VBK is niet te bewaren!");
  EXPECT_NE(screen.find("De map van het bestand bestaat niet meer!"), std::string::npos)
      << t.terminal.Dump();
  EXPECT_EQ(EntriesIn(dir.path()), 0);
}

// A save in place cut off between its writes (a kill, a power cut) leaves a torn note and the
// whole old text in NAME.VBK.oud: the next F5 says so and offers it, and saving it removes it.
TEST(EditTextFile, TheCopyOfACutOffSaveInPlaceIsOffered) {
  struct Case {
    const char* what;
    std::initializer_list<KeyCode> keys;
    const char* note;
    bool copyStays;
    bool linked;  // T.VBK a link to the note elsewhere: its copy stands beside the link
  } cases[] = {
      {"Ja edits the old text", {Char('j'), kF10}, "de hele oude tekst\r\n", false, false},
      {"Nee edits the note", {Char('n'), kF10}, "de nieuwe beg tekst\r\n", true, false},
      {"a linked note, Ja", {Char('j'), kF10}, "de hele oude tekst\r\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    StateHome state(dir.path());
    const std::string note = c.linked ? "elders/ECHT.VBK" : "T.VBK";
    dir.Write(note, "de nieuwe beg tekst\r\n");  // the new start and the old rest
    if (c.linked) {
      ASSERT_EQ(symlink(note.c_str(), "T.VBK"), 0);
    }
    dir.Write("T.VBK.oud", "de hele oude tekst\r\n");
    EditorTest t;
    t.terminal.PushKeys(c.keys);
    EXPECT_EQ(EditTextFile(t.kit, 1, 1, 78, 22, 30000, "T.VBK"_disk, "T.VBK", 4, nullptr), kF10);
    EXPECT_TRUE(t.terminal.Shows("Van T.VBK is de oude tekst bewaard gebleven:"));
    EXPECT_TRUE(t.terminal.Shows("Herstel?"));
    EXPECT_EQ(dir.Read(note), c.note);
    EXPECT_EQ(dir.Exists("T.VBK.oud"), c.copyStays);
  }
}

// A change made while "Bewaren?" waits for its answer is a change the answer did not see.
TEST(EditTextFile, AChangeWhileTheQuestionIsUpIsAskedAboutAgain) {
  TempDir dir;
  dir.Write("T.VBK", "oud\r\n");
  EditorTest t;
  t.terminal.onRead = [&](int n) {
    if (n == 2) dir.Write("T.VBK", "hun eerste\r\n");
    if (n == 3) dir.Write("T.VBK", "hun tweede tekst\r\n");  // the question is up
  };
  t.terminal.PushKeys({Char('x'), kF10, Char('j'), Char('n'), kEscape});
  EXPECT_EQ(EditTextFile(t.kit, 1, 1, 78, 22, 30000, "T.VBK"_disk, "T.VBK", 4, nullptr), kEscape);
  EXPECT_EQ(dir.Read("T.VBK"), "hun tweede tekst\r\n");
  EXPECT_EQ(t.terminal.ReadsShowing("Bewaren?"), 2);
}

TEST(EditTextFile, ANoteChangedOnDiskMeanwhileIsNotOverwrittenWithoutAQuestion) {
  struct Case {
    const char* what;
    std::string theirs;                      // written on disk while the note is open
    std::initializer_list<KeyCode> answers;  // after F10
    const char* result;
    KeyCode ending;
  } cases[] = {
      {"Nee goes back to the editor",
       "hun tekst\r\n",
       {Char('n'), Char('y'), kEscape},
       "hun tekst\r\n",
       kEscape},
      {"Enter keeps Nee", "hun tekst\r\n", {kEnter, kEscape}, "hun tekst\r\n", kEscape},
      {"Ja overwrites", "hun tekst\r\n", {Char('j')}, "xoud\r\n", kF10},
      {"the same size, another time", "OUD\r\n", {Char('n'), kEscape}, "OUD\r\n", kEscape},
      {"Nee, then F10 asks again", "hun tekst\r\n", {Char('n'), kF10, Char('j')}, "xoud\r\n", kF10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("T.VBK", "oud\r\n");
    EditorTest t;
    t.terminal.onRead = [&](int n) {
      if (n != 2) return;
      dir.Write("T.VBK", c.theirs);
      struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
      utimensat(AT_FDCWD, "T.VBK", times, 0);
    };
    t.terminal.PushKeys({Char('x'), kF10});
    t.terminal.PushKeys(c.answers);
    EXPECT_EQ(EditTextFile(t.kit, 1, 1, 78, 22, 30000, dos::Resolve("T.VBK"), "T.VBK", 4, nullptr),
              c.ending);
    EXPECT_EQ(dir.Read("T.VBK"), c.result);
    EXPECT_TRUE(t.terminal.Shows("Bestand T.VBK is intussen gewijzigd!"));
    EXPECT_TRUE(t.terminal.Shows("Bewaren?"));
    EXPECT_EQ(t.terminal.PendingKeys(), 0u);
  }
  // Unchanged on disk: no question.
  TempDir dir;
  dir.Write("T.VBK", "oud\r\n");
  EditorTest t;
  EXPECT_EQ(Edit(t, "T.VBK", {Char('x'), kF10}), kF10);
  EXPECT_EQ(dir.Read("T.VBK"), "xoud\r\n");
  EXPECT_FALSE(t.terminal.Shows("Bewaren?"));
}

TEST(EditTextFile, ASaveKeepsTheNotesOwnerAndItsOtherNames) {
  TempDir dir;
  dir.Write("T.VBK", "oud\r\n");
  ASSERT_EQ(link("T.VBK", "ANDER.VBK"), 0);
  ASSERT_EQ(chown("T.VBK", 65534, 65534), 0);
  ASSERT_EQ(chmod("T.VBK", 0660), 0);
  dos::RefuseChown(true);  // as for a member of the note's group who is not its owner
  EditorTest t;
  EXPECT_EQ(Edit(t, "T.VBK", {Char('x'), kF10}), kF10);
  dos::RefuseChown(false);
  EXPECT_EQ(dir.Read("ANDER.VBK"), "xoud\r\n");
  struct stat st {};
  ASSERT_EQ(stat("T.VBK", &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(EntriesIn(dir.path()), 2) << "no copy of the old text is left";
}

TEST(EditTextFile, ASaveThatFailsPartWayKeepsTheNoteAndTheText) {
  TempDir dir;
  StateHome state(dir.path());
  dir.Write("T.VBK", "oud\r\n");
  ASSERT_EQ(link("T.VBK", "ANDER.VBK"), 0);
  EditorTest t;
  // In place: the copy of the old bytes (5) goes through, the overwrite fails after 2 bytes.
  dos::FailWriteAfterBytes(7, EIO);
  EXPECT_EQ(Edit(t, "T.VBK", {Char('x'), kF10, kNone, key::kEnd, Char('y'), kF10}), kF10);
  EXPECT_TRUE(t.terminal.Shows("Bestand T.VBK is niet te bewaren!"));
  EXPECT_EQ(dir.Read("ANDER.VBK"), "xoudy\r\n") << "the text stayed in the editor";
  EXPECT_EQ(EntriesIn(dir.path()), 2);
}

TEST(EditTextFile, ARecoveryFileIsOfferedInsteadOfTheNote) {
  struct Case {
    const char* what;
    const char* recovery;  // where it lies, relative to the test's directory
    std::initializer_list<KeyCode> keys;
    const char* note;
    bool recoveryStays;
  } cases[] = {
      {"Ja edits and saves the recovered text",
       "notitie.vbk.herstel",
       {Char('j'), kF10},
       "hersteld\r\n",
       false},
      {"Nee edits the note", "notitie.vbk.herstel", {Char('n'), Char('x'), kF10}, "xoud\r\n", true},
      {"Escape after Ja keeps both", "notitie.vbk.herstel", {Char('j'), kEscape}, "oud\r\n", true},
      {"the newest of several", "notitie.vbk.herstel.2", {Char('j'), kF10}, "hersteld\r\n", false},
      {"in the state directory",
       "state/vindbak/%SPARE%.herstel",
       {Char('j'), kF10},
       "hersteld\r\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    StateHome state(dir.path());
    dir.Write("notitie.vbk", "oud\r\n");
    std::string where = c.recovery;
    size_t spare = where.find("%SPARE%");
    if (spare != std::string::npos)
      where.replace(spare, 7,
                    dos::SpareName(dos::DiskPath::FromDisk(dir.path() + "/notitie.vbk")).Bytes());
    if (where == "notitie.vbk.herstel.2") {
      dir.Write("notitie.vbk.herstel", "ouder\r\n");
      struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
      utimensat(AT_FDCWD, "notitie.vbk.herstel", times, 0);
    }
    dir.Write(where, "hersteld\r\n");
    EditorTest t;
    EXPECT_EQ(Edit(t, "NOTITIE.VBK", c.keys), *(c.keys.end() - 1));
    EXPECT_EQ(dir.Read("notitie.vbk"), c.note);
    EXPECT_EQ(dir.Exists(where), c.recoveryStays);
    // The note as it is named on disk, whatever the name typed.
    EXPECT_TRUE(t.terminal.Shows("Van notitie.vbk is niet bewaarde tekst gevonden:"));
    EXPECT_TRUE(t.terminal.Shows("Herstel?"));
    EXPECT_EQ(t.terminal.PendingKeys(), 0u);
    if (where == "notitie.vbk.herstel.2") {
      // Saved, the older one goes too: the next F5 would offer it over this save.
      EXPECT_FALSE(dir.Exists("notitie.vbk.herstel"));
    }
  }
}

// A text a hang-up kept was made from the note as it was then: a save made since (a colleague's,
// or the user's own after another hang-up) is asked about before F10 writes the text over it.
TEST(EditTextFileDeathTest, ARecoveredTextAsksBeforeOverwritingALaterSave) {
  struct Case {
    const char* what;
    const char* later;  // what the note holds when the recovery file is taken, none: unchanged
    std::initializer_list<KeyCode> keys;
    KeyCode result;
    bool asked;
    const char* note;
  } cases[] = {
      {"the note as it was: saved without a question",
       nullptr,
       {Char('j'), kF10},
       kF10,
       false,
       "oud!\r\n"},
      {"saved since, same size, same second: Nee keeps that save",
       "new\r\n",
       {Char('j'), kF10, Char('n'), kEscape},
       kEscape,
       true,
       "new\r\n"},
      {"saved since: Ja writes the recovered text all the same",
       "nieuwer\r\n",
       {Char('j'), kF10, Char('j')},
       kF10,
       true,
       "oud!\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    StateHome state(dir.path());
    dir.Write("notitie.vbk", "oud\r\n");
    EXPECT_EXIT(EditUntilStopped("NOTITIE.VBK", 2, SIGHUP, {key::kEnd, Char('!'), kF10}),
                testing::ExitedWithCode(128 + SIGHUP), "notitie.vbk.herstel\n");
    ASSERT_EQ(dir.Read("notitie.vbk.herstel"), "oud!\r\n");
    if (c.later) dir.Write("notitie.vbk", c.later);
    EditorTest t;
    EXPECT_EQ(Edit(t, "NOTITIE.VBK", c.keys), c.result);
    EXPECT_EQ(t.terminal.Shows("Bestand notitie.vbk is intussen gewijzigd!"), c.asked);
    EXPECT_EQ(dir.Read("notitie.vbk"), c.note);
    EXPECT_EQ(t.terminal.PendingKeys(), 0u);
  }
}

TEST(EditTextFile, ARecoveredTextTheEditorCannotHoldEditsNothing) {
  TempDir dir;
  StateHome state(dir.path());
  dir.Write("N.VBK", "oud\r\n");
  dir.Write("N.VBK.herstel", std::string("ge\0red\r\n", 8));
  EditorTest t;
  // Ja, the message's time-out, then keys that would save if an editor ran.
  EXPECT_EQ(Edit(t, "N.VBK", {Char('j'), kNone, Char('x'), kF10}), 0);
  EXPECT_EQ(t.terminal.PendingKeys(), 2u);
  EXPECT_TRUE(t.terminal.Shows("Bestand N.VBK.herstel bevat nul-tekens"));
  EXPECT_EQ(dir.Read("N.VBK"), "oud\r\n");
  EXPECT_TRUE(dir.Exists("N.VBK.herstel"));
}

TEST(EditTextFile, TheRecoveredTextShowsTheChangeMark) {
  TempDir dir;
  StateHome state(dir.path());
  dir.Write("N.VBK", "oud\r\n");
  dir.Write("N.VBK.herstel", "een\r\ntwee\r\n");
  EditorTest t;
  EXPECT_EQ(Edit(t, "N.VBK", {Char('j'), kEscape}), kEscape);
  const Screen& editing = t.terminal.reads.back().screen;
  std::string bottom = RowText(editing, 23);
  EXPECT_NE(bottom.find("*\3041/2"), std::string::npos) << bottom;
}

// ---- the name form ----

struct FormCase {
  const char* what;
  std::initializer_list<KeyCode> formKeys;
  bool edits;
};

class EditFromListTest : public ::testing::Test {
 protected:
  TempDir dir;
  EditorTest t;
  char path[kPathBufferSize] = {};
  dos::DiskPath note = dos::DiskPath::Spelled("langenaam.vbk");

  void SetUp() override {
    dir.Write("langenaam.vbk", "~sleutel~ oud\r\n");
    std::snprintf(path, sizeof path, "langenaam.vbk");
  }
};

TEST_F(EditFromListTest, KeepingTheOfferedLongNameEditsThatFile) {
  t.terminal.PushKeys({kEnter, Char('x'), kF10});
  EditFromList(t.kit, t.table(), path, note);
  EXPECT_STREQ(path, "langenaam.vbk");
  EXPECT_EQ(dir.Read("langenaam.vbk"), "x~sleutel~ oud\r\n");
  EXPECT_EQ(EntriesIn(dir.path()), 2) << "the note and the index, no new note";
  EXPECT_EQ(t.table().fileCount, 1) << "the index was brought up to date";

  // The form: the main status line, the title, the offered name.
  const Screen& form = t.terminal.reads.front().screen;
  std::string bottom = RowText(form, 24), all;
  EXPECT_NE(bottom.find("Escape Stop"), std::string::npos);
  EXPECT_TRUE(t.terminal.Shows(" Wijzig bestandenlijst "));
  EXPECT_TRUE(t.terminal.Shows(" LANGENAAM "));
  // The editor's window fills the screen above the status line, titled with the path as it
  // stands on disk.
  EXPECT_EQ(t.Row(0).substr(34, 13), "langenaam.vbk");
  EXPECT_EQ(t.Row(23)[79], '\xD9');
}

TEST(EditFromList, ALongNameOfferedIsShownWholeAsFarAsTheFormHoldsIt) {
  struct Case {
    std::string name;   // the listed note
    std::string shown;  // what the form's field shows of it, a blank either side
  } cases[] = {
      {"Notulen bestuursvergadering 2024-03-12.vbk", " NOTULEN BESTUURSVERGADERING 2024-03-12 "},
      // Beyond the line's room the field shows the start, as it shows any text longer than itself.
      {std::string(70, 'n') + ".vbk", " " + std::string(58, 'N') + " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write(c.name, "tekst\r\n");
    EditorTest t;
    t.terminal.PushKeys({kEscape});
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", c.name.c_str());
    dos::DiskPath chosen = dos::DiskPath::Spelled(c.name);
    EditFromList(t.kit, t.table(), path, chosen);
    EXPECT_TRUE(t.terminal.Shows(c.shown)) << t.terminal.Text();
  }
}

TEST_F(EditFromListTest, ANewNameMakesANewNoteInCapitals) {
  t.terminal.PushKeys(
      {Char('n'), Char('i'), Char('e'), Char('u'), Char('w'), kEnter, Char('t'), kF10});
  EditFromList(t.kit, t.table(), path, note);
  EXPECT_STREQ(path, "NIEUW.VBK");
  EXPECT_EQ(dir.Read("NIEUW.VBK"), "t\r\n");
  EXPECT_EQ(dir.Read("langenaam.vbk"), "~sleutel~ oud\r\n");
  EXPECT_EQ(t.table().fileCount, 2);
}

TEST_F(EditFromListTest, EscapeInTheEditorStillUpdatesTheIndex) {
  t.terminal.PushKeys({kEnter, Char('x'), kEscape});
  EditFromList(t.kit, t.table(), path, note);
  EXPECT_EQ(dir.Read("langenaam.vbk"), "~sleutel~ oud\r\n");
  EXPECT_EQ(t.table().fileCount, 1);
}

TEST_F(EditFromListTest, NamesThatEditNothing) {
  struct Case {
    const char* what;
    std::initializer_list<KeyCode> formKeys;
    const char* message;  // why, or nullptr where nothing is said
  } cases[] = {
      {"Escape", {kEscape}, nullptr},
      {"an empty name", {Char(' '), kEnter}, nullptr},
      {"a name with a slash",
       {Char('a'), Char('/'), Char('b'), kEnter},
       "Een naam mag geen / bevatten!"},
      {"a hidden name",
       {Char('.'), Char('v'), kEnter},
       "Een naam die met een punt begint, is verborgen!"},
      {"only a dot", {Char('.'), kEnter}, "Een naam die met een punt begint, is verborgen!"},
      {"a name the index cannot record",
       {Char(';'), Char('a'), kEnter},
       "Een naam die met ; begint, kan niet in VINDBAK.DAT staan!"},
      {"a control character",
       {Char('a'), static_cast<KeyCode>(0x7F), Char('b'), kEnter},
       "Een naam mag geen stuurtekens bevatten!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::snprintf(path, sizeof path, "langenaam.vbk");
    t.terminal.reads.clear();
    t.terminal.PushKeys(c.formKeys);
    if (c.message) t.terminal.PushKey(kEnter);  // closes the message
    t.terminal.PushKey(kF10);                   // left unread unless an editor ran
    EditFromList(t.kit, t.table(), path, note);
    EXPECT_EQ(t.terminal.PendingKeys(), 1u);
    if (c.message) {
      EXPECT_EQ(t.terminal.ReadsShowing(c.message), 1);
    }
    EXPECT_EQ(t.terminal.ReadsShowing("Bericht"), c.message ? 1 : 0);
    t.terminal.ReadKey(-1);
    EXPECT_STREQ(path, "langenaam.vbk") << "the list comes back on the offered file";
    EXPECT_EQ(EntriesIn(dir.path()), 1);
    EXPECT_EQ(t.table().fileCount, 0);
  }
}

TEST_F(EditFromListTest, AListedNoteRemovedMeanwhileIsSaidToBeGoneAndNotMadeAnew) {
  std::filesystem::remove(dir.path() + "/langenaam.vbk");
  t.terminal.PushKeys({kEnter, kEnter, kF10});  // the form, the message; F10 only for an editor
  EditFromList(t.kit, t.table(), path, note);
  EXPECT_EQ(t.terminal.PendingKeys(), 1u) << "an editor ran";
  EXPECT_EQ(t.terminal.ReadsShowing("Bestand langenaam.vbk is intussen verwijderd!"), 1);
  EXPECT_STREQ(path, "langenaam.vbk") << "the list comes back on the offered file";
  EXPECT_EQ(EntriesIn(dir.path()), 0) << "nothing was made";
}

// The name in the form means one note: the offered name is the listed note whatever blanks its
// name has; a typed name is the whole name, ".VBK" added only where it does not end so already.
TEST_F(EditFromListTest, EveryNameInTheFormMeansOneNote) {
  struct Case {
    const char* what;
    const char* offered;  // the listed note, also on disk
    const char* typed;    // nullptr: Enter on the offered name
    const char* edited;   // the note the editor saved
  } cases[] = {
      {"a blank at the start", " spatie.VBK", nullptr, " spatie.VBK"},
      {"a blank before the dot", "rapport .VBK", nullptr, "rapport .VBK"},
      {"the offered name typed with its extension", "rapport .VBK", "RAPPORT .vbk", "rapport .VBK"},
      {"dots inside a new name", "langenaam.vbk", "Notulen 2024.03.12", "NOTULEN 2024.03.12.VBK"},
      {"a new name ending in .vbk", "langenaam.vbk", "brief.vbk", "BRIEF.VBK"},
      {"in another case", "langenaam.vbk", "lijst.VbK", "LIJST.VBK"},
      {"another extension", "langenaam.vbk", "tekst.txt", "TEKST.TXT.VBK"},
  };
  dir.Write("SPATIE.VBK", "zonder spatie\r\n");
  dir.Write("RAPPORT.VBK", "zonder spatie\r\n");
  dir.Write("NOTULEN 2024.03.VBK", "maart\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write(c.offered, "oud\r\n");
    std::snprintf(path, sizeof path, "%s", c.offered);
    note = dos::DiskPath::Spelled(c.offered);
    if (c.typed)
      for (const char* ch = c.typed; *ch; ++ch) t.terminal.PushKey(Char(*ch));
    t.terminal.PushKeys({kEnter, Char('x'), kF10});
    EditFromList(t.kit, t.table(), path, note);
    EXPECT_EQ(t.terminal.PendingKeys(), 0u);
    EXPECT_STREQ(path, c.edited);
    EXPECT_EQ(dir.Read(c.edited).substr(0, 1), "x");
    dir.Write(c.edited, "oud\r\n");
  }
  EXPECT_EQ(dir.Read("SPATIE.VBK"), "zonder spatie\r\n");
  EXPECT_EQ(dir.Read("RAPPORT.VBK"), "zonder spatie\r\n");
  EXPECT_EQ(dir.Read("NOTULEN 2024.03.VBK"), "maart\r\n");
}

TEST(EditFromList, TheOfferedNameRetypedInAnotherCaseIsTheSameNote) {
  TempDir dir;
  dir.Write("a.b.vbk", "tekst\r\n");
  EditorTest t;
  char path[kPathBufferSize];
  std::snprintf(path, sizeof path, "a.b.vbk");
  dos::DiskPath note = dos::DiskPath::Spelled(path);
  t.terminal.PushKeys({Char('a'), Char('.'), Char('b'), kEnter, Char('x'), kF10});
  EditFromList(t.kit, t.table(), path, note);
  // The list comes back on the note by its name as on disk.
  EXPECT_STREQ(path, "a.b.vbk");
  EXPECT_EQ(dir.Read("a.b.vbk"), "xtekst\r\n");
  EXPECT_FALSE(dir.Exists("A.VBK"));
  EXPECT_EQ(EntriesIn(dir.path()), 2) << "the note and the index";
}

TEST(EditFromList, AnOfferedNoteWhoseNameHoldsAControlCharacterIsEdited) {
  // On disk the byte 0x7F of a name is its code page 437 glyph, U+2302.
  TempDir dir;
  dir.Write("a\342\214\202b.vbk", "tekst\r\n");
  EditorTest t;
  char path[kPathBufferSize];
  std::snprintf(path, sizeof path, "a\177b.vbk");
  dos::DiskPath note = dos::DiskPath::Spelled(path);
  t.terminal.PushKeys({kEnter, Char('x'), kF10});
  EditFromList(t.kit, t.table(), path, note);
  EXPECT_EQ(dir.Read("a\342\214\202b.vbk"), "xtekst\r\n");
  EXPECT_EQ(t.terminal.PendingKeys(), 0u);
}

TEST(EditFromList, ADotInADirectoryName) {
  TempDir dir;
  dir.Write("map.oud/notitie.vbk", "tekst\r\n");
  EditorTest t;
  char path[kPathBufferSize];
  std::snprintf(path, sizeof path, "map.oud/notitie.vbk");
  dos::DiskPath note = dos::DiskPath::Spelled(path);
  t.terminal.PushKeys({kEnter, Char('x'), kF10});
  EditFromList(t.kit, t.table(), path, note);
  EXPECT_STREQ(path, "map.oud/notitie.vbk");
  EXPECT_EQ(dir.Read("map.oud/notitie.vbk"), "xtekst\r\n");
  EXPECT_EQ(EntriesIn(dir.path() + "/map.oud"), 1);
}

// NOTES/ beside notes/ (or Notes/ beside notes/), and a folder whose name holds a character code
// page 437 lacks: the path the file list hands on, directory as it stands on disk, edits and
// saves the note of that directory, and no other.
struct FolderCase {
  const char* folder;  // on disk, UTF-8
  const char* twin;    // beside it, or nullptr
};
const FolderCase kFolderCases[] = {
    {"NOTES", "notes"},
    {"notes", "NOTES"},
    {"Notes", "notes"},
    {"Notities\xE2\x82\xAC", nullptr},
    {"Notities\xE2\x82\xAC/Personeel", "Notities\xE2\x82\xAC/PERSONEEL"},
};

// The path the file list hands on for name, in the folder that is current: as shown, and the
// note on disk.
void ChosenPath(char (&path)[kPathBufferSize], dos::DiskPath& note, const char* name) {
  std::snprintf(path, sizeof path, "%s/%s", dos::Shown(dos::CurrentDir()).c_str(), name);
  note = dos::CurrentDir() / dos::DiskPath::Spelled(name);
}

TEST(EditFromList, TheDirectoryAsItStandsOnDisk) {
  for (const FolderCase& c : kFolderCases) {
    SCOPED_TRACE(c.folder);
    TempDir dir;
    const std::string own = std::string(c.folder) + "/NOTE.VBK";
    dir.Write(own, "eigen\r\n");
    if (c.twin) dir.Write(std::string(c.twin) + "/NOTE.VBK", "tweeling\r\n");
    ASSERT_EQ(chdir(c.folder), 0);
    EditorTest t;
    char path[kPathBufferSize];
    dos::DiskPath note;
    ChosenPath(path, note, "NOTE.VBK");
    const std::string chosen = path;
    t.terminal.PushKeys({kEnter, key::kEnd, Char('x'), kF10});
    EditFromList(t.kit, t.table(), path, note);
    EXPECT_EQ(dir.Read(own), "eigenx\r\n");
    if (c.twin) {
      EXPECT_EQ(dir.Read(std::string(c.twin) + "/NOTE.VBK"), "tweeling\r\n");
    }
    EXPECT_STREQ(path, chosen.c_str());
    // The title shows the path as it stands, not in capitals.
    const std::string last = dos::Shown(dos::CurrentDir().Name());
    EXPECT_NE(t.Row(0).find("/" + last + "/NOTE.VBK"), std::string::npos) << t.Row(0);
    EXPECT_EQ(t.table().fileCount, 1);
  }
}

TEST(EditFromListDeathTest, AStopSignalKeepsTheTextInTheNotesOwnDirectory) {
  for (const FolderCase& c : kFolderCases) {
    SCOPED_TRACE(c.folder);
    TempDir dir;
    const std::string own = std::string(c.folder) + "/note.vbk";
    dir.Write(own, "oud\r\n");
    if (c.twin) dir.Write(std::string(c.twin) + "/note.vbk", "tweeling\r\n");
    ASSERT_EQ(chdir(c.folder), 0);
    EXPECT_EXIT(
        {
          EditorTest t;
          InstallInterruptHandlers();
          char path[kPathBufferSize];
          dos::DiskPath note;
          ChosenPath(path, note, "note.vbk");
          t.terminal.onRead = [](int n) {
            if (n == 4) std::raise(SIGTERM);
          };
          t.terminal.PushKeys({kEnter, key::kEnd, Char('y'), Char('z'), kF10});
          EditFromList(t.kit, t.table(), path, note);
        },
        testing::ExitedWithCode(128 + SIGTERM), "");
    EXPECT_EQ(dir.Read(own + ".herstel"), "oudyz\r\n");
    EXPECT_EQ(dir.Read(own), "oud\r\n");
    if (c.twin) {
      EXPECT_FALSE(dir.Exists(std::string(c.twin) + "/note.vbk.herstel"));
    }
  }
}

}  // namespace
