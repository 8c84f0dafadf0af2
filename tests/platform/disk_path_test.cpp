// Paths as the disk holds them: what they show as, how they join, and the file layer's view of a
// note's identity (its own file, its links' times, its version).
#include "platform/disk_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/file_save.h"
#include "support/temp_dir.h"

using namespace dos::literals;

namespace {

TEST(DiskPath, ShownInCodePage437WithTheStandInForWhatItLacks) {
  struct Case {
    const char* what;
    std::string disk;
    std::string shown;
    bool complete;
  } cases[] = {
      {"ASCII", "Notities.VBK", "Notities.VBK", true},
      {"composed", "caf\xC3\xA9.VBK", "caf\x82.VBK", true},
      {"decomposed, composed first", "cafe\xCC\x81.VBK", "caf\x82.VBK", true},
      {"a capital code page 437 lacks, decomposed", "E\xCC\x88n.VBK",
       "\xFE"
       "n.VBK",
       false},
      {"a small one it has, decomposed", "e\xCC\x88n.VBK", "\x89n.VBK", true},
      {"the euro sign",
       "\xE2\x82\xAC"
       "uro.VBK",
       "\xFEuro.VBK", false},
      {"two characters of another script", "\xE6\x97\xA5\xE8\xA8\x98.VBK", "\xFE\xFE.VBK", false},
      {"a mark CP437 cannot compose", "o\xCC\x8B.VBK", "\xFE.VBK", false},
      {"a mark without a letter", "\xCC\x81x.VBK", "\xFEx.VBK", false},
      {"a byte that is not UTF-8", "caf\xE9.VBK", "caf\xFE.VBK", false},
      {"an overlong form", "\xC0\xAF.VBK", "\xFE\xFE.VBK", false},
      {"a control character",
       "a\x01"
       "b",
       "a\xFE"
       "b",
       false},
      {"the glyph of 0x7F",
       "a\xE2\x8C\x82"
       "b",
       "a\x7F"
       "b",
       true},
  };
  for (const Case& c : cases) {
    bool complete = !c.complete;
    EXPECT_EQ(dos::Shown(dos::DiskPath::FromDisk(c.disk), &complete), c.shown) << c.what;
    EXPECT_EQ(complete, c.complete) << c.what;
  }
}

TEST(DiskPath, JoinsAndSplitsAsBytes) {
  const dos::DiskPath dir = dos::DiskPath::FromDisk(
      "/srv/\xC5\x81\xC3\xB3"
      "d\xC5\xBA");  // Łódź
  EXPECT_EQ((dir / "N.VBK"_disk),
            "/srv/\xC5\x81\xC3\xB3"
            "d\xC5\xBA/N.VBK");
  EXPECT_EQ((dir / "N.VBK"_disk).Dir(), dir);
  EXPECT_EQ((dir / "N.VBK"_disk).Name(), "N.VBK");
  EXPECT_EQ(("/"_disk / "a"_disk).Dir(), "/");
  EXPECT_EQ("a"_disk.Dir(), dos::DiskPath());
  EXPECT_EQ((dos::DiskPath() / "a"_disk), "a");
  EXPECT_EQ((dir / "/abs"_disk), "/abs");
  // A name the program spells in CP437 is written as UTF-8.
  EXPECT_EQ("Financi\x89n"_disk, "Financi\xC3\xABn");
}

// A path made in an open folder stays in it through every join and split but the last name of a
// longer path, and is the same path as another only in the same folder.
TEST(DiskPath, APathInAFolderStaysInIt) {
  TempDir dir;
  dir.Write("Map/Sub/N.VBK", "x");
  dos::Folder map, again;
  ASSERT_TRUE(map.Open("Map"_disk));
  ASSERT_TRUE(again.Open("Map"_disk));
  EXPECT_EQ(map.Path(), dos::CurrentDir() / "Map"_disk);
  const dos::DiskPath note = map / "Sub/N.VBK"_disk;
  struct Case {
    const char* what;
    dos::DiskPath path;
    const char* bytes;
    bool inFolder;
  } cases[] = {
      {"joined", note, "Sub/N.VBK", true},
      {"its directory", note.Dir(), "Sub", true},
      {"the folder's own name's directory", (map / "N.VBK"_disk).Dir(), "", true},
      {"a bare name", (map / "N.VBK"_disk).Name(), "N.VBK", true},
      {"the last name of a longer path", note.Name(), "N.VBK", false},
      {"with a suffix", note.Plus(".herstel"), "Sub/N.VBK.herstel", true},
      {"joined below its directory", note.Dir() / "M.VBK"_disk, "Sub/M.VBK", true},
      {"an absolute name", map / "/abs"_disk, "/abs", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.path.Bytes(), c.bytes) << c.what;
    EXPECT_EQ(c.path.BaseFd() != AT_FDCWD, c.inFolder) << c.what;
    EXPECT_EQ(c.path.Joined().Bytes(),
              c.inFolder ? (map.Path() / dos::DiskPath::FromDisk(c.bytes)).Bytes() : c.bytes)
        << c.what;
  }
  EXPECT_EQ(note, map / "Sub/N.VBK"_disk);
  EXPECT_NE(note, again / "Sub/N.VBK"_disk) << "another opening is another folder";
  EXPECT_NE(note, "Map/Sub/N.VBK"_disk);
  EXPECT_NE(note, "Sub/N.VBK"_disk);
  dos::Folder none;
  EXPECT_FALSE(none.Open("Map/Sub/N.VBK"_disk));
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(none / "N.VBK"_disk, "N.VBK"_disk);
}

TEST(IsOwnRegularFile, OnlyTheUsersOwnRegularFileItself) {
  TempDir dir;
  dir.Write("eigen", "x");
  ASSERT_EQ(symlink("eigen", "link"), 0);
  ASSERT_EQ(mkdir("map", 0700), 0);
  EXPECT_TRUE(dos::IsOwnRegularFile("eigen"_disk));
  EXPECT_FALSE(dos::IsOwnRegularFile("link"_disk)) << "a link to one's own file";
  EXPECT_FALSE(dos::IsOwnRegularFile("map"_disk));
  EXPECT_FALSE(dos::IsOwnRegularFile("weg"_disk));
  dir.Write("ander", "x");
  if (geteuid() == 0 && chown("ander", 65534, 65534) == 0) {
    EXPECT_FALSE(dos::IsOwnRegularFile("ander"_disk)) << "another user's file";
  }
}

// A link pointed at another, older file is a change to the folder: the listing's times are the
// link's where the link is newer.
TEST(FindFiles, ALinkRepointedCountsWithItsOwnTimes) {
  TempDir dir;
  dir.Write("oud.txt", "oud");
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "oud.txt", old, 0), 0);
  ASSERT_EQ(symlink("oud.txt", "N.VBK"), 0);
  const std::vector<dos::DirEntry> found = dos::FindFiles("*.VBK", 0, dos::Look::kTimes);
  ASSERT_EQ(found.size(), 1u);
  struct stat link {};
  ASSERT_EQ(lstat("N.VBK", &link), 0);
  EXPECT_EQ(found[0].mtimeNs,
            static_cast<int64_t>(link.st_mtim.tv_sec) * 1000000000 + link.st_mtim.tv_nsec);
  EXPECT_GT(found[0].mtimeNs, int64_t{1000000000} * 1000000000);
}

