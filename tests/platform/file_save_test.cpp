#include "platform/file_save.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "platform/dos_files.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

using namespace dos::literals;

namespace {

namespace fs = std::filesystem;

const std::string kOld = "oude tekst\r\n";
const std::string kNew = "nieuwe, langere tekst\r\ntweede regel\r\n";

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Every entry under a directory, recursively, as relative paths.
std::set<std::string> Tree(const std::string& root) {
  std::set<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec))
    out.insert(fs::relative(it->path(), root).string());
  return out;
}

// A temporary directory as the current one, with the state directory inside it.
class FileSaveTest : public ::testing::Test {
 protected:
  void SetUp() override { stateHome.Set(dir.path() + "/state"); }
  void TearDown() override {
    dos::FailWriteAfterBytes(-1, 0);
    dos::FailNthWrite(0, 0);
    dos::RefuseChown(false);
  }
  TempDir dir;
  ScopedEnv stateHome{"XDG_STATE_HOME"};
};

struct WayCase {
  const char* what;
  std::function<void(TempDir&)> arrange;
  dos::SaveWay way;
  const char* written;  // the file that holds the text afterwards
};

const WayCase kWays[] = {
    {"a new note", [](TempDir&) {}, dos::SaveWay::kRenamed, "N.VBK"},
    {"a note of its own",
     [](TempDir& d) {
       d.Write("N.VBK", kOld);
       chmod("N.VBK", 0640);
     },
     dos::SaveWay::kRenamed, "N.VBK"},
    {"another owner and group, which the new file can be given",
     [](TempDir& d) {
       d.Write("N.VBK", kOld);
       ASSERT_EQ(chown("N.VBK", 65534, 65534), 0);
       chmod("N.VBK", 0604);
     },
     dos::SaveWay::kRenamed, "N.VBK"},
    {"another owner and group, which the new file cannot be given",
     [](TempDir& d) {
       d.Write("N.VBK", kOld);
       ASSERT_EQ(chown("N.VBK", 65534, 65534), 0);
       chmod("N.VBK", 0664);
       dos::RefuseChown(true);
     },
     dos::SaveWay::kInPlace, "N.VBK"},
    {"a note with a second name",
     [](TempDir& d) {
       d.Write("N.VBK", kOld);
       ASSERT_EQ(link("N.VBK", "TWEEDE.VBK"), 0);
     },
     dos::SaveWay::kInPlace, "N.VBK"},
    {"a symbolic link to a note elsewhere",
     [](TempDir& d) {
       d.Write("elders/ECHT.VBK", kOld);
       ASSERT_EQ(symlink("elders/ECHT.VBK", "N.VBK"), 0);
     },
     dos::SaveWay::kRenamed, "elders/ECHT.VBK"},
};

