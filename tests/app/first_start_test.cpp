// The first start outside the notes directory: after the farewell line the shell is told which
// VINDBAK.CFG was written and what goes in it; every other start says nothing more.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/main_menu.h"
#include "app_fixture.h"
#include "support/scoped_env.h"

namespace {

// Standard output and standard error into one file while it lives, so that their order shows.
class ShellOutput {
 public:
  // Flushing first sends text already buffered to the real output instead of the file. Descriptors
  // 1 and 2 then share the one open file and its offset, so lines from both streams land in the
  // order they were written.
  ShellOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    file_ = std::tmpfile();
    savedOut_ = dup(1);
    savedErr_ = dup(2);
    if (file_) {
      dup2(fileno(file_), 1);
      dup2(fileno(file_), 2);
    }
  }
  // A test that leaves early through an ASSERT still gets descriptors 1 and 2 back this way.
  ~ShellOutput() { Text(); }
  // Everything written so far; gives the shell its output back.
  std::string Text() {
    // A savedOut_ of -1 marks the output as given back already, so the destructor restores nothing
    // twice. The text can be taken once: a later call finds file_ null and returns "(no file)".
    if (savedOut_ >= 0) {
      // The flush has to precede dup2, or text still buffered would go to the real output and be
      // absent from the file.
      std::fflush(stdout);
      std::fflush(stderr);
      dup2(savedOut_, 1);
      dup2(savedErr_, 2);
      close(savedOut_);
      close(savedErr_);
      savedOut_ = savedErr_ = -1;
    }
    if (!file_) return "(no file)";
    // The redirected descriptors moved the offset that file_ shares with them to the end of the
    // text, so reading must start again from the top.
    std::rewind(file_);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;) text_.append(buf, n);
    std::fclose(file_);
    file_ = nullptr;
    return text_;
  }

 private:
  FILE* file_ = nullptr;
  int savedOut_ = -1, savedErr_ = -1;
  std::string text_;
};

const std::string kFarewell = "\n\x1b[40;33;1mTot een volgende keer!\x1b[0m\n";

// The note is due only when the defaults were written and none of the default folders is here. A
// valid file of the user's own keeps it away even if its folders are missing, and so does one
// default folder, matched without regard to case or by its first 8 characters.
TEST(FirstStart, WithNoConfiguredFolderHereTheShellLearnsWhereTheNewFileIs) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> folders;
    bool note;
    bool oldFileKept;
  } cases[] = {
      {"an empty directory", {}, {}, true, false},
      {"a default folder, in other case", {}, {"personeel"}, false, false},
      {"a default folder by its first 8 characters", {}, {"Onderwij"}, false, false},
      {"a file, not a folder, of a default name", {{"Gebouwen", "x"}}, {}, true, false},
      {"a file of its own naming missing folders",
       {{"VINDBAK.CFG", "1\r\nAlpha\r\n"}},
       {},
       false,
       false},
      {"an invalid file replaced", {{"VINDBAK.CFG", "xx\r\nAlpha\r\n"}}, {}, true, true},
      {"an invalid file replaced, a default folder here",
       {{"VINDBAK.CFG", "xx\r\nAlpha\r\n"}},
       {"Diversen"},
       false,
       false},
  };
  for (const Case& c : cases) {
    AppTest t;
    for (const auto& [name, bytes] : c.files) t.dir.Write(name, bytes);
    for (const std::string& folder : c.folders) t.dir.Write(folder + "/A.VBK", "a\r\n");
    // Capturing starts after the files are laid out and ends before the checks, so a failure
    // message of the tests does not end up in the text being checked.
    ShellOutput output;
    int status = RunVindbak(t.kit, 2);
    std::string shell = output.Text();
    EXPECT_EQ(status, 0) << c.what;
    // The prefix is asserted, not just expected, because substr below throws when the output is
    // shorter than the farewell.
    ASSERT_EQ(shell.compare(0, kFarewell.size(), kFarewell), 0) << c.what << ": " << shell;
    std::string note = shell.substr(kFarewell.size());
    if (!c.note) {
      EXPECT_EQ(note, "") << c.what;
      continue;
    }
    // The path is compared literally, so symbolic links on the way to the temporary directory are
    // resolved first.
    std::string cfg = std::filesystem::canonical(t.dir.path()).string() + "/VINDBAK.CFG";
    EXPECT_EQ(note.rfind("vindbak: nieuw configuratiebestand: " + cfg + "\n", 0), 0u)
        << c.what << note;
    EXPECT_NE(note.find("Zet de namen van de\nvindbak: mappen met je notities in dat bestand"),
              std::string::npos)
        << c.what << note;
    // VINDBAK.OUD is named exactly when an invalid file was set aside, and it then holds the old
    // bytes unchanged.
    EXPECT_EQ(note.find("VINDBAK.OUD") != std::string::npos, c.oldFileKept) << c.what << note;
    if (c.oldFileKept) {
      EXPECT_EQ(t.dir.Read("VINDBAK.OUD"), "xx\r\nAlpha\r\n") << c.what;
    }
    EXPECT_EQ(note.back(), '\n') << c.what;
    // The file the note names is the default one, there.
    EXPECT_NE(t.dir.Read("VINDBAK.CFG").find("\r\n1\r\nFinanci\x89n\r\n"), std::string::npos)
        << c.what;
  }
}

