// A save keeps the note's access list and extended attributes: by rename where the new file can
// be given them all, in place where it cannot.
#include "platform/file_attributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/file_save.h"
#include "support/as_nobody.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

const std::string kOld = "oude tekst\r\n";
const std::string kNew = "nieuwe, langere tekst\r\ntweede regel\r\n";
constexpr uint32_t kNobody = kNobodyId;

// An access list as the kernel keeps it in system.posix_acl_access: a version, then per entry a
// tag, the permissions and the user or group (entries sorted by tag, then by id).
struct AclEntry {
  uint16_t tag, perm;
  uint32_t id;
};
constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFF;

std::string AclBytes(const std::vector<AclEntry>& entries) {
  std::string out;
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put(2, 4);
  for (const AclEntry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return out;
}

// rw for the owner and for user nobody, r for the group: the mode's group bits show the mask, rw.
const std::string kColleagueAcl = AclBytes({{kUserObj, 6, kNoId},
                                            {kUser, 6, kNobody},
                                            {kGroupObj, 4, kNoId},
                                            {kMask, 6, kNoId},
                                            {kOther, 0, kNoId}});
// A folder's default for new files: the owner and nobody rw, the rest nothing.
const std::string kDefaultAcl = AclBytes({{kUserObj, 6, kNoId},
                                          {kUser, 6, kNobody},
                                          {kGroupObj, 0, kNoId},
                                          {kMask, 6, kNoId},
                                          {kOther, 0, kNoId}});

using Attributes = std::map<std::string, std::string>;

// Every extended attribute of a file, as the system lists them (the access list among them).
Attributes AttributesOf(const std::string& path) {
  Attributes out;
  char names[4096];
  ssize_t n = listxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < n;) {
    std::string name(names + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    char value[4096];
    ssize_t v = getxattr(path.c_str(), name.c_str(), value, sizeof value);
    out[name] = v < 0 ? "?" : std::string(value, static_cast<size_t>(v));
  }
  return out;
}

void Set(const std::string& path, const char* name, const std::string& value) {
  ASSERT_EQ(setxattr(path.c_str(), name, value.data(), value.size(), 0), 0)
      << path << " " << name << ": " << errno;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Whether the file system under the current directory takes user attributes and access lists
// (tmpfs takes user attributes only since Linux 6.6); the reason when it does not.
std::string WhatTheFileSystemLacks() {
  const char* probe = ".probe";
  int fd = open(probe, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return "no probe file";
  close(fd);
  std::string lacks;
  if (setxattr(probe, "user.probe", "1", 1, 0) != 0) lacks = "user attributes";
  if (setxattr(probe, "system.posix_acl_access", kColleagueAcl.data(), kColleagueAcl.size(), 0))
    lacks += lacks.empty() ? "access lists" : " and access lists";
  unlink(probe);
  return lacks;
}

// A file made as any program makes one (mode 0666, less the umask or as the folder's default
// access list gives), to hold a new file of ours against.
bool MakePlainFile(const char* name) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
  return fd >= 0 && close(fd) == 0;
}

class FileAttributesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stateHome.Set(dir.path() + "/state");
    const std::string lacks = WhatTheFileSystemLacks();
    if (!lacks.empty()) GTEST_SKIP() << "the temporary folder's file system takes no " << lacks;
  }
  void TearDown() override { dos::RefuseAttributes(false); }
  TempDir dir;
  ScopedEnv stateHome{"XDG_STATE_HOME"};
};

struct AttributeCase {
  const char* what;
  bool needsRoot;
  std::function<void()> arrange;
  dos::SaveWay way;
};

TEST_F(FileAttributesTest, ASaveKeepsTheAccessListAndTheAttributes) {
  const AttributeCase cases[] = {
      {"an access list that lets a colleague write", false,
       [] { Set("N.VBK", "system.posix_acl_access", kColleagueAcl); }, dos::SaveWay::kRenamed},
      {"user attributes, one of them binary", false,
       [] {
         Set("N.VBK", "user.vindbak.bron", "map 3");
         Set("N.VBK", "user.leeg", "");
         Set("N.VBK", "user.bytes", std::string("\0\xff\n", 3));
       },
       dos::SaveWay::kRenamed},
      {"trusted and security attributes, which root may give", true,
       [] {
         Set("N.VBK", "trusted.vindbak", "t");
         Set("N.VBK", "security.vindbak", "s");
         Set("N.VBK", "system.posix_acl_access", kColleagueAcl);
       },
       dos::SaveWay::kRenamed},
      {"attributes the new file cannot be given", false,
       [] {
         Set("N.VBK", "system.posix_acl_access", kColleagueAcl);
         Set("N.VBK", "user.vindbak.bron", "map 3");
         dos::RefuseAttributes(true);
       },
       dos::SaveWay::kInPlace},
      {"a folder whose default access list the note does not have", false,
       [] {
         Set(".", "system.posix_acl_default", kDefaultAcl);
         // Made before the folder had it: the note has no access list of its own.
       },
       dos::SaveWay::kRenamed},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) continue;
    TempDir d;
    stateHome.Set(d.path() + "/state");
    d.Write("N.VBK", kOld);
    ASSERT_EQ(chmod("N.VBK", 0640), 0);
    c.arrange();
    const Attributes before = AttributesOf("N.VBK");
    const struct stat was = StatOf("N.VBK");

    dos::SaveReport report;
    ASSERT_TRUE(dos::SaveFile(dos::Resolve("N.VBK"), kNew, &report)) << errno;
    dos::RefuseAttributes(false);
    EXPECT_EQ(report.way, c.way);
    EXPECT_EQ(d.Read("N.VBK"), kNew);
    EXPECT_EQ(AttributesOf("N.VBK"), before);
    const struct stat is = StatOf("N.VBK");
    EXPECT_EQ(is.st_mode & 07777, was.st_mode & 07777) << "the group bits are the mask";
    EXPECT_EQ(is.st_ino == was.st_ino, c.way == dos::SaveWay::kInPlace);
    EXPECT_EQ(dos::NamesIn(dos::DiskPath()).size(), 1u) << "no temporary or copy is left";
  }
}