TEST_F(FileSaveTest, ASaveKeepsOwnerGroupModeAndLinks) {
  for (const WayCase& c : kWays) {
    SCOPED_TRACE(c.what);
    TempDir d;
    stateHome.Set(d.path() + "/state");
    c.arrange(d);
    bool existed = d.Exists(c.written);
    struct stat before {};
    if (existed) before = StatOf(c.written);
    std::set<std::string> tree = Tree(d.path());
    if (!existed) tree.insert(c.written);

    dos::SaveReport report;
    ASSERT_TRUE(dos::SaveFile(dos::Resolve("N.VBK"), kNew, &report));
    dos::RefuseChown(false);
    EXPECT_EQ(report.way, c.way);
    EXPECT_EQ(report.keptCopy, "");
    EXPECT_EQ(d.Read(c.written), kNew);
    if (d.Exists("TWEEDE.VBK")) {
      EXPECT_EQ(d.Read("TWEEDE.VBK"), kNew);
    }
    EXPECT_EQ(Tree(d.path()), tree) << "no copy or temporary file is left";
    struct stat after = StatOf(c.written);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    if (!existed) {
      mode_t mask = umask(0);
      umask(mask);
      EXPECT_EQ(after.st_mode & 07777, 0666 & ~mask);
      continue;
    }
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    if (c.way == dos::SaveWay::kInPlace) {
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
  }
}

TEST_F(FileSaveTest, EveryNameOfAHardLinkedNoteShowsTheSavedText) {
  dir.Write("N.VBK", kOld);
  ASSERT_EQ(link("N.VBK", "TWEEDE.VBK"), 0);
  ASSERT_TRUE(dos::SaveFile(dos::Resolve("N.VBK"), kNew));
  EXPECT_EQ(dir.Read("TWEEDE.VBK"), kNew);
  EXPECT_EQ(StatOf("N.VBK").st_nlink, 2u);
  // Shorter again: the file is cut to the new length.
  ASSERT_TRUE(dos::SaveFile(dos::Resolve("TWEEDE.VBK"), "kort\r\n"));
  EXPECT_EQ(dir.Read("N.VBK"), "kort\r\n");
}

// Every failing step of a save, in each way: the save says so, and the note is byte for byte the
// old one, under every name, with nothing left beside it.
TEST_F(FileSaveTest, AFailedSaveLeavesTheOldBytes) {
  for (const WayCase& c : kWays) {
    if (std::string(c.what) == "a new note") continue;
    long steps;
    {
      TempDir d;
      stateHome.Set(d.path() + "/state");
      c.arrange(d);
      long before = dos::WriteOperationCount();
      ASSERT_TRUE(dos::SaveFile(dos::Resolve("N.VBK"), kNew)) << c.what;
      steps = dos::WriteOperationCount() - before;
      dos::RefuseChown(false);
    }
    for (int errnoValue : {ENOSPC, EIO}) {
      int failures = 0;
      for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE(std::string(c.what) + ", write step " + std::to_string(n) + " of " +
                     std::to_string(steps) + ", errno " + std::to_string(errnoValue));
        TempDir d;
        stateHome.Set(d.path() + "/state");
        c.arrange(d);
        std::set<std::string> tree = Tree(d.path());
        dos::FailNthWrite(n, errnoValue);
        bool saved = dos::SaveFile(dos::Resolve("N.VBK"), kNew);
        dos::FailNthWrite(0, 0);
        dos::RefuseChown(false);
        std::set<std::string> now = Tree(d.path());
        // The state directory may have been made for a copy, which is gone again.
        now.erase("state");
        now.erase("state/vindbak");
        EXPECT_EQ(now, tree);
        if (saved) {
          // Only the copy beside the note failed, and the state directory took it.
          EXPECT_EQ(d.Read(c.written), kNew);
          continue;
        }
        ++failures;
        EXPECT_EQ(d.Read(c.written), kOld);
        if (d.Exists("TWEEDE.VBK")) {
          EXPECT_EQ(d.Read("TWEEDE.VBK"), kOld);
        }
      }
      EXPECT_GE(failures, 3) << c.what;
    }
  }
}