// A version sees every change: one of the same size with the times set back, a file renamed over
// the note under the same times, and nothing where nothing changed.
TEST(FileVersion, SeesChangesTheTimesHide) {
  TempDir dir;
  const auto setTimes = [](const char* name, const struct stat& st) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, name, times, 0), 0);
  };
  struct Case {
    const char* what;
    std::function<void(const TempDir&, const struct stat&)> change;
    bool changed;
  } cases[] = {
      {"nothing", [](const TempDir&, const struct stat&) {}, false},
      {"the same size, times set back",
       [&](const TempDir& d, const struct stat& st) {
         d.Write("N.VBK", "EEN\r\n");
         setTimes("N.VBK", st);
       },
       true},
      {"renamed over it under the same times",
       [&](const TempDir& d, const struct stat& st) {
         d.Write("nieuw", "een\r\n");
         setTimes("nieuw", st);
         rename("nieuw", "N.VBK");
       },
       true},
      {"removed", [](const TempDir&, const struct stat&) { unlink("N.VBK"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("N.VBK", "een\r\n");
    // Whole seconds, as a FAT stick or a network share keeps them.
    const struct timespec whole[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "N.VBK", whole, 0), 0);
    struct stat st {};
    ASSERT_EQ(stat("N.VBK", &st), 0);
    const dos::FileVersion loaded = dos::VersionOf("N.VBK"_disk);
    EXPECT_TRUE(loaded.hashed) << "whole-second times cannot tell";
    c.change(dir, st);
    EXPECT_EQ(dos::VersionOf("N.VBK"_disk, loaded.hashed) != loaded, c.changed);
  }
}

}  // namespace