// A new note takes the folder's default access list as any file made there does: its colleague
// may write it, the group and the others get what the default gives, not the umask's bits.
TEST_F(FileAttributesTest, ANewNoteTakesTheFoldersDefaultAccessList) {
  Set(".", "system.posix_acl_default", kDefaultAcl);
  ASSERT_TRUE(MakePlainFile("GEWOON"));
  ASSERT_TRUE(dos::SaveFile(dos::Resolve("N.VBK"), kNew));
  EXPECT_EQ(dir.Read("N.VBK"), kNew);
  const Attributes plain = AttributesOf("GEWOON");
  ASSERT_EQ(plain.count("system.posix_acl_access"), 1u);
  EXPECT_EQ(AttributesOf("N.VBK"), plain);
  EXPECT_EQ(StatOf("N.VBK").st_mode & 07777, StatOf("GEWOON").st_mode & 07777);
}

// The program's own files (the index, the configuration) are replaced by files of their own: one
// that was there hands on its access list and attributes, one made anew takes the folder's
// default access list as any new file.
TEST_F(FileAttributesTest, TheProgramsOwnFilesKeepTheirAccessListOrTakeTheFolders) {
  auto replace = [](const char* name) {
    dos::File f;
    return f.OpenReplace(dos::Resolve(name), false, false) && f.WriteString("index\r\n") &&
           f.Commit() && f.Close();
  };
  dir.Write("VINDBAK.DAT", "oud\r\n");
  ASSERT_EQ(chmod("VINDBAK.DAT", 0640), 0);
  Set("VINDBAK.DAT", "system.posix_acl_access", kColleagueAcl);
  Set("VINDBAK.DAT", "user.vindbak.bron", "map 3");
  const Attributes before = AttributesOf("VINDBAK.DAT");
  const mode_t mode = StatOf("VINDBAK.DAT").st_mode & 07777;
  Set(".", "system.posix_acl_default", kDefaultAcl);
  ASSERT_TRUE(replace("VINDBAK.DAT"));
  EXPECT_EQ(dir.Read("VINDBAK.DAT"), "index\r\n");
  EXPECT_EQ(AttributesOf("VINDBAK.DAT"), before);
  EXPECT_EQ(StatOf("VINDBAK.DAT").st_mode & 07777, mode);

  ASSERT_TRUE(MakePlainFile("GEWOON"));
  ASSERT_TRUE(replace("NIEUW.PRN"));
  EXPECT_EQ(AttributesOf("NIEUW.PRN"), AttributesOf("GEWOON"));
  EXPECT_EQ(StatOf("NIEUW.PRN").st_mode & 07777, StatOf("GEWOON").st_mode & 07777);
}

// A user who may not set a security attribute (only root may) saves a note of their own that
// carries one: the save goes in place and the attribute stays.
TEST_F(FileAttributesTest, AnAttributeTheUserMayNotGiveIsKeptByASaveInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the note a security attribute";
  ASSERT_EQ(chmod(".", 0777), 0);
  dir.Write("N.VBK", kOld);
  Set("N.VBK", "security.vindbak", "gezet door root");
  Set("N.VBK", "user.vindbak.bron", "map 3");
  ASSERT_EQ(chown("N.VBK", kNobody, kNobody), 0);
  const Attributes before = AttributesOf("N.VBK");
  const ino_t inode = StatOf("N.VBK").st_ino;
  stateHome.Set(dir.path() + "/state-nobody");

  ASSERT_TRUE(AsNobody([] { return dos::SaveFile(dos::Resolve("N.VBK"), kNew); }));
  EXPECT_EQ(dir.Read("N.VBK"), kNew);
  EXPECT_EQ(AttributesOf("N.VBK"), before);
  EXPECT_EQ(StatOf("N.VBK").st_ino, inode);
}

// The copy itself, on two files of the test's own: attributes the new file has and the old one
// not are removed, a default access list (a folder's) is never carried.
TEST_F(FileAttributesTest, TheNewFileGetsExactlyTheOldOnesAttributes) {
  dir.Write("OUD", kOld);
  dir.Write("NIEUW", kNew);
  Set("OUD", "user.a", "1");
  Set("NIEUW", "user.a", "anders");
  Set("NIEUW", "user.weg", "x");
  Set("NIEUW", "system.posix_acl_access", kColleagueAcl);
  int fd = open("NIEUW", O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(dos::CopyAttributes(dos::DiskPath::FromDisk(dir.path() + "/OUD"), fd));
  close(fd);
  EXPECT_EQ(AttributesOf("NIEUW"), (Attributes{{"user.a", "1"}}));
  EXPECT_FALSE(dos::CopyAttributes(dos::DiskPath::FromDisk(dir.path() + "/WEG"), -1))
      << "an old file that is gone";
}

}  // namespace