// A first line of 0 is valid, while 10 and an empty one are not. An invalid file is replaced by
// the defaults and kept under VINDBAK.OUD, or under VINDBAK.OUD.2 when that name is taken by a
// folder.
TEST(FirstStart, TheReaderTellsWhatItWrote) {
  struct Case {
    const char* what;
    const char* file;  // VINDBAK.CFG before, or nullptr
    bool oldIsFolder;  // VINDBAK.OUD is a directory: the invalid file cannot be moved there
    bool defaults;
    const char* keptAs;
  } cases[] = {
      {"no file", nullptr, false, true, ""},
      {"a valid file", "0\r\nAlpha\r\n", false, false, ""},
      {"an invalid file", "10\r\nAlpha\r\n", false, true, "VINDBAK.OUD"},
      {"an invalid file beside a folder VINDBAK.OUD", "\r\nAlpha\r\n", true, true, "VINDBAK.OUD.2"},
  };
  for (const Case& c : cases) {
    AppTest t;
    if (c.file) t.dir.Write("VINDBAK.CFG", c.file);
    if (c.oldIsFolder) t.dir.Write("VINDBAK.OUD/x", "x");
    ConfigWrite wrote;
    wrote.defaults = !c.defaults;  // so that a reader that leaves it alone is caught
    wrote.invalidKeptAs = "so that a reader that leaves it alone is caught";
    ReadConfig(t.config(), t.clock, &wrote);
    EXPECT_EQ(wrote.defaults, c.defaults) << c.what;
    EXPECT_EQ(wrote.invalidKeptAs, c.keptAs) << c.what;
  }
}

// NO_COLOR is for the shell's lines as much as for the screens.
TEST(FirstStart, TheFarewellComesWithoutColourUnderNoColor) {
  // An empty NO_COLOR counts as unset: only a value with something in it removes the colour codes,
  // and the text and its line ends stay the same.
  struct Case {
    const char* noColour;  // nullptr: unset
    std::string farewell;
  } cases[] = {
      {nullptr, kFarewell},
      {"", kFarewell},
      {"1", "\nTot een volgende keer!\n"},
  };
  for (const Case& c : cases) {
    AppTest t;
    t.dir.Write("VINDBAK.CFG", "0\r\nAlpha\r\n");
    ScopedEnv noColour("NO_COLOR");
    if (c.noColour)
      noColour.Set(c.noColour);
    else
      noColour.Unset();
    ShellOutput output;
    EXPECT_EQ(RunVindbak(t.kit, 2), 0);
    EXPECT_EQ(output.Text(), c.farewell) << (c.noColour ? c.noColour : "unset");
  }
}

TEST(FirstStart, AFileThatCannotBeWrittenGetsNoNote) {
  AppTest t;
  // The first write fails as on a full disk. The complaint belongs on the program's screen, the
  // shell gets just the farewell, and no half-made VINDBAK.CFG stays behind.
  dos::FailNthWrite(1, ENOSPC);
  ShellOutput output;
  int status = RunVindbak(t.kit, 2);
  dos::FailNthWrite(0, 0);
  std::string shell = output.Text();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(t.terminal.Shows("VINDBAK.CFG is niet te maken!"));
  EXPECT_EQ(shell, kFarewell);
  EXPECT_FALSE(t.dir.Exists("VINDBAK.CFG"));
}

// The two characters have no place in code page 437, so a path converted for the screen would lose
// them; the shell must get the bytes of the name unchanged.
TEST(FirstStart, ADirectoryNameOutsideCodePage437IsNamedAsOnDisk) {
  AppTest t;
  const std::string folder = "\xe6\xb3\xa8\xe8\xa7\xa3 notes";  // two CJK characters
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  ShellOutput output;
  RunVindbak(t.kit, 2);
  std::string shell = output.Text();
  // The process leaves the folder again before t is torn down.
  ASSERT_EQ(chdir(t.dir.path().c_str()), 0);
  std::string cfg =
      std::filesystem::canonical(t.dir.path()).string() + "/" + folder + "/VINDBAK.CFG";
  EXPECT_NE(shell.find("vindbak: nieuw configuratiebestand: " + cfg + "\n"), std::string::npos)
      << shell;
}

}  // namespace
