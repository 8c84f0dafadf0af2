// VINDBAK.CFG: the default file, the validity rule, the names, and the configuration menu.
#include "app/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "platform/file_save.h"
#include "platform/heap.h"
#include "support/as_nobody.h"

namespace {

// The clock's date is 3 February 1995.
const std::string kDefaultFile =
    ";Dit is een Configuratiebestand bij VINDBAK.EXE (03.02.95)\r\n"
    "1\r\n"
    "Financi\x89n\r\n"
    "Personeel \r\n"
    "Gebouwen\r\n"
    "Onderwijs\r\n"
    "Diversen \r\n";
// The names as the reader hands them over: the blank that ends "Personeel " and "Diversen " in the
// file is gone, and byte 0x89 is the e with diaeresis of code page 437.
const std::vector<std::string> kDefaultNames = {"Financi\x89n", "Personeel", "Gebouwen",
                                                "Onderwijs", "Diversen"};

// Looks at the first subdirCount slots and no further, so the count and the names are checked
// together in one comparison.
std::vector<std::string> NamesOf(const Configuration& p) {
  std::vector<std::string> names;
  for (int i = 0; i < p.subdirCount; ++i) names.push_back(p.subdirNames[i].c_str());
  return names;
}

struct ConfigTest : AppTest, ::testing::Test {
  ConfigTest() { Start(); }
};

TEST_F(ConfigTest, MissingFileIsWrittenWithTheDefaultsAndRead) {
  // Set to the value that is not the default, so that the 1 expected below can only come from the
  // reading.
  config().printerType = 0;
  ShownResult(kit, ReadConfig(config(), clock));
  EXPECT_EQ(dir.Read("VINDBAK.CFG"), kDefaultFile);
  EXPECT_EQ(config().printerType, 1);
  EXPECT_EQ(NamesOf(config()), kDefaultNames);
  EXPECT_FALSE(terminal.Shows("VINDBAK.CFG")) << "no message for a missing file";
}

// Comments may come before the printer line and blanks may surround its digit. After it, blank and
// comment lines are skipped, names are trimmed, and the seventh name is dropped. A line of 100
// characters is taken in pieces of at most 79, giving names of 79 and 21.
TEST_F(ConfigTest, ValidFilesGiveTheirPrinterAndNames) {
  struct Case {
    const char* what;
    std::string file;
    int printer;
    std::vector<std::string> names;
  } cases[] = {
      {"blanks around the digit", ";x\r\n 1 \r\nAlpha\r\n", 1, {"Alpha"}},
      {"Epson", "0\r\nAlpha\r\n", 0, {"Alpha"}},
      {"comments and blank lines after the printer line",
       ";eerst\r\n;nog een\r\n0\r\n\r\n;tussen\r\n  Alpha  \r\n\r\n\tBeta\r\n;Gamma\r\n\r\n",
       0,
       {"Alpha", "Beta"}},
      {"seven names keep six",
       "1\r\nA\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\n",
       1,
       {"A", "B", "C", "D", "E", "F"}},
      {"no names at all", "0\r\n", 0, {}},
      {"a line of 100 characters is two names",
       "1\r\n" + std::string(100, 'x') + "\r\n",
       1,
       {std::string(79, 'x'), std::string(21, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("VINDBAK.CFG", c.file);
    // The opposite of the expected printer (0 becomes 1, 1 becomes 0), so a reading that leaves
    // the field untouched fails the case.
    config().printerType = 1 - c.printer;
    // Names from an earlier reading must go, also when the file has none: that case expects an
    // empty list, not these two.
    Names({"Oud1", "Oud2"});
    ShownResult(kit, ReadConfig(config(), clock));
    EXPECT_EQ(config().printerType, c.printer);
    EXPECT_EQ(NamesOf(config()), c.names);
    EXPECT_EQ(dir.Read("VINDBAK.CFG"), c.file) << "a valid file is left alone";
    EXPECT_FALSE(dir.Exists("VINDBAK.OUD"));
  }
}

TEST_F(ConfigTest, ReaderTouchesNoScreenAndHandsItsMessagesBack) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> messages;
  } cases[] = {
      {"valid", "0\r\nAlfa\r\n", {}},
      {"missing", "", {}},
      {"invalid",
       "Ja\r\n",
       {"Ongeldig Configuratiebestand!", "Het ongeldige bestand staat nu in VINDBAK.OUD!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the round before left, so that the "missing" case really starts without a file.
    std::remove("VINDBAK.CFG");
    // The case is told by its label, not by its empty text: writing "" would make an empty file,
    // and that is an invalid one, not a missing one.
    if (std::string(c.what) != "missing") dir.Write("VINDBAK.CFG", c.file);
    const int presents = terminal.presentCount;
    // A copy of the cells, to compare after the call. The present count alone would not notice
    // something drawn but not yet shown.
    const Screen before = kit.screen;
    ReadResult result = ReadConfig(config(), clock);
    // An invalid file also counts as ok, since the reading ends with the defaults in use; the
    // messages alone tell that something happened.
    EXPECT_TRUE(result.ok);
    std::vector<std::string> messages(result.messages, result.messages + result.count);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(terminal.presentCount, presents) << "nothing was presented";
    EXPECT_TRUE(kit.screen.Cells() == before.Cells()) << "nothing was drawn";
  }
}

// Each invalid file is kept under a name of its own, never over the copy kept before it (which
// holds the names the user had the first time), and the user is told which file holds it.
TEST_F(ConfigTest, InvalidFileIsKeptAsOudAndReplacedByTheDefault) {
  // The printer line must be the first line that is not a comment, and hold a single digit. So
  // "10" fails, and so does a good "1" with a blank line above it, while a comment above it would
  // be accepted.
  const std::string cases[] = {
      "",      "\r\n", ";alleen commentaar\r\n", "10\r\nMijnNaam\r\n", "\r\n1\r\nMijnNaam\r\n",
      "Ja\r\n"};
  std::vector<std::string> kept;  // the copies in the order they were made
  for (const std::string& file : cases) {
    SCOPED_TRACE("file: " + file);
    // The first copy has no number and the second gets 2: with one copy kept, size() + 1 gives
    // VINDBAK.OUD.2, and the sixth file ends in VINDBAK.OUD.6.
    const std::string name =
        kept.empty() ? "VINDBAK.OUD" : "VINDBAK.OUD." + std::to_string(kept.size() + 1);
    dir.Write("VINDBAK.CFG", file);
    // Forgets the screens of earlier rounds, because the counts of 1 below are meant for this file
    // alone.
    terminal.reads.clear();
    ConfigWrite wrote;
    ShownResult(kit, ReadConfig(config(), clock, &wrote));
    kept.push_back(file);
    EXPECT_EQ(dir.Read("VINDBAK.CFG"), kDefaultFile);
    EXPECT_EQ(wrote.invalidKeptAs, name);
    // Reads back every copy made so far, not just the newest, so a later round that overwrites an
    // earlier copy is caught.
    for (size_t i = 0; i < kept.size(); ++i) {
      const std::string copy = i == 0 ? "VINDBAK.OUD" : "VINDBAK.OUD." + std::to_string(i + 1);
      EXPECT_EQ(dir.Read(copy), kept[i]) << copy;
    }
    EXPECT_EQ(config().printerType, 1);
    EXPECT_EQ(NamesOf(config()), kDefaultNames);
    EXPECT_EQ(terminal.ReadsShowing("Ongeldig Configuratiebestand!"), 1);
    EXPECT_EQ(terminal.ReadsShowing("Het ongeldige bestand staat nu in " + name + "!"), 1);
  }
}

// Makes the current directory refuse changes to its entries, also for root; undone at the end.
class LockedDirectory {
 public:
  explicit LockedDirectory(const std::string& path) : path_(path) {
    // Mode 0555 stops an ordinary user from adding, renaming or removing entries, but root is not
    // held by mode bits. For root the immutable attribute is set instead, which needs chattr and a
    // file system that supports it; locked() tells whether either way worked.
    if (geteuid() != 0) {
      locked_ = chmod(path.c_str(), 0555) == 0;
    } else {
      locked_ = std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
      immutable_ = locked_;
    }
  }
  // Undoes the same kind of lock that was set. It must run before the temporary directory is
  // cleaned up, so the object has to be declared after the directory it locks.
  ~LockedDirectory() {
    if (immutable_)
      (void)!std::system(("chattr -i '" + path_ + "'").c_str());
    else if (locked_)
      chmod(path_.c_str(), 0755);
  }
  bool locked() const { return locked_; }

 private:
  std::string path_;
  bool locked_ = false, immutable_ = false;
};

TEST_F(ConfigTest, InvalidFileThatCannotGoAwayGivesTheDefaultsOnce) {
  // Written before the lock, since no new entry can be made in the directory afterwards.
  dir.Write("VINDBAK.CFG", "10\r\nMijnNaam\r\n");
  LockedDirectory lock(dir.path());
  if (!lock.locked()) GTEST_SKIP() << "cannot make a directory unchangeable here";
  config().printerType = 0;
  ShownResult(kit, ReadConfig(config(), clock));
  // Exactly one message: the file can neither be moved aside nor replaced, yet the user hears only
  // that it is invalid, and the defaults are used from memory.
  EXPECT_EQ(terminal.ReadsShowing("Ongeldig Configuratiebestand!"), 1);
  EXPECT_FALSE(terminal.Shows("niet te maken"));
  EXPECT_EQ(config().printerType, 1);
  EXPECT_EQ(NamesOf(config()), kDefaultNames);
  EXPECT_EQ(dir.Read("VINDBAK.CFG"), "10\r\nMijnNaam\r\n");
}

// Unlike an invalid file, a file that cannot be made or opened changes nothing in the
// configuration. The directory case comes last because the directory it makes stays in place.
TEST_F(ConfigTest, FailuresLeaveTheValuesAsTheyWere) {
  struct Case {
    const char* what;
    void (*arrange)(TempDir&);
    const char* message;
  } cases[] = {
      {"missing and the disk full", [](TempDir&) { dos::FailNthWrite(1, ENOSPC); },
       "VINDBAK.CFG is niet te maken!"},
      {"not a file", [](TempDir& d) { mkdir((d.path() + "/VINDBAK.CFG").c_str(), 0755); },
       "VINDBAK.CFG is niet te openen!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config().printerType = 0;
    Names({"Bewaard"});
    c.arrange(dir);
    ShownResult(kit, ReadConfig(config(), clock));
    // Switches the fault off, so that it cannot strike in the next case if this one did not reach
    // it.
    dos::FailNthWrite(0, 0);
    EXPECT_TRUE(terminal.Shows(c.message));
    EXPECT_EQ(config().printerType, 0);
    EXPECT_EQ(NamesOf(config()), std::vector<std::string>{"Bewaard"});
    // One check serves both cases: a missing entry and a directory are equally not a regular file.
    EXPECT_FALSE(dos::IsRegularFile(dos::Resolve("VINDBAK.CFG"))) << "no half-written file is left";
    // Releases the name and the count, so that the next round starts from an empty list.
    config().subdirNames[0].Reset();
    config().subdirCount = 0;
  }
}

TEST_F(ConfigTest, NamesThatFindNoMemoryStopTheReadingWithTheMessage) {
  dir.Write("VINDBAK.CFG", "1\r\nA\r\nB\r\nC\r\n");
  // The first name gets its memory and the second does not, so A is kept, B is lost, and C must
  // not be taken up in its place.
  heap::FailNth(2);
  ShownResult(kit, ReadConfig(config(), clock));
  heap::FailNth(0);
  EXPECT_TRUE(terminal.Shows("Geheugenprobleem!"));
  EXPECT_EQ(NamesOf(config()), std::vector<std::string>{"A"});
}

TEST_F(ConfigTest, MenuChoiceIsWrittenAndReadBack) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    int printer;
  } cases[] = {
      {"hot key E", {Ch('e')}, 0},
      {"hot key D", {Ch('D')}, 1},
      {"Up and Enter", {key::kUp, key::kEnter}, 0},
      {"other keys go on", {key::kF1, Ch('x'), Ch('E')}, 0},
      {"Escape keeps the choice", {key::kDown, key::kEscape}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("VINDBAK.CFG", ";oud\r\n1\r\nAlpha\r\nBeta\r\n");
    // The keys are queued beforehand because ConfigMenu returns only after its last key has been
    // handled.
    for (KeyCode k : c.keys) terminal.PushKey(k);
    ConfigMenu(kit, config());
    EXPECT_EQ(config().printerType, c.printer);
    // The file is rewritten whole after Escape too: the ";oud" comment gives way to the standard
    // header with the clock's date, while the names stay.
    EXPECT_EQ(dir.Read("VINDBAK.CFG"),
              ";Dit is een Configuratiebestand bij VINDBAK.EXE (03.02.95)\r\n" +
                  std::to_string(c.printer) + "\r\nAlpha\r\nBeta\r\n");
    // As the next start of the program would find it.
    Configuration again;
    // Read into a fresh Configuration, so that nothing still held by the menu's own can hide a
    // fault in the file.
    ShownResult(kit, ReadConfig(again, clock));
    EXPECT_EQ(again.printerType, c.printer);
    EXPECT_EQ(NamesOf(again), (std::vector<std::string>{"Alpha", "Beta"}));
  }
}

// The program's own file under its own name: a VINDBAK.CFG link planted in a shared folder is
// replaced by a file of its own, never written through to what it points at.
TEST_F(ConfigTest, AConfigurationLinkIsReplacedNeverWrittenThrough) {
  dir.Write("elders", ";oud\r\n1\r\nAlpha\r\n");
  ASSERT_EQ(symlink("elders", "VINDBAK.CFG"), 0);
  terminal.PushKey(Ch('e'));
  ConfigMenu(kit, config());
  EXPECT_EQ(dir.Read("elders"), ";oud\r\n1\r\nAlpha\r\n");
  struct stat st {};
  // lstat looks at the entry itself; stat would follow a link and report the regular file behind
  // it.
  ASSERT_EQ(lstat("VINDBAK.CFG", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Compares from the second line on, leaving out the header with its date.
  EXPECT_EQ(dir.Read("VINDBAK.CFG").substr(dir.Read("VINDBAK.CFG").find('\n') + 1),
            "0\r\nAlpha\r\n");
}

// A VINDBAK.CFG link that cannot be replaced (another user's in a sticky team folder, or a folder
// that takes no changes) is named as a link by the menu and left as it is, and nothing is written
// through it.
TEST_F(ConfigTest, ALinkThatCannotBeReplacedIsNamedAndLeftAsItIs) {
  const std::string target = ";oud\r\n1\r\nAlpha\r\n";
  for (bool sticky : {true, false}) {
    SCOPED_TRACE(sticky ? "a sticky folder" : "a folder that takes no changes");
    // In a sticky folder an entry can be replaced only by its owner, the folder's owner or root.
    // The test therefore needs root to make the link and another user to run the menu.
    if (sticky && geteuid() != 0) continue;  // no other user's link can be made
    TempDir d;
    d.Write("elders", target);
    ASSERT_EQ(symlink("elders", "VINDBAK.CFG"), 0);
    terminal.reads.clear();
    // The menu and the look at its screens stay together in one function, so the answer comes from
    // the same run, also when that is done as another user.
    auto run = [&] {
      terminal.PushKey(Ch('e'));
      ConfigMenu(kit, config());
      return terminal.Shows("VINDBAK.CFG is een link en is niet te vervangen!");
    };
    if (sticky) {
      ASSERT_EQ(chmod(d.path().c_str(), 01777), 0);
      EXPECT_TRUE(AsNobody(run)) << "the message, as nobody";
    } else {
      // Lives only in this branch, so the folder is unlocked again before the checks below and
      // before it is removed.
      LockedDirectory lock(d.path());
      if (!lock.locked()) continue;
      EXPECT_TRUE(run());
    }
    EXPECT_TRUE(dos::IsLink(dos::Resolve("VINDBAK.CFG")));
    EXPECT_EQ(d.Read("elders"), target);
    // The two entries are "elders" and the link.
    EXPECT_EQ(dos::NamesIn(dos::DiskPath()).size(), 2u) << "no temporary is left";
  }
}

TEST_F(ConfigTest, MenuStartsOnTheCurrentChoiceAndShowsItsRows) {
  dir.Write("VINDBAK.CFG", "0\r\nAlpha\r\n");
  Keys({key::kEscape});
  ConfigMenu(kit, config());
  ASSERT_FALSE(terminal.reads.empty());
  // The screen recorded while the menu waited for its key, since the menu may be gone from the
  // live one by now.
  const Screen& shown = terminal.reads.back().screen;
  std::string text = terminal.reads.back().text;
  EXPECT_NE(text.find("Configuratie"), std::string::npos) << text;
  EXPECT_NE(text.find("Deskjet-compatible printer"), std::string::npos) << text;
  EXPECT_NE(text.find("Escape"), std::string::npos) << "the status line";
  EXPECT_EQ(AttrOf(shown, "Epson-compatible printer."), kit.settings.menuSelectColour);
  EXPECT_NE(AttrOf(shown, "Deskjet-compatible printer"), kit.settings.menuSelectColour);
}

TEST_F(ConfigTest, MenuWithoutNamesWritesTheDefaultNames) {
  dir.Write("VINDBAK.CFG", "0\r\n");
  Keys({key::kEscape});
  ConfigMenu(kit, config());
  std::string expected = kDefaultFile;
  // The line ends around the digit tie the match to the printer line, so no digit in the header's
  // date can be hit.
  expected.replace(expected.find("\r\n1\r\n"), 5, "\r\n0\r\n");
  EXPECT_EQ(dir.Read("VINDBAK.CFG"), expected);
}

TEST_F(ConfigTest, MenuThatCannotWriteKeepsTheOldFileAndTheNewChoice) {
  const std::string old = ";oud\r\n1\r\nAlpha\r\n";
  dir.Write("VINDBAK.CFG", old);
  Keys({Ch('e')});
  // The menu's own read writes nothing, so the next write-side operation is the rewrite's.
  dos::FailNthWrite(1, ENOSPC);
  ConfigMenu(kit, config());
  dos::FailNthWrite(0, 0);
  EXPECT_EQ(dir.Read("VINDBAK.CFG"), old);
  EXPECT_TRUE(terminal.Shows("VINDBAK.CFG is niet te maken!"));
  // The choice holds in memory although the file still says 1.
  EXPECT_EQ(config().printerType, 0);
}

}  // namespace