TEST_F(FileSaveTest, AWriteErrorPartWayPutsTheOldBytesBack) {
  struct Case {
    const char* what;
    bool hardLink;
    int64_t after;  // bytes written before the error
  } cases[] = {
      {"by rename", false, 7},
      // In place the copy of the old bytes is written first: the error falls in the overwrite.
      {"in place", true, static_cast<int64_t>(kOld.size()) + 7},
      {"in place, before anything", true, static_cast<int64_t>(kOld.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    stateHome.Set(d.path() + "/state");
    d.Write("N.VBK", kOld);
    if (c.hardLink) {
      ASSERT_EQ(link("N.VBK", "TWEEDE.VBK"), 0);
    }
    std::set<std::string> tree = Tree(d.path());
    ino_t inode = StatOf("N.VBK").st_ino;
    dos::FailWriteAfterBytes(c.after, EIO);
    EXPECT_FALSE(dos::SaveFile(dos::Resolve("N.VBK"), kNew));
    dos::FailWriteAfterBytes(-1, 0);
    EXPECT_EQ(d.Read("N.VBK"), kOld);
    if (c.hardLink) {
      EXPECT_EQ(d.Read("TWEEDE.VBK"), kOld);
    }
    EXPECT_EQ(StatOf("N.VBK").st_ino, inode);
    std::set<std::string> now = Tree(d.path());
    now.erase("state");
    now.erase("state/vindbak");
    EXPECT_EQ(now, tree);
  }
}

// The overwrite fails and then putting the old bytes back fails too: the copy stays, whole, and
// the report names it.
// The copy stands beside the note's own name, also where that is a link to the note elsewhere.
TEST_F(FileSaveTest, WhenTheOldBytesCannotBePutBackTheCopyStays) {
  int kept = 0;
  for (long n = 1; n <= 16; ++n) {
    const bool linked = n > 8;
    const long step = linked ? n - 8 : n;
    SCOPED_TRACE("write step " + std::to_string(step) + (linked ? ", a link" : ""));
    TempDir d;
    stateHome.Set(d.path() + "/state");
    const std::string note = linked ? "elders/ECHT.VBK" : "N.VBK";
    d.Write(note, kOld);
    ASSERT_EQ(link(note.c_str(), linked ? "elders/TWEEDE.VBK" : "TWEEDE.VBK"), 0);
    if (linked) { ASSERT_EQ(symlink(note.c_str(), "N.VBK"), 0); }
    dos::FailWriteAfterBytes(static_cast<int64_t>(kOld.size()) + 2, EIO);
    dos::FailNthWrite(step, EIO);
    dos::SaveReport report;
    bool saved = dos::SaveFile(dos::Resolve("N.VBK"), kNew, &report);
    dos::FailWriteAfterBytes(-1, 0);
    dos::FailNthWrite(0, 0);
    ASSERT_FALSE(saved);
    if (linked) { EXPECT_FALSE(d.Exists("elders/ECHT.VBK.oud")) << "nothing beside the target"; }
    if (report.keptCopy.Empty()) {
      EXPECT_EQ(d.Read(note), kOld);
      continue;
    }
    ++kept;
    std::ifstream in(report.keptCopy.Bytes(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kOld) << report.keptCopy;
    EXPECT_EQ(report.keptCopy, "N.VBK.oud") << "beside the note";
  }
  EXPECT_GE(kept, 2);
}

TEST_F(FileSaveTest, TheCopyGoesToTheStateDirectoryWhenItCannotStandBesideTheNote) {
  dir.Write("N.VBK", kOld);
  ASSERT_EQ(link("N.VBK", "TWEEDE.VBK"), 0);
  // The copy beside the note fails at its first byte; the one in the state directory is written
  // and, after the save, removed.
  dos::FailWriteAfterBytes(0, ENOSPC);
  dos::SaveReport report;
  ASSERT_TRUE(dos::SaveFile(dos::Resolve("N.VBK"), kNew, &report));
  EXPECT_EQ(report.way, dos::SaveWay::kInPlace);
  EXPECT_EQ(dir.Read("TWEEDE.VBK"), kNew);
  EXPECT_TRUE(fs::is_directory(dir.path() + "/state/vindbak"));
  EXPECT_TRUE(fs::is_empty(dir.path() + "/state/vindbak"));
  EXPECT_EQ(Tree(dir.path()),
            (std::set<std::string>{"N.VBK", "TWEEDE.VBK", "state", "state/vindbak"}));
}

TEST_F(FileSaveTest, WhatIsNoNoteIsNotSaved) {
  ASSERT_EQ(mkdir("MAP.VBK", 0700), 0);
  ASSERT_EQ(mkfifo("PIJP.VBK", 0600), 0);
  for (const char* name : {"MAP.VBK", "PIJP.VBK", "geen/map/N.VBK"}) {
    EXPECT_FALSE(dos::SaveFile(dos::Resolve(name), kNew)) << name;
  }
  EXPECT_TRUE(fs::is_directory("MAP.VBK"));
  EXPECT_TRUE(fs::is_fifo("PIJP.VBK"));
  EXPECT_EQ(Tree(dir.path()), (std::set<std::string>{"MAP.VBK", "PIJP.VBK"}));
}

// Links the save cannot follow to their end: a note that lies, through a chain of relative links,
// deeper than a path the system takes (the kernel itself reads it), and a chain that loops. The
// save fails and says why, and puts nothing in a link's place nor under a cut name.
TEST_F(FileSaveTest, ANoteBehindLinksNoPathCanNameIsNotSaved) {
  const std::string deep = [] {
    std::string p;
    for (int i = 0; i < 10; ++i) p += (p.empty() ? "" : "/") + std::string(250, 'a' + i);
    return p;
  }();
  dir.Write(deep + "/ECHT.VBK", kOld);
  // From deep, back up to the top and down again: with the link's folder in front of it the
  // path is twice as long as PATH_MAX allows.
  std::string up;
  for (int i = 0; i < 10; ++i) up += "../";
  ASSERT_EQ(symlink((up + deep + "/ECHT.VBK").c_str(), (deep + "/TERUG").c_str()), 0);
  ASSERT_EQ(symlink((deep + "/TERUG").c_str(), "N.VBK"), 0);
  ASSERT_EQ(symlink("RONDJE.VBK", "LUS.VBK"), 0);
  ASSERT_EQ(symlink("LUS.VBK", "RONDJE.VBK"), 0);
  ASSERT_EQ(dir.Read("N.VBK"), kOld) << "the system reads the note through its links";
  // The entries of a folder, without following any.
  auto names = [](const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
  };
  const std::set<std::string> top = names("."), bottom = names(deep);
  struct Case {
    const char* name;
    int error;
  } cases[] = {{"N.VBK", ENAMETOOLONG}, {"LUS.VBK", ELOOP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    EXPECT_FALSE(dos::SaveFile(dos::Resolve(c.name), kNew));
    EXPECT_EQ(errno, c.error);
    dos::File replaced;
    EXPECT_FALSE(replaced.OpenReplace(dos::Resolve(c.name), false));
    EXPECT_EQ(errno, c.error);
  }
  EXPECT_EQ(dir.Read(deep + "/ECHT.VBK"), kOld);
  EXPECT_TRUE(fs::is_symlink("N.VBK"));
  EXPECT_EQ(names("."), top);
  EXPECT_EQ(names(deep), bottom);
}

// A link whose size the system does not give (those of /proc) is read whole however long its
// target.
TEST_F(FileSaveTest, ALinkOfUnknownSizeIsReadWhole) {
  const std::string deep = std::string(200, 'x') + "/" + std::string(200, 'y');
  ASSERT_TRUE(fs::create_directories(deep));
  ASSERT_EQ(chdir(deep.c_str()), 0);
  struct stat st {};
  if (lstat("/proc/self/cwd", &st) != 0 || st.st_size != 0)
    GTEST_SKIP() << "no /proc link without a size";
  EXPECT_EQ(dos::FollowLinks(dos::DiskPath::FromDisk("/proc/self/cwd")), dir.path() + "/" + deep);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
}

TEST_F(FileSaveTest, ANewFileNeverReplacesAnEarlierOne) {
  const std::string base = dir.path() + "/N.VBK";
  EXPECT_EQ(dos::WriteNewFile(dos::DiskPath::FromDisk(base), ".herstel", "een"), base + ".herstel");
  EXPECT_EQ(dos::WriteNewFile(dos::DiskPath::FromDisk(base), ".herstel", "twee"),
            base + ".herstel.2");
  EXPECT_EQ(dos::WriteNewFile(dos::DiskPath::FromDisk(base), ".herstel", "drie"),
            base + ".herstel.3");
  EXPECT_EQ(dir.Read("N.VBK.herstel"), "een");
  EXPECT_EQ(dir.Read("N.VBK.herstel.2"), "twee");
  EXPECT_EQ(dir.Read("N.VBK.herstel.3"), "drie");
  // A gap is filled, nothing is overwritten.
  fs::remove(base + ".herstel.2");
  EXPECT_EQ(dos::WriteNewFile(dos::DiskPath::FromDisk(base), ".herstel", "vier"),
            base + ".herstel.2");
  EXPECT_EQ(dir.Read("N.VBK.herstel.3"), "drie");
  // A write that fails leaves no half file.
  dos::FailWriteAfterBytes(1, ENOSPC);
  EXPECT_EQ(dos::WriteNewFile(dos::DiskPath::FromDisk(base), ".herstel", "vijf"), "");
  EXPECT_FALSE(dir.Exists("N.VBK.herstel.4"));
  EXPECT_EQ(
      dos::WriteNewFile(dos::DiskPath::FromDisk(dir.path() + "/geen-map/N.VBK"), ".herstel", "x"),
      "");
}

TEST_F(FileSaveTest, SpareNamesTellTheNoteAndTheStateDirectoryIsPrivate) {
  EXPECT_EQ(dos::SpareName(dos::DiskPath::FromDisk("/home/an/notities/BEGROOT.VBK")).Bytes(),
            "%home%an%notities%BEGROOT.VBK");
  std::string here = dir.path();
  std::replace(here.begin(), here.end(), '/', '%');
  EXPECT_EQ(dos::SpareName(dos::DiskPath::FromDisk("sub/N.VBK")).Bytes(), here + "%sub%N.VBK");
  std::string longPath = "/" + std::string(300, 'd') + "/EIND.VBK";
  std::string spare = dos::SpareName(dos::DiskPath::FromDisk(longPath)).Bytes();
  EXPECT_LE(spare.size() + std::string(".herstel.999").size(), 255u);
  EXPECT_EQ(spare.substr(spare.size() - 9), "%EIND.VBK");

  ScopedEnv tmp("TMPDIR", dir.path() + "/tmp");
  EXPECT_EQ(dos::StateDirectory(false), "") << "not made when only looked for";
  std::string state = dos::StateDirectory().Bytes();
  EXPECT_EQ(state, dir.path() + "/state/vindbak");
  EXPECT_EQ(StatOf(state).st_mode & 0777, 0700u);
  EXPECT_EQ(dos::StateDirectory(false), state);
  stateHome.Unset();
  ScopedEnv home("HOME", dir.path() + "/thuis");
  EXPECT_EQ(dos::StateDirectory(), dir.path() + "/thuis/.local/state/vindbak");
}

// A save by rename killed before its rename leaves its temporary: the next save of that note
// removes it, and nothing else.
TEST_F(FileSaveTest, TheNextSaveRemovesTheTemporariesOfAKilledOne) {
  dir.Write("N.VBK", "oud\r\n");
  dir.Write(".N.VBK.vindbak-a1B2c3", "half");
  dir.Write(".N.VBK.vindbak-lang123", "geen tijdelijk bestand: te lang");
  dir.Write(".M.VBK.vindbak-a1B2c3", "van een andere notitie");
  ASSERT_TRUE(dos::SaveFile("N.VBK"_disk, std::string("nieuw\r\n")));
  EXPECT_EQ(dir.Read("N.VBK"), "nieuw\r\n");
  EXPECT_FALSE(dir.Exists(".N.VBK.vindbak-a1B2c3"));
  EXPECT_TRUE(dir.Exists(".N.VBK.vindbak-lang123"));
  EXPECT_TRUE(dir.Exists(".M.VBK.vindbak-a1B2c3"));
}

// Without a home to keep it in, the state directory is a private folder in the temporary folder,
// and only one the user owns, no link, open to nobody else, is taken.
TEST_F(FileSaveTest, WithoutAHomeTheStateDirectoryIsAPrivateTemporaryFolder) {
  const std::string tmp = dir.path() + "/tmp";
  ASSERT_EQ(mkdir(tmp.c_str(), 01777), 0);
  ScopedEnv tmpdir("TMPDIR", tmp);
  const std::string own = tmp + "/vindbak-" + std::to_string(geteuid());
  dir.Write("thuis-bestand", "geen map");
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::string found;  // "" for none
  } cases[] = {
      {"XDG_STATE_HOME relative, HOME no folder",
       [&] {
         stateHome.Set("relatief");
         setenv("HOME", (dir.path() + "/thuis-bestand").c_str(), 1);
       },
       own},
      {"XDG_STATE_HOME a file", [&] { stateHome.Set(dir.path() + "/thuis-bestand"); }, own},
      {"a link planted under the name",
       [&] {
         stateHome.Set(dir.path() + "/thuis-bestand");
         ASSERT_EQ(symlink(dir.path().c_str(), own.c_str()), 0);
       },
       ""},
      {"a folder open to others under the name",
       [&] {
         stateHome.Set(dir.path() + "/thuis-bestand");
         ASSERT_EQ(mkdir(own.c_str(), 0777), 0);
         ASSERT_EQ(chmod(own.c_str(), 0777), 0);
       },
       ""},
  };
  ScopedEnv home("HOME");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(own);
    c.setUp();
    EXPECT_EQ(dos::StateDirectory(), c.found);
    if (!c.found.empty()) {
      EXPECT_EQ(StatOf(own).st_mode & 0777, 0700u);
      EXPECT_FALSE(
          dos::WriteNewFile(dos::StateDirectory() / "N.VBK"_disk, ".herstel", "x").Empty());
    }
  }
  std::filesystem::remove_all(own);
}

TEST_F(FileSaveTest, NoTwoPathsShareASpareName) {
  const std::string deep = std::string(300, 'd') + "/EIND.VBK";
  struct Case {
    const char* what;
    std::string one, other;
  } cases[] = {
      {"'%' in a folder's name", "/x/a/b%D/N.VBK", "/x/a/b/D/N.VBK"},
      {"'%' before and after a '/'", "/a%/b.VBK", "/a/%b.VBK"},
      {"the escape itself", "/a#%b.VBK", "/a%b.VBK"},
      {"an escape before a '/'", "/a#/b.VBK", "/a/#b.VBK"},
      {"long paths with the same end", "/p/" + deep, "/q/" + deep},
      {"a long path and its end", "/p/" + deep, "/" + deep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string one = dos::SpareName(dos::DiskPath::FromDisk(c.one)).Bytes(),
                      other = dos::SpareName(dos::DiskPath::FromDisk(c.other)).Bytes();
    EXPECT_NE(one, other);
    for (const std::string& name : {one, other}) {
      EXPECT_LE(name.size() + std::string(".herstel.999").size(), 255u) << name;
      EXPECT_EQ(name.find('/'), std::string::npos) << name;
    }
  }
  // Readable: the path with '/' as '%', '#' before a '%' or '#' of its own.
  EXPECT_EQ(dos::SpareName(dos::DiskPath::FromDisk("/x/a/b%D/N#1.VBK")).Bytes(),
            "%x%a%b#%D%N##1.VBK");
  // A long name keeps the path's end, and no part of a character.
  // (The cut falls on the second byte of an 'ë'.)
  std::string longPath = "/" + std::string(110, 'a') + "/";
  for (int i = 0; i < 100; ++i) longPath += "\xc3\xab";
  longPath += "/EIND.VBK";
  const std::string spare = dos::SpareName(dos::DiskPath::FromDisk(longPath)).Bytes();
  EXPECT_EQ(spare.substr(spare.size() - 9), "%EIND.VBK");
  EXPECT_EQ(spare[0], '#');
  EXPECT_NE(static_cast<unsigned char>(spare[17]) & 0xC0, 0x80u) << spare;
  // And the file can be made.
  ASSERT_FALSE(dos::StateDirectory().Empty());
  EXPECT_FALSE(
      dos::WriteNewFile(dos::StateDirectory() / dos::DiskPath::FromDisk(spare), ".herstel.999", "x")
          .Empty());
}

TEST_F(FileSaveTest, VersionsTellAChangedFile) {
  dos::FileVersion none = dos::VersionOf(dos::Resolve("N.VBK"));
  EXPECT_FALSE(none.exists);
  dir.Write("N.VBK", kOld);
  dos::FileVersion first = dos::VersionOf(dos::Resolve("N.VBK"));
  EXPECT_TRUE(first.exists);
  EXPECT_EQ(first.size, static_cast<int64_t>(kOld.size()));
  EXPECT_NE(first, none);
  EXPECT_EQ(dos::VersionOf(dos::Resolve("n.vbk")), first) << "found whatever the case of its name";
  // The same size, another modification time.
  struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "N.VBK", times, 0), 0);
  EXPECT_NE(dos::VersionOf(dos::Resolve("N.VBK")), first);
}

}  // namespace
