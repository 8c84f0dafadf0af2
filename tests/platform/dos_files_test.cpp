/*
 * Runs the dos:: file layer against real files, links, pipes and directories, then checks both
 * what its calls return and what is left on disk. The tests use relative names, so they rely on
 * TempDir making its fresh directory the current one. Names typed in DOS style go through Resolve,
 * optionally with an open Folder, and the resulting DiskPath is handed to File, FindFiles, Rename
 * or Delete; a name marked _disk skips that lookup. Failure tests first count the write operations
 * of a good run, then repeat the run with one numbered operation made to fail. Umask, alarm,
 * current directory and the armed write failure belong to the whole process, so a test that
 * changes one puts it back.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_save.h"
#include "support/temp_dir.h"

using namespace dos::literals;

namespace {

// Every name in a directory, dot-files included: temporaries must not be left behind.
std::set<std::string> Listing(const std::string& dir = ".") {
  std::set<std::string> names;
  // A directory that cannot be opened gives an empty set, just as an empty directory does.
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// A set drops order and duplicates, so a caller that cares about either must compare sizes or
// positions as well.
std::set<std::string> Names(const std::vector<dos::DirEntry>& entries) {
  std::set<std::string> names;
  for (const auto& e : entries) names.insert(e.name);
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  // stat follows links, so a link shows the mode of its target. A missing file gives 0, which
  // equals none of the modes expected in these tests.
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string ReadAllText(const dos::DiskPath& path, const char* mode) {
  dos::File f;
  // The marker differs from the text the callers expect, so a failed open shows up as a mismatch
  // and not as an empty file.
  if (!f.Open(path, mode)) return "<not opened>";
  std::string out;
  // c is an int so that EOF stays distinct from the byte values; the cast to char comes only after
  // that test.
  for (int c; (c = f.GetChar()) != EOF;) out.push_back(static_cast<char>(c));
  return out;
}

time_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
  tm t{};
  // tm counts years from 1900 and months from 0, so February 1995 is stored as 95 and 1.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving time applies on that date; 0
  // would shift summer times by an hour.
  t.tm_isdst = -1;
  return mktime(&t);
}

void SetMtime(const char* diskPath, time_t seconds, long nanoseconds) {
  timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  // Sets access and modification time alike. A failing ASSERT in a helper leaves only the helper:
  // the calling test is marked as failed but runs on.
  ASSERT_EQ(utimensat(AT_FDCWD, diskPath, times, 0), 0);
}

// Runs fn as an ordinary user (permission checks do not bind root) and gives its exit code.
int RunUnprivileged(const std::function<int()>& fn) {
  // Without root there is nothing to give up, so fn runs in this process. Otherwise it runs in a
  // child, where changes to variables and failed EXPECTs do not reach the parent; fn must report
  // through its return value.
  if (geteuid() != 0) return fn();
  pid_t pid = fork();
  if (pid == 0) {
    // The group goes first: once the user id is no longer root, the process may not change its
    // group. Exit code 100 means that the switch itself failed, so fn should return smaller
    // numbers.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    // _exit skips exit handlers, static destructors and the flushing of stdio buffers copied from
    // the parent, which would otherwise run or print twice. Only the low eight bits of the result
    // survive.
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code; 101 stands for that.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

}  // namespace

// ---- names -----------------------------------------------------------------------------------

TEST(DosNames, ResolvesEachComponentWithoutRegardToCase) {
  TempDir dir;
  dir.Write("Alpha.txt", "a");
  dir.Write("beta.TXT", "b");
  dir.Write("Sub/Inner.Vbk", "i");
  // Two names that differ only in case can stand side by side only on a case-sensitive file
  // system, which this test therefore needs. Their different contents tell them apart below.
  dir.Write("case.txt", "lower");
  dir.Write("CASE.txt", "upper");
  // Each component is looked up by itself. One that is found takes its spelling on disk, one that
  // is not keeps the spelling given: SUB/New.txt becomes Sub/New.txt, because only the directory
  // exists. A doubled slash shrinks to one, while . and .. stay in the path.
  struct Case {
    const char* given;
    const char* onDisk;
  } cases[] = {
      {"alpha.txt", "Alpha.txt"},
      {"BETA.txt", "beta.TXT"},
      {"sub/INNER.VBK", "Sub/Inner.Vbk"},
      {"SUB//inner.vbk", "Sub/Inner.Vbk"},
      {"new.txt", "new.txt"},
      {"SUB/New.txt", "Sub/New.txt"},
      {"missing/Alpha.txt", "missing/Alpha.txt"},
      {"case.txt", "case.txt"},
      {"CASE.txt", "CASE.txt"},  // an exact name wins
      {"./sub/../ALPHA.TXT", "./Sub/../Alpha.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(dos::Resolve(c.given), c.onDisk) << c.given;
  // Comparing names shows only the spelling; reading the contents proves that each name reaches
  // its own file.
  EXPECT_EQ(ReadAllText(dos::Resolve("CASE.txt"), "rt"), "upper");
  EXPECT_EQ(ReadAllText(dos::Resolve("case.txt"), "rt"), "lower");
  // An absolute path is matched in the same way, and the part that already fits the disk comes
  // back unchanged.
  EXPECT_EQ(dos::Resolve(dir.path() + "/SUB/inner.vbk"), dir.path() + "/Sub/Inner.Vbk");
}

// On disk ë is the two bytes C3 AB, inside it is the single byte 89; É and é are 90 and 82. The
// test goes both ways: typed CP437 names must find the UTF-8 entries, and listed entries must show
// as CP437.
TEST(DosNames, Utf8OnDiskIsCp437Inside) {
  TempDir dir;
  dir.Write("Financi\xC3\xABn/\xC3\x89\xC3\xA9n.vbk", "een\r\n");  // Financiën/Één.vbk
  dir.Write("Financi\xC3\xABn/\xE2\x82\xAC.vbk", "euro");          // CP437 has no euro sign
  dir.Write("Financi\xC3\xABn/bad\xFF.vbk", "latin-1");            // not UTF-8 at all
  // Kept for the comparison at the end: opening a folder and working in it must not move the
  // current directory.
  const dos::DiskPath start = dos::CurrentDir();
  ASSERT_TRUE(dos::IsDirectory(dos::Resolve("FINANCI\x89N")));
  dos::Folder folder;
  ASSERT_TRUE(folder.Open(dos::Resolve("FINANCI\x89N")));
  // The directory as it is on disk, not as it shows.
  EXPECT_EQ(folder.Path(), start / dos::DiskPath::FromDisk("Financi\xC3\xABn"));
  // Every name is listed, with the stand-in for what code page 437 lacks, and opens as it is.
  std::vector<dos::DirEntry> found = dos::FindFiles(folder, "*.VBK");
  // The euro sign and the byte FF that is not valid UTF-8 both show as FE, so the shown name alone
  // cannot lead back to the file.
  EXPECT_EQ(Names(found), (std::set<std::string>{"\x90\x82n.vbk", "\xFE.vbk", "bad\xFE.vbk"}));
  // Bytes() of an entry is the bare name, yet the entry opens although the current directory is
  // the parent: the path found carries its folder with it.
  for (const dos::DirEntry& e : found) {
    EXPECT_EQ(ReadAllText(e.diskName, "rb"), dir.Read("Financi\xC3\xABn/" + e.diskName.Bytes()))
        << e.name;
  }
  EXPECT_EQ(ReadAllText(dos::Resolve("\x90\x82N.VBK", folder), "rt"), "een\n");
  // A name shown with a stand-in is no name the user can type.
  EXPECT_FALSE(dos::Exists(dos::Resolve("\xFE.VBK", folder)));
  EXPECT_EQ(dos::CurrentDir(), start);
}

TEST(DosNames, FolderAndTheEntryTests) {
  TempDir dir;
  dir.Write("Personeel/memo.vbk", "m");
  // One entry of each kind: a link to a real file, a link to nothing and a named pipe, beside the
  // plain memo.
  ASSERT_EQ(symlink("memo.vbk", "Personeel/link.vbk"), 0);
  ASSERT_EQ(symlink("nowhere.vbk", "Personeel/dangling.vbk"), 0);
  ASSERT_EQ(mkfifo("Personeel/pipe.vbk", 0600), 0);
  const dos::DiskPath start = dos::CurrentDir();
  dos::Folder folder;
  EXPECT_FALSE(folder.Open(dos::Resolve("Nope")));
  // Checked straight after the failed Open, before a later call can change errno.
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(folder.Open(dos::Resolve("personeel/MEMO.VBK")));
  EXPECT_EQ(errno, ENOTDIR);
  // Two failed opens must leave the folder closed, not half set up.
  EXPECT_FALSE(folder.IsOpen());
  ASSERT_TRUE(folder.Open(dos::Resolve("PERSONEEL")));
  EXPECT_EQ(folder.Path(), start / "Personeel"_disk);
  // An entry exists when its name is taken, even by a dangling link. The other two tests follow
  // links, so link.vbk counts as a regular file, while dangling.vbk and pipe.vbk are neither file
  // nor directory.
  struct Case {
    const char* name;
    bool exists, regular, directory;
  } cases[] = {
      {"MEMO.VBK", true, true, false},
      {"Link.vbk", true, true, false},
      {"dangling.vbk", true, false, false},
      {"pipe.vbk", true, false, false},
      {"..", true, false, true},
      {"none.vbk", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::Exists(dos::Resolve(c.name, folder)), c.exists) << c.name;
    EXPECT_EQ(dos::IsRegularFile(dos::Resolve(c.name, folder)), c.regular) << c.name;
    EXPECT_EQ(dos::IsDirectory(dos::Resolve(c.name, folder)), c.directory) << c.name;
  }
  EXPECT_EQ(dos::CurrentDir(), start);
}

// A folder whose name code page 437 cannot show is opened, and a folder in it, by their bytes,
// and each is named again exactly.
TEST(Folder, AFolderOutsideCodePage437IsOpenedAndNamedByItsBytes) {
  TempDir dir;
  // The literal is split before the d because a hex escape takes in as many hex digits as follow:
  // \xB3d would be read as one number.
  const std::string lodz =
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA";
  dir.Write(lodz + "/notities/Personeel/N.VBK", "x\r\n");
  const dos::DiskPath start = dos::CurrentDir();
  dos::Folder home;
  ASSERT_TRUE(home.Open(dos::DiskPath::FromDisk(lodz + "/notities")));
  EXPECT_EQ(home.Path(), start / dos::DiskPath::FromDisk(lodz + "/notities"));
  dos::Folder inner;
  // Only the last part is typed by the user, and it is matched inside the open folder, so the part
  // that CP437 cannot show never has to pass through CP437.
  ASSERT_TRUE(inner.Open(dos::Resolve("PERSONEEL", home)));
  EXPECT_EQ(inner.Path(), home.Path() / "Personeel"_disk);
  EXPECT_EQ(ReadAllText(inner / "N.VBK"_disk, "rt"), "x\n");
  EXPECT_EQ(dos::CurrentDir(), start);
}

// A folder deeper than the system can name by one path is still worked in: it is held open,
// never named by a path cut to a fixed-size buffer.
TEST(Folder, WorksInAFolderNoPathCanName) {
  TempDir dir;
  // A component of 250 bytes stays below the usual limit of 255, so it is the whole path that
  // becomes too long and not one name.
  const std::string part(250, 'd');
  // Made and entered one level at a time, because a single call with the whole path would exceed
  // the system's limit. Twenty levels of 250 bytes and a slash come to 5020 bytes.
  for (int i = 0; i < 20; ++i) {  // about 5000 bytes below the temporary directory
    ASSERT_EQ(mkdir(part.c_str(), 0700), 0);
    ASSERT_EQ(chdir(part.c_str()), 0);
  }
  // Device and inode number identify the directory without needing a path, so they can show at the
  // end that the current directory has not moved.
  struct stat deep {};
  ASSERT_EQ(stat(".", &deep), 0);
  const dos::DiskPath named = dos::CurrentDir();
  // Two answers are right: the full path, longer than 4096 bytes, or a plain dot where the system
  // cannot supply it. A shortened path is not.
  EXPECT_TRUE(named == "." || named.Bytes().size() > 4096) << named;
  ASSERT_EQ(mkdir("Personeel", 0700), 0);
  {
    dos::Folder folder;
    ASSERT_TRUE(folder.Open(dos::Resolve("PERSONEEL")));
    ASSERT_TRUE(dos::SaveFile(folder / "MEMO.VBK"_disk, "diep\r\n"));
    EXPECT_EQ(ReadAllText(dos::Resolve("memo.vbk", folder), "rb"), "diep\r\n");
    EXPECT_EQ(dos::FindFiles(folder, "*.VBK").size(), 1u);
  }
  // Read again by a relative path after the folder object is gone, which shows that the save
  // reached the real directory.
  EXPECT_EQ(ReadAllText("Personeel/MEMO.VBK"_disk, "rb"), "diep\r\n");
  struct stat here {};
  ASSERT_EQ(stat(".", &here), 0);
  EXPECT_EQ(here.st_ino, deep.st_ino);
  EXPECT_EQ(here.st_dev, deep.st_dev);
  // Goes back to a directory that a path can name before dir is destroyed.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
}

// A folder renamed, or a link to it pointed elsewhere, while it is open, with another folder put
// under the name it was opened by: every operation on its notes still acts on the folder opened,
// and the one now under that name is never touched.
TEST(Folder, AFolderMovedOrReplacedWhileOpenIsStillTheFolderOpened) {
  // Each case opens a folder by one name, then swap changes what that name leads to. Afterwards
  // the results are looked for under holds, and the opened name must lead to an untouched folder.
  struct Case {
    const char* what;
    const char* opened;  // the name the folder is opened by
    const char* holds;   // where the folder opened is found afterwards
    std::function<void()> swap;
  } cases[] = {
      {"renamed", "Map", "Map.oud",
       [] {
         ASSERT_EQ(rename("Map", "Map.oud"), 0);
         ASSERT_EQ(mkdir("Map", 0700), 0);
       }},
      {"a link pointed elsewhere", "Link", "Map",
       [] {
         ASSERT_EQ(unlink("Link"), 0);
         ASSERT_EQ(symlink("Ander", "Link"), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh directory for each case, since swap rearranges the tree.
    TempDir dir;
    dir.Write("Map/MEMO.VBK", "memo\r\n");
    dir.Write("Map/TWEE.VBK", "twee\r\n");
    dir.Write("Map/WEG.VBK", "weg\r\n");
    dir.Write("Ander/leeg", "");
    ASSERT_EQ(symlink("Map", "Link"), 0);
    ASSERT_EQ(link("Map/TWEE.VBK", "TWEE.LNK"), 0);  // a second link: saved in place, behind a copy
    dos::Folder folder;
    ASSERT_TRUE(folder.Open(dos::DiskPath::Spelled(c.opened)));
    c.swap();
    const std::string there = dir.path() + "/" + c.opened;

    // The three notes are MEMO, TWEE and WEG. A search by name instead of by the open folder would
    // find none, as the folder now under that name holds no .VBK file.
    EXPECT_EQ(dos::FindFiles(folder, "*.VBK").size(), 3u);
    EXPECT_EQ(ReadAllText(dos::Resolve("memo.vbk", folder), "rt"), "memo\n");
    EXPECT_TRUE(dos::SaveFile(folder / "MEMO.VBK"_disk, "nieuw\r\n"));  // by rename
    EXPECT_TRUE(dos::SaveFile(folder / "TWEE.VBK"_disk, "ter plaatse\r\n"));
    // The suffix goes behind the full name, so the file made is MEMO.VBK.herstel, read back below.
    EXPECT_FALSE(dos::WriteNewFile(folder / "MEMO.VBK"_disk, ".herstel", "h").Empty());
    dos::File replaced;
    ASSERT_TRUE(replaced.OpenReplace(folder / "MEMO.PRN"_disk, true, false));
    EXPECT_TRUE(replaced.WriteString("print\n") && replaced.Commit());
    // Source and target both carry the folder, so neither side is looked up under the old name.
    EXPECT_TRUE(dos::Rename(folder / "WEG.VBK"_disk, folder / "ANDERS.VBK"_disk));
    EXPECT_TRUE(dos::Delete(dos::Resolve("anders.vbk", folder)));
    EXPECT_TRUE(dos::VersionOf(folder / "MEMO.VBK"_disk).exists);

    const std::string holds = std::string(c.holds) + "/";
    EXPECT_EQ(dir.Read(holds + "MEMO.VBK"), "nieuw\r\n");
    EXPECT_EQ(dir.Read(holds + "TWEE.VBK"), "ter plaatse\r\n");
    // The second link shows the new text only because the file was rewritten in place; a rename
    // would have left the old text here.
    EXPECT_EQ(dir.Read("TWEE.LNK"), "ter plaatse\r\n");
    EXPECT_EQ(dir.Read(holds + "MEMO.VBK.herstel"), "h");
    EXPECT_EQ(dir.Read(holds + "MEMO.PRN"), "print\r\n");
    EXPECT_FALSE(dir.Exists(holds + "WEG.VBK"));
    EXPECT_FALSE(dir.Exists(holds + "ANDERS.VBK"));
    // What now stands under the name: nothing written, nothing left behind.
    std::vector<std::string> names;
    DIR* d = opendir(there.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
    // The two cases end differently: after the rename the new Map is empty, while Link now leads
    // to Ander, which holds leeg.
    EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"leeg"}) << names.size();
  }
}

TEST(DosNames, DeleteAndRename) {
  TempDir dir;
  dir.Write("Old.vbk", "1");
  dir.Write("other.vbk", "2");
  dir.Write("sub/keep.vbk", "3");
  EXPECT_FALSE(dos::Rename(dos::Resolve("old.vbk"),
                           dos::Resolve("OTHER.VBK")));  // never over an existing file
  EXPECT_EQ(dir.Read("other.vbk"), "2");
  // The target is given as a _disk name because it is to be used exactly as spelled.
  EXPECT_TRUE(dos::Rename(dos::Resolve("OLD.VBK"), "new.vbk"_disk));
  EXPECT_EQ(Listing(), (std::set<std::string>{"new.vbk", "other.vbk", "sub"}));
  // Here Resolve would find new.vbk and return that old spelling, so the rename would change
  // nothing. The target differs from the source only in case and must not be refused as an
  // existing file.
  EXPECT_TRUE(dos::Rename(dos::Resolve("new.vbk"), "NEW.VBK"_disk));  // a change of case only
  EXPECT_EQ(Listing(), (std::set<std::string>{"NEW.VBK", "other.vbk", "sub"}));
  EXPECT_FALSE(dos::Rename(dos::Resolve("absent.vbk"), "x.vbk"_disk));
  EXPECT_TRUE(dos::Delete(dos::Resolve("Other.Vbk")));
  // The file went with the delete just above, so a second delete has to report failure.
  EXPECT_FALSE(dos::Delete(dos::Resolve("other.vbk")));
  EXPECT_FALSE(dos::Delete(dos::Resolve("SUB")));  // directories are not files
  EXPECT_EQ(Listing(), (std::set<std::string>{"NEW.VBK", "sub"}));
}

// ---- directory search ------------------------------------------------------------------------

TEST(FindFiles, WildcardsAndKindsOfEntry) {
  TempDir dir;
  for (const char* name : {"NOTE.VBK", "note.Vbk", "a.b.vbk", "x.vbkx", ".hidden.vbk", "README"})
    dir.Write(name, "t");
  // Entries that match *.vbk by name but differ in kind. The pipe and the dangling link are never
  // listed; the directory and the link to it appear only when directories are asked for.
  ASSERT_EQ(mkdir("d.vbk", 0755), 0);
  ASSERT_EQ(mkfifo("f.vbk", 0600), 0);
  ASSERT_EQ(symlink("NOTE.VBK", "link.vbk"), 0);
  ASSERT_EQ(symlink("d.vbk", "dlink.vbk"), 0);
  ASSERT_EQ(symlink("gone", "dangling.vbk"), 0);
  using Set = std::set<std::string>;
  // kAttrDirectory adds directories to the files, it does not replace them. As on DOS, *.* and
  // readme.* also match README, which has no dot. A question mark stands for exactly one character
  // here, so *.vbk? finds x.vbkx but not NOTE.VBK. The name with a leading dot is not listed even
  // for a lone star.
  struct Case {
    const char* pattern;
    unsigned attr;
    Set expected;
  } cases[] = {
      {"*.vbk", 0, Set{"NOTE.VBK", "note.Vbk", "a.b.vbk", "link.vbk"}},
      {"*.VBK", dos::kAttrDirectory,
       Set{"NOTE.VBK", "note.Vbk", "a.b.vbk", "link.vbk", "d.vbk", "dlink.vbk"}},
      {"*.*", 0, Set{"NOTE.VBK", "note.Vbk", "a.b.vbk", "x.vbkx", "README", "link.vbk"}},
      {"*", 0, Set{"NOTE.VBK", "note.Vbk", "a.b.vbk", "x.vbkx", "README", "link.vbk"}},
      {"Note.vbk", 0, Set{"NOTE.VBK", "note.Vbk"}},
      {"?.b.*", 0, Set{"a.b.vbk"}},
      {"*.vbk?", 0, Set{"x.vbkx"}},
      {"readme.*", 0, Set{"README"}},
      {"d.vbk", 0, Set{}},
      {"d.vbk", dos::kAttrDirectory, Set{"d.vbk"}},
      {"nothing*", dos::kAttrDirectory, Set{}},
  };
  for (const Case& c : cases) {
    std::vector<dos::DirEntry> found = dos::FindFiles(c.pattern, c.attr);
    EXPECT_EQ(Names(found), c.expected) << c.pattern << " attr " << c.attr;
    // Without the stamps, the same entries in the same order.
    std::vector<dos::DirEntry> named = dos::FindFiles(c.pattern, c.attr, dos::Look::kNamesOnly);
    ASSERT_EQ(named.size(), found.size()) << c.pattern << " attr " << c.attr;
    // Compared position by position, since leaving out the stamps must not change the order.
    for (size_t i = 0; i < named.size(); ++i) EXPECT_EQ(named[i].name, found[i].name);
    // The set comparison above would hide an entry listed twice; the count does not.
    EXPECT_EQ(found.size(), c.expected.size()) << c.pattern;
    for (const auto& e : found) {
      // A link to a directory carries the attribute of its target, so dlink.vbk counts as a
      // directory.
      bool isDir = e.name == "d.vbk" || e.name == "dlink.vbk";
      EXPECT_EQ(e.attr, isDir ? dos::kAttrDirectory : dos::kAttrArchive) << e.name;
    }
  }
  // Names come back exact, in a stable order, and open as they are.
  std::vector<dos::DirEntry> first = dos::FindFiles("*.vbk"), again = dos::FindFiles("*.vbk");
  ASSERT_EQ(first.size(), again.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].name, again[i].name);
    EXPECT_EQ(ReadAllText(first[i].diskName, "rb"), "t") << first[i].name;
  }
  // A search in a directory that does not exist gives an empty result.
  EXPECT_EQ(Names(dos::FindFiles("SUBDIR/*.vbk")), Set{});
  dir.Write("Sub/in.vbk", "x");
  // The directory part is matched without regard to case too, and the entry's name comes back
  // without it.
  EXPECT_EQ(Names(dos::FindFiles("SUB/*.VBK")), Set{"in.vbk"});
}

TEST(FindFiles, StampsSizesAndReadOnlyFiles) {
  TempDir dir;
  dir.Write("new.vbk", "12345");
  dir.Write("old.vbk", "");
  // An odd second and a fraction are chosen on purpose: the DOS stamp must lose both, the
  // nanosecond time neither.
  SetMtime("new.vbk", MakeLocalTime(1995, 2, 3, 14, 5, 7), 123456789);
  SetMtime("old.vbk", MakeLocalTime(1975, 6, 1, 12, 0, 0), 0);
  std::vector<dos::DirEntry> found = dos::FindFiles("*.vbk");
  ASSERT_EQ(found.size(), 2u);
  for (const dos::DirEntry& e : found) {
    dos::DosStamp stamp;
    int64_t ns = 0;
    // GetStamp and FindFiles must report the same times for a file, so that a stamp from a listing
    // can be compared with one asked for later.
    ASSERT_TRUE(dos::GetStamp(dos::Resolve(e.name.c_str()), stamp, ns));
    EXPECT_EQ(stamp.date, e.stamp.date);
    EXPECT_EQ(stamp.time, e.stamp.time);
    EXPECT_EQ(ns, e.mtimeNs);
    if (e.name == "new.vbk") {
      dos::DosStamp want = dos::PackStamp(1995, 2, 3, 14, 5, 6);  // two-second steps
      EXPECT_EQ(e.stamp.date, want.date);
      EXPECT_EQ(e.stamp.time, want.time);
      // The nanosecond count keeps the seventh second and the fraction, where the packed stamp
      // above stops at second 6.
      EXPECT_EQ(e.mtimeNs, int64_t(MakeLocalTime(1995, 2, 3, 14, 5, 7)) * 1000000000 + 123456789);
      EXPECT_EQ(e.size, 5u);
    } else {
      EXPECT_EQ(e.stamp.date, (1 << 5) | 1);  // before 1980: the first DOS day
      EXPECT_EQ(e.stamp.time, 0);
    }
  }
  dos::DosStamp none;
  int64_t ns = 0;
  EXPECT_FALSE(dos::GetStamp(dos::Resolve("absent.vbk"), none, ns));

  dir.Write("locked.vbk", "x");
  chmod("locked.vbk", 0444);
  chmod(".", 0755);  // the unprivileged check must be able to look in
  // The listing runs without root rights, because root may write to the file whatever its mode
  // says.
  int rc = RunUnprivileged([] {
    for (const dos::DirEntry& e : dos::FindFiles("*.vbk")) {
      bool locked = e.name == "locked.vbk";
      if (locked && e.attr != dos::kAttrReadOnly) return 1;
    }
    return 0;
  });
  EXPECT_EQ(rc, 0);
}

TEST(PackStamp, PacksAndClamps) {
  // The date holds the years since 1980 from bit 9, the month from bit 5 and the day; the time
  // holds the hour from bit 11, the minute from bit 5 and half the seconds. So 1995-02-03 is 7680
  // + 64 + 3 = 7747, and 14:05:07 is 28672 + 160 + 3 = 28835. Years outside 0 to 127 do not wrap
  // but go to the nearest end: 1979 gives midnight on 1 January 1980, 2200 the last stamp of 2107.
  struct Case {
    int y, mo, d, h, mi, s;
    uint16_t date, time;
  } cases[] = {
      {1995, 2, 3, 14, 5, 7, (15 << 9) | (2 << 5) | 3, (14 << 11) | (5 << 5) | 3},
      {1980, 1, 1, 0, 0, 1, (1 << 5) | 1, 0},
      {2000, 12, 31, 23, 59, 59, (20 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {1979, 12, 31, 23, 59, 59, (1 << 5) | 1, 0},
      {2200, 1, 1, 0, 0, 0, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
  };
  for (const Case& c : cases) {
    dos::DosStamp s = dos::PackStamp(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(s.date, c.date) << c.y;
    EXPECT_EQ(s.time, c.time) << c.y;
  }
}

// ---- files -----------------------------------------------------------------------------------

TEST(DosFile, TextModeReadingDropsCrAndEndsAtCtrlZ) {
  TempDir dir;
  // A CR is dropped wherever it stands, not only before a line feed, and byte 1A ends the text
  // even when more follows. A zero byte is ordinary data, which is why that string is built with
  // an explicit length.
  struct Case {
    std::string disk, text;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},  {"x\ry\r\r\nz", "xy\nz"},
      {"one\x1Atwo\r\n", "one"}, {std::string("\x1A", 1), ""},
      {"end\r", "end"},          {std::string("n\0l", 3), std::string("n\0l", 3)},
  };
  for (const Case& c : cases) {
    dir.Write("t.vbk", c.disk);
    dos::File f;
    ASSERT_TRUE(f.Open(dos::Resolve("T.VBK"), "rt"));
    // Length counts the bytes on disk, not the characters delivered: the case with 1A in the
    // middle is 9 bytes long but reads as 3 characters.
    EXPECT_EQ(f.Length(), int64_t(c.disk.size()));
    for (int pass = 0; pass < 2; ++pass) {  // the second pass after a seek back to the start
      std::string got;
      for (int ch; (ch = f.GetChar()) != EOF;) got.push_back(static_cast<char>(ch));
      EXPECT_EQ(got, c.text) << "pass " << pass;
      EXPECT_TRUE(f.AtEnd());
      EXPECT_EQ(f.GetChar(), EOF);
      // Seeking has to clear the end state as well as move the position, or the second pass would
      // stop at once after a 1A.
      ASSERT_TRUE(f.Seek(0));
      EXPECT_FALSE(f.AtEnd());
    }
    char buf[64];
    // The last pass left the file at its start, so one block read must give the same text as
    // reading by character. The call to Read is an argument, so buf is filled before the string is
    // built from it.
    EXPECT_EQ(std::string(buf, f.Read(buf, sizeof buf)), c.text);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(ReadAllText(dos::Resolve("t.vbk"), "rb"), c.disk);
  }
}

TEST(DosFile, TextModeWritingTurnsLfIntoCrLf) {
  TempDir dir;
  dos::File f;
  ASSERT_TRUE(f.Open(dos::Resolve("out.txt"), "wt"));
  EXPECT_TRUE(f.WriteString("a\nb"));
  EXPECT_TRUE(f.PutChar('\n'));
  // A CR already in the text is kept and does not count as half of a line end: x, CR, LF is
  // written as x, CR, CR, LF.
  EXPECT_TRUE(f.Printf("%d;%s\n\n", 42, "x\r"));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(dir.Read("out.txt"), "a\r\nb\r\n42;x\r\r\n\r\n");
  ASSERT_TRUE(f.Open(dos::Resolve("OUT.TXT"), "wb"));  // cuts the file and writes raw
  EXPECT_TRUE(f.WriteString("a\nb\r\n"));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(dir.Read("out.txt"), "a\nb\r\n");
  // A line feed at any place around the end of the 64 KiB buffer keeps its CR.
  for (size_t at : {65533u, 65534u, 65535u, 65536u, 131071u}) {
    // With 65535 letters in front, the first CR is the last byte of the first 64 KiB of output and
    // its LF the first byte after it. The neighbouring lengths move the split by a byte or so, and
    // 131071 repeats it one buffer further on.
    std::string text = std::string(at, 'a') + "\n\nb\n";
    ASSERT_TRUE(f.Open(dos::Resolve("big.txt"), "wt"));
    EXPECT_TRUE(f.Write(text.data(), text.size()));
    EXPECT_TRUE(f.Close());
    EXPECT_TRUE(dir.Read("big.txt") == std::string(at, 'a') + "\r\n\r\nb\r\n")
        << "line feed at " << at;
  }
}

TEST(DosFile, LongFilesReadAcrossBufferBoundaries) {
  TempDir dir;
  // The first CR is the last byte of the first buffer, its LF the first of the second.
  std::string disk(65535, 'x'), text(65535, 'x');
  disk += "\r\n";
  text += "\n";
  // The tail of 0 to 49 dashes varies the line length, so the later buffer ends fall at different
  // places within a line.
  for (int i = 0; i < 30000; ++i) {
    std::string line = "regel " + std::to_string(i) + std::string(i % 50, '-');
    disk += line + "\r\n";
    text += line + "\n";
  }
  dir.Write("long.vbk", disk);
  dos::File f;
  ASSERT_TRUE(f.Open(dos::Resolve("long.vbk"), "rt"));
  std::string got;
  got.reserve(text.size());
  for (int c; (c = f.GetChar()) != EOF;) got.push_back(static_cast<char>(c));
  EXPECT_TRUE(got == text) << "read " << got.size() << " of " << text.size();
  EXPECT_EQ(f.Length(), int64_t(disk.size()));
  // Tell gives a position on disk, so after the last character it equals the full size, dropped
  // CRs included.
  EXPECT_EQ(f.Tell(), int64_t(disk.size()));
  // Opened again without a Close in between: Open must let go of the old file and start at the
  // beginning of the new one.
  ASSERT_TRUE(f.Open(dos::Resolve("long.vbk"), "rb"));
  std::string raw;
  // A chunk of 1000 does not divide 65536, so some reads have to join the end of one buffer to the
  // start of the next.
  char chunk[1000];
  for (size_t n; (n = f.Read(chunk, sizeof chunk)) > 0;) raw.append(chunk, n);
  EXPECT_TRUE(raw == disk) << "read " << raw.size() << " of " << disk.size();
  EXPECT_TRUE(f.AtEnd());
}

TEST(DosFile, ReadAndWriteInPlace) {
  TempDir dir;
  dir.Write("r.bin", "0123456789");
  dos::File f;
  ASSERT_TRUE(f.Open(dos::Resolve("R.BIN"), "r+b"));
  char buf[4] = {};
  ASSERT_EQ(f.Read(buf, 3), 3u);
  // The buffer may have read far ahead, but the write has to land where the caller stands: after 3
  // bytes read, AB replaces offsets 3 and 4 and the position becomes 5.
  EXPECT_TRUE(f.Write("AB", 2));
  EXPECT_EQ(f.Tell(), 5);
  EXPECT_EQ(f.GetChar(), '5');  // reading after writing goes on behind what was written
  // XYZ overwrites the 9 at offset 9 and runs two bytes past the old end, so the length grows from
  // 10 to 12.
  ASSERT_TRUE(f.Seek(9));
  EXPECT_TRUE(f.WriteString("XYZ"));
  EXPECT_EQ(f.Length(), 12);  // pending bytes count before they are flushed
  ASSERT_TRUE(f.Seek(0));
  char all[32];
  EXPECT_EQ(std::string(all, f.Read(all, sizeof all)), "012AB5678XYZ");
  EXPECT_TRUE(f.Close());
  // r+b needs an existing file and does not create one.
  EXPECT_FALSE(f.Open(dos::Resolve("absent.bin"), "r+b"));
  // The file exists, so it is the unknown mode that is refused.
  EXPECT_FALSE(f.Open(dos::Resolve("r.bin"), "q"));
  ASSERT_TRUE(f.Open(dos::Resolve("r.bin"), "ab"));
  EXPECT_TRUE(f.WriteString("!"));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(dir.Read("r.bin"), "012AB5678XYZ!");
}

TEST(DosFile, OnlyRegularFilesOpen) {
  TempDir dir;
  ASSERT_EQ(mkfifo("f.vbk", 0600), 0);
  ASSERT_EQ(mkdir("d.vbk", 0755), 0);
  ASSERT_EQ(symlink("f.vbk", "l.vbk"), 0);
  // Opening a pipe normally waits for the other end, and nobody opens it here. If Open waited,
  // SIGALRM would end the process.
  alarm(20);  // a hang would otherwise stop the whole run
  // Besides the pipe and the directory, a link to the pipe and a device are tried, so the check
  // has to look at what a name leads to.
  for (const char* name : {"F.VBK", "d.vbk", "l.vbk", "/dev/null"}) {
    for (const char* mode : {"rt", "rb", "r+b", "wt", "wb"}) {
      dos::File f;
      EXPECT_FALSE(f.Open(dos::Resolve(name), mode)) << name << " " << mode;
      EXPECT_FALSE(f.IsOpen());
    }
    dos::File f;
    EXPECT_FALSE(f.OpenReplace(dos::Resolve(name), true)) << name;
    EXPECT_FALSE(f.OpenHeld(dos::Resolve(name), "rt", 1 << 20)) << name;
    EXPECT_FALSE(f.IsOpen());
  }
  alarm(0);
  struct stat st;
  // lstat looks at the entry itself: the pipe must still be there and not have been replaced by a
  // regular file.
  ASSERT_EQ(lstat("f.vbk", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(DosFile, EveryWriteSideFailureIsRemembered) {
  TempDir dir;
  std::string data(150000, 'q');  // more than two buffers: several write calls
  auto writeAll = [&](dos::File& f) {
    if (!f.Open(dos::Resolve("w.bin"), "wb")) return false;
    bool ok = f.Write(data.data(), data.size());
    // The call stands to the left of && so that it is made even after an earlier step failed; the
    // other order would skip it.
    ok = f.Flush() && ok;
    ok = f.WriteString("tail") && ok;
    return ok;
  };
  long before = dos::WriteOperationCount();
  {
    dos::File f;
    EXPECT_TRUE(writeAll(f));
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.Failed());
  }
  // The good run tells how many operations there are to fail, so the loop below follows changes in
  // buffering by itself.
  long steps = dos::WriteOperationCount() - before;
  ASSERT_GE(steps, 4);  // several writes, the flush, the close
  for (long n = 1; n <= steps; ++n) {
    dos::File f;
    // Arms a failure of the n-th write operation from here on. Odd steps report a full disk, even
    // steps an I/O error.
    dos::FailNthWrite(n, n % 2 ? ENOSPC : EIO);
    writeAll(f);
    // The result of writeAll is ignored on purpose: a caller that checks only Close must still
    // learn of a failure in an earlier step.
    EXPECT_FALSE(f.Close()) << "step " << n;
    EXPECT_TRUE(f.Failed()) << "step " << n;
  }
  // Disarms the failure, which would otherwise be able to strike in a later test.
  dos::FailNthWrite(0, 0);
}

TEST(DosFile, PrintfGrowsForLongOutput) {
  TempDir dir;
  // The formatted result is 5006 bytes long: 5000 letters, the bar and 00042.
  std::string longText(5000, 'k');
  dos::File f;
  ASSERT_TRUE(f.Open(dos::Resolve("p.txt"), "wb"));
  EXPECT_TRUE(f.Printf("%s|%05d", longText.c_str(), 42));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(dir.Read("p.txt"), longText + "|00042");
}

// ---- replacing a file ------------------------------------------------------------------------

class ReplaceTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture. Mode 0640 differs from the 0644 that a new file gets
  // under umask 022, so permissions lost in a replacement can be noticed.
  void SetUp() override {
    dir.Write("keep.vbk", "old\r\n");
    chmod("keep.vbk", 0640);
  }
  // Untouched means the same contents, the same mode and no temporary left beside the file.
  void ExpectUntouched() {
    EXPECT_EQ(dir.Read("keep.vbk"), "old\r\n");
    EXPECT_EQ(ModeOf("keep.vbk"), 0640u);
    EXPECT_EQ(Listing(), std::set<std::string>{"keep.vbk"});
  }
  TempDir dir;
};

TEST_F(ReplaceTest, CommitReplacesAndKeepsThePermissions) {
  dos::File f;
  // The second argument chooses text mode: with true, LF is written as CR LF; with false, as for
  // fresh.vbk below, the bytes go out as given.
  ASSERT_TRUE(f.OpenReplace(dos::Resolve("KEEP.VBK"), true));
  EXPECT_EQ(dir.Read("keep.vbk"), "old\r\n");  // nothing changes before the commit
  EXPECT_TRUE(f.WriteString("new\n"));
  EXPECT_TRUE(f.Commit());
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(dir.Read("keep.vbk"), "new\r\n");
  EXPECT_EQ(ModeOf("keep.vbk"), 0640u);
  EXPECT_EQ(Listing(), std::set<std::string>{"keep.vbk"});

  // A fixed umask makes the expected mode certain: 0666 without the bits of 022 is 0644. It
  // applies to the whole process and is put back after the commit.
  mode_t old = umask(022);
  ASSERT_TRUE(f.OpenReplace(dos::Resolve("fresh.vbk"), false));
  EXPECT_TRUE(f.WriteString("a\n"));
  EXPECT_TRUE(f.Commit());
  umask(old);
  EXPECT_EQ(dir.Read("fresh.vbk"), "a\n");
  EXPECT_EQ(ModeOf("fresh.vbk"), 0644u);  // as a newly created file
}

// By its exact name a file is made beside one that differs from it only in case, and an
// existing file of exactly that name is the one replaced.
TEST_F(ReplaceTest, AnExactNameIsMadeBesideItsCaseVariant) {
  dos::File f;
  // Resolve would turn this name into keep.vbk and replace that file; the _disk name is taken as
  // spelled.
  ASSERT_TRUE(f.OpenReplace("KEEP.VBK"_disk, true, false));
  EXPECT_TRUE(f.WriteString("groot\n"));
  EXPECT_TRUE(f.Commit());
  EXPECT_EQ(dir.Read("keep.vbk"), "old\r\n");
  EXPECT_EQ(Listing(), (std::set<std::string>{"keep.vbk", "KEEP.VBK"}));
  EXPECT_EQ(dir.Read("KEEP.VBK"), "groot\r\n");
  ASSERT_TRUE(f.OpenReplace("KEEP.VBK"_disk, true, false));
  EXPECT_TRUE(f.WriteString("opnieuw\n"));
  EXPECT_TRUE(f.Commit());
  EXPECT_EQ(dir.Read("keep.vbk"), "old\r\n");
  EXPECT_EQ(Listing(), (std::set<std::string>{"keep.vbk", "KEEP.VBK"}));
  EXPECT_EQ(dir.Read("KEEP.VBK"), "opnieuw\r\n");
}

TEST_F(ReplaceTest, AFailureAtAnyStepLeavesTheTargetAsItWas) {
  std::string data(100000, 'n');
  auto replace = [&] {
    dos::File f;
    if (!f.OpenReplace(dos::Resolve("keep.vbk"), false)) return false;
    // The result of Write is not looked at, so Commit has to refuse by itself when an earlier
    // write failed; otherwise a cut-off file would take the target's place.
    f.Write(data.data(), data.size());
    bool committed = f.Commit();
    return f.Close() && committed;
  };
  long before = dos::WriteOperationCount();
  ASSERT_TRUE(replace());
  long steps = dos::WriteOperationCount() - before;
  ASSERT_GE(steps, 4);  // writes, then close and rename at least
  EXPECT_EQ(dir.Read("keep.vbk"), data);
  for (long n = 1; n <= steps; ++n) {
    // The counted run has replaced the file, and a wrong round could do so again, so each round
    // starts from the known contents and mode.
    dir.Write("keep.vbk", "old\r\n");
    chmod("keep.vbk", 0640);
    dos::FailNthWrite(n, ENOSPC);
    EXPECT_FALSE(replace()) << "step " << n;
    // Failures inside ExpectUntouched point at lines of the helper; the trace adds which step was
    // being tried.
    SCOPED_TRACE("step " + std::to_string(n));
    ExpectUntouched();
  }
  dos::FailNthWrite(0, 0);
}

TEST_F(ReplaceTest, CloseWithoutCommitDiscards) {
  dos::File f;
  ASSERT_TRUE(f.OpenReplace(dos::Resolve("keep.vbk"), true));
  // 70000 bytes are more than the 64 KiB buffer holds, so part has already gone to the temporary
  // file, which Close must then remove.
  EXPECT_TRUE(f.WriteString(std::string(70000, 'z').c_str()));
  EXPECT_FALSE(f.Close());  // nothing was saved, so it must not look like success
  ExpectUntouched();
  {
    dos::File g;
    ASSERT_TRUE(g.OpenReplace(dos::Resolve("keep.vbk"), true));
  }  // the destructor discards as well
  ExpectUntouched();
}

TEST_F(ReplaceTest, ASymbolicLinkIsSavedThroughAndKept) {
  dir.Write("real/target.vbk", "old");
  chmod("real/target.vbk", 0600);
  ASSERT_EQ(symlink("real/target.vbk", "note.vbk"), 0);
  // A chain of two links: chain.vbk leads to note.vbk, which leads to the file in real.
  ASSERT_EQ(symlink("note.vbk", "chain.vbk"), 0);
  dos::File f;
  ASSERT_TRUE(f.OpenReplace(dos::Resolve("NOTE.VBK"), true));
  EXPECT_TRUE(f.WriteString("new\n"));
  ASSERT_TRUE(f.Commit());
  // The same File object is used again straight after Commit, with no Close in between.
  ASSERT_TRUE(f.OpenReplace(dos::Resolve("chain.vbk"), true));
  EXPECT_TRUE(f.WriteString("newer\n"));
  ASSERT_TRUE(f.Commit());
  char link[PATH_MAX];
  ssize_t n = readlink("note.vbk", link, sizeof link);
  ASSERT_GT(n, 0);
  // readlink does not end its result with a zero byte, so the length it returned must be used.
  EXPECT_EQ(std::string(link, size_t(n)), "real/target.vbk");
  EXPECT_EQ(dir.Read("real/target.vbk"), "newer\r\n");
  EXPECT_EQ(ModeOf("real/target.vbk"), 0600u);
  // Neither the directory of the target nor that of the links may keep a temporary.
  EXPECT_EQ(Listing("real"), std::set<std::string>{"target.vbk"});
  EXPECT_EQ(Listing(), (std::set<std::string>{"keep.vbk", "note.vbk", "chain.vbk", "real"}));
}

TEST_F(ReplaceTest, LongNamesKeepTheTemporaryWithinTheNameLimit) {
  // Common file systems allow 255 bytes in a name, which leaves 5 here: a temporary made by adding
  // a longer ending to the full name could not be created.
  std::string name(250, 'L');
  dir.Write(name, "old");
  dos::File f;
  ASSERT_TRUE(f.OpenReplace(dos::Resolve(name), false));
  EXPECT_TRUE(f.WriteString("new"));
  EXPECT_TRUE(f.Commit());
  EXPECT_EQ(dir.Read(name), "new");
}

TEST_F(ReplaceTest, WhatCannotBeWrittenFailsCleanly) {
  dir.Write("ro/x.vbk", "old");
  dir.Write("rw/locked.vbk", "old");
  // The two refusals are kept apart: x.vbk is writable but its directory is not, while locked.vbk
  // is read-only in a directory where a rename over it would succeed. The modes are set after the
  // files are written, as an ordinary user can create nothing in a directory with mode 0555.
  chmod("ro/x.vbk", 0666);
  chmod("ro", 0555);
  chmod("rw", 0777);
  chmod("rw/locked.vbk", 0444);
  chmod(".", 0755);
  // Each check returns its own number, so the exit code names the one that failed. Number 5 means
  // that the refused opens changed the contents of rw.
  int rc = RunUnprivileged([] {
    dos::File f;
    if (f.OpenReplace(dos::Resolve("RO/x.vbk"), true)) return 1;  // no room for a temporary
    if (f.OpenReplace(dos::Resolve("ro/new.vbk"), true)) return 2;
    if (f.OpenReplace(dos::Resolve("rw/locked.vbk"), true)) return 3;  // read-only, as on DOS
    if (f.Open(dos::Resolve("rw/locked.vbk"), "wt")) return 4;
    if (Listing("rw") != std::set<std::string>{"locked.vbk"}) return 5;
    return 0;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(dir.Read("ro/x.vbk"), "old");
  EXPECT_EQ(dir.Read("rw/locked.vbk"), "old");
  EXPECT_EQ(Listing("ro"), std::set<std::string>{"x.vbk"});
}
