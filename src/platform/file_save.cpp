// Saving a note by rename where that keeps what the note was, in place behind a complete copy
// where it does not; files made beside a note only ever as new files.
#include "platform/file_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/dos_files.h"
#include "platform/file_attributes.h"
#include "platform/open_directory.h"

namespace dos {
namespace {

int64_t gBytesLeft = -1;  // bytes the savers may still write before the seam fails, -1 for off
int gBytesErrno = 0;
bool gRefuseChown = false;

// Writes all of bytes at offset at (or at the descriptor's position when at < 0); false with
// errno set. Every write(2) counts for the write seams.
bool WriteAllAt(int fd, std::string_view bytes, int64_t at) {
  size_t done = 0;
  while (done < bytes.size()) {
    size_t want = bytes.size() - done;
    bool cut = false;
    if (gBytesLeft >= 0 && static_cast<int64_t>(want) > gBytesLeft) {
      want = static_cast<size_t>(gBytesLeft);
      cut = true;
    }
    if (WriteFaultNow()) return false;
    if (want > 0) {
      ssize_t w = at < 0 ? write(fd, bytes.data() + done, want)
                         : pwrite(fd, bytes.data() + done, want, at + static_cast<int64_t>(done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (w == 0) {
        errno = ENOSPC;
        return false;
      }
      done += static_cast<size_t>(w);
      if (gBytesLeft >= 0) gBytesLeft -= w;
    }
    if (cut && gBytesLeft == 0) {
      gBytesLeft = -1;
      errno = gBytesErrno;
      return false;
    }
  }
  return true;
}

// Gathers what a source puts into writes of kSaveBufferSize bytes, at the descriptor's position
// (at < 0) or from offset at on. A piece of at least that size, with nothing gathered before it,
// is written as it is.
class FdSink final : public ByteSink {
 public:
  FdSink(int fd, int64_t at) : fd_(fd), at_(at) {}
  bool Put(std::string_view bytes) override {
    if (failed_) return false;
    if (used_ == 0 && bytes.size() >= kSaveBufferSize) return Write(bytes);
    while (!bytes.empty()) {
      size_t n = std::min(bytes.size(), kSaveBufferSize - used_);
      std::memcpy(buffer_ + used_, bytes.data(), n);
      used_ += n;
      bytes.remove_prefix(n);
      if (used_ == kSaveBufferSize && !Flush()) return false;
    }
    return true;
  }
  // All of source, written; false with errno set when a write failed.
  bool WriteAll(const ByteSource& source) {
    if (!source(*this)) {
      errno = failed_ ? failedErrno_ : EIO;
      return false;
    }
    return Flush();
  }
  int64_t written() const { return written_; }

 private:
  bool Flush() {
    if (used_ == 0) return true;
    size_t n = used_;
    used_ = 0;
    return Write(std::string_view(buffer_, n));
  }
  bool Write(std::string_view bytes) {
    if (!WriteAllAt(fd_, bytes, at_ < 0 ? -1 : at_ + written_)) {
      failed_ = true;
      failedErrno_ = errno;
      return false;
    }
    written_ += static_cast<int64_t>(bytes.size());
    // Every kStartWriteback bytes the disk is given what is written so far while the rest is
    // made, so that the sync that ends the save has less to wait for. Only a hint: the sync
    // decides.
    if (written_ - startedTo_ >= kStartWriteback) {
      const int64_t from = (at_ < 0 ? 0 : at_) + startedTo_;
      sync_file_range(fd_, from, written_ - startedTo_, SYNC_FILE_RANGE_WRITE);
      startedTo_ = written_;
    }
    return true;
  }

  static constexpr int64_t kStartWriteback = 256 * 1024;
  int fd_;
  int64_t at_;
  int64_t written_ = 0;
  int64_t startedTo_ = 0;
  bool failed_ = false;
  int failedErrno_ = 0;
  size_t used_ = 0;
  char buffer_[kSaveBufferSize];
};

ByteSource SourceOf(std::string_view bytes) {
  return [bytes](ByteSink& sink) { return sink.Put(bytes); };
}

bool SyncFd(int fd) {
  return !WriteFaultNow() && SyncToDisk(fd);
}

bool CloseFd(int fd) {
  bool ok = !WriteFaultNow();
  return close(fd) == 0 && ok;
}

void SyncDirectoryOf(const DiskPath& path) {
  const DiskPath dir = path.Dir();
  int fd =
      openat(dir.BaseFd(), dir.Empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  SyncToDisk(
      fd);  // the rename is then on disk too; where it cannot be, the save stands all the same
  close(fd);
}

bool ReadWhole(int fd, int64_t size, std::string& out) {
  out.assign(static_cast<size_t>(size > 0 ? size : 0), '\0');
  size_t done = 0;
  for (;;) {
    if (done == out.size()) out.resize(out.size() + 65536);
    ssize_t n = pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  return true;
}

// The copy of the old bytes that an in-place save writes before it touches the file.
// nowhere is set when the folder took none and there is no state directory.
DiskPath WriteSafetyCopy(const DiskPath& target, std::string_view old, bool& nowhere) {
  DiskPath copy = WriteNewFile(target, ".oud", old);
  if (copy.Empty()) {
    const int why = errno;
    const DiskPath spare = StateDirectory();
    if (!spare.Empty())
      copy = WriteNewFile(spare / SpareName(target), ".oud", old);
    else {
      nowhere = true;
      errno = why;
    }
  }
  return copy;
}

// Overwrites the open file fd with what source puts; on failure puts old back. keptCopy is emptied
// once the copy is no longer needed.
bool OverwriteInPlace(int fd, const ByteSource& source, std::string_view old, DiskPath& keptCopy) {
  FdSink sink(fd, 0);
  bool ok = sink.WriteAll(source) && !WriteFaultNow() &&
            ftruncate(fd, static_cast<off_t>(sink.written())) == 0 && SyncFd(fd);
  int reason = errno;
  if (!ok) {
    bool restored = WriteAllAt(fd, old, 0) && ftruncate(fd, static_cast<off_t>(old.size())) == 0 &&
                    SyncToDisk(fd);
    if (!restored) {
      errno = reason;
      return false;  // the copy stays: it holds the only whole old text
    }
  }
  unlinkat(keptCopy.BaseFd(), keptCopy.c_str(), 0);
  keptCopy = DiskPath();
  errno = reason;
  return ok;
}

enum class RenameOutcome { kDone, kFailed, kCannotKeep };

// The save by a temporary renamed over target; kCannotKeep when the new file could not be what
// the old one was (then nothing has changed and the save goes in place).
RenameOutcome SaveByRename(const DiskPath& target, const struct stat* old,
                           const ByteSource& source) {
  DiskPath temp;
  // A new note is made as any new file is (the umask, or the folder's default access list); a
  // note that was there gets all it had below, before anyone else may open the new file.
  int fd = MakeTemporaryBeside(target, temp, old ? 0600 : 0666);
  if (fd < 0) return old ? RenameOutcome::kCannotKeep : RenameOutcome::kFailed;
  auto giveUp = [&](RenameOutcome outcome) {
    int saved = errno;
    close(fd);
    unlinkat(temp.BaseFd(), temp.c_str(), 0);
    errno = saved;
    return outcome;
  };
  if (old) {
    struct stat mine;
    if (fstat(fd, &mine) != 0) return giveUp(RenameOutcome::kFailed);
    if (mine.st_uid != old->st_uid || mine.st_gid != old->st_gid) {
      if (gRefuseChown) {
        errno = EPERM;
        return giveUp(RenameOutcome::kCannotKeep);
      }
      if (fchown(fd, old->st_uid, old->st_gid) != 0) return giveUp(RenameOutcome::kCannotKeep);
    }
  }
  // After the owner: a change of owner clears the set-id bits.
  if (WriteFaultNow() || (old && fchmod(fd, old->st_mode & 07777) != 0))
    return giveUp(RenameOutcome::kFailed);
  {
    FdSink sink(fd, -1);
    if (!sink.WriteAll(source)) return giveUp(RenameOutcome::kFailed);
  }
  // The access list and the other extended attributes, after the bytes (a write drops file
  // capabilities). One that the new file cannot be given is kept by a save in place.
  if (old && !CopyAttributes(target, fd)) return giveUp(RenameOutcome::kCannotKeep);
  if (!SyncFd(fd)) return giveUp(RenameOutcome::kFailed);
  bool closed = CloseFd(fd);
  fd = -1;
  if (!closed || WriteFaultNow() ||
      renameat(temp.BaseFd(), temp.c_str(), target.BaseFd(), target.c_str()) != 0) {
    int saved = errno;
    unlinkat(temp.BaseFd(), temp.c_str(), 0);
    errno = saved;
    return RenameOutcome::kFailed;
  }
  SyncDirectoryOf(target);
  return RenameOutcome::kDone;
}

}  // namespace

FileVersion VersionOf(const DiskPath& path, bool hashBytes) {
  FileVersion v;
  struct stat st;
  if (path.Empty() || fstatat(path.BaseFd(), path.c_str(), &st, 0) != 0) return v;
  v.exists = true;
  v.device = static_cast<uint64_t>(st.st_dev);
  v.inode = static_cast<uint64_t>(st.st_ino);
  v.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  v.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  v.size = st.st_size;
  // Whole-second times, or a change within the last second: a second change of the same size
  // in that second would carry the same times.
  const bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
  const bool recent =
      st.st_mtim.tv_sec + 1 >= time(nullptr) || st.st_ctim.tv_sec + 1 >= time(nullptr);
  if (!S_ISREG(st.st_mode) || !(hashBytes || wholeSeconds || recent)) return v;
  const int fd = openat(path.BaseFd(), path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return v;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  unsigned char buffer[kSaveBufferSize];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) hash = (hash ^ buffer[i]) * 1099511628211ull;
  }
  close(fd);
  v.hashed = ok;
  v.hash = hash;
  return v;
}

bool SaveFile(const DiskPath& path, std::string_view bytes, SaveReport* report) {
  return SaveFile(path, SourceOf(bytes), report);
}

bool SaveFile(const DiskPath& path, const ByteSource& source, SaveReport* report) {
  SaveReport ignored;
  SaveReport& r = report ? *report : ignored;
  r = SaveReport{};
  if (path.Empty()) {
    errno = ENOENT;
    return false;
  }
  const DiskPath target = FollowLinks(path);
  if (target.Empty()) return false;
  const int at = target.BaseFd();
  struct stat st;
  bool exists = fstatat(at, target.c_str(), &st, 0) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists) {
    if (!S_ISREG(st.st_mode)) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
      return false;
    }
    if (faccessat(at, target.c_str(), W_OK, 0) != 0) return false;
  }
  if (!exists || st.st_nlink == 1) {
    RenameOutcome outcome = SaveByRename(target, exists ? &st : nullptr, source);
    if (outcome == RenameOutcome::kDone) r.way = SaveWay::kRenamed;
    if (outcome != RenameOutcome::kCannotKeep) return outcome == RenameOutcome::kDone;
  }

  // In place: the file stays the file it was, with every name, owner and permission.
  int fd = openat(at, target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  auto fail = [&]() {
    int saved = errno;
    close(fd);
    errno = saved;
    return false;
  };
  std::string old;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadWhole(fd, st.st_size, old)) return fail();
  // The copy goes beside the note's own name (the link, where the note is opened by one), where
  // the next edit of that note looks for it, as for its recovery files: not beside a target
  // that may lie outside the notes, or be shared by several.
  DiskPath copy = WriteSafetyCopy(path, old, r.nowhereForCopy);
  if (copy.Empty()) return fail();
  bool ok = OverwriteInPlace(fd, source, old, copy);
  int saved = errno;
  close(fd);
  errno = saved;
  r.keptCopy = copy;
  if (ok) r.way = SaveWay::kInPlace;
  return ok;
}

DiskPath WriteNewFile(const DiskPath& diskBase, const char* suffix, std::string_view bytes) {
  return WriteNewFile(diskBase, suffix, SourceOf(bytes));
}

DiskPath WriteNewFile(const DiskPath& diskBase, const char* suffix, const ByteSource& source) {
  for (int n = 1; n < 1000; ++n) {
    const DiskPath name =
        diskBase.Plus(n > 1 ? std::string(suffix) + "." + std::to_string(n) : std::string(suffix));
    int fd = openat(name.BaseFd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                    0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return DiskPath();
    }
    bool ok;
    {
      FdSink sink(fd, -1);
      ok = sink.WriteAll(source) && SyncFd(fd);
    }
    ok = CloseFd(fd) && ok;
    if (!ok) {
      unlinkat(name.BaseFd(), name.c_str(), 0);
      return DiskPath();
    }
    return name;
  }
  errno = EEXIST;
  return DiskPath();
}

namespace {

// The state directory under the user's home: $XDG_STATE_HOME/vindbak, by default
// ~/.local/state/vindbak; "" where neither names an absolute folder.
std::string HomeStateDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/vindbak";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return "";
  return std::string(home) + "/.local/state/vindbak";
}

// Makes each missing directory of dir, private to the user; then whether dir is a directory the
// user can write (a link there counts as what it points at: the user's own choice of place).
bool UsableDirectory(const std::string& dir, bool make) {
  for (size_t at = 1; make && at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    if (mkdir(dir.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), W_OK) == 0;
}

// The fallback in a folder every user can write: only a directory of the user's own, itself no
// link, open to nobody else, is taken (another user may have made the name first).
bool PrivateDirectory(const std::string& dir, bool make) {
  if (make && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

DiskPath StateDirectory(bool make) {
  const std::string home = HomeStateDirectory();
  if (!home.empty() && UsableDirectory(home, make)) return DiskPath::FromDisk(home);
  // No home to keep it in (unset, read-only, a file in its place): a private folder in the
  // system's temporary folder, so that a hang-up still keeps the text.
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string dir = base + "/vindbak-" + std::to_string(geteuid());
  return PrivateDirectory(dir, make) ? DiskPath::FromDisk(dir) : DiskPath();
}

std::vector<DiskPath> NamesIn(const DiskPath& dir) {
  std::vector<DiskPath> names;
  DIR* d = OpenDirectory(dir);
  if (!d) return names;
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(DiskPath::FromDisk(e->d_name));
  closedir(d);
  return names;
}

DiskPath AbsolutePath(const DiskPath& diskPath) {
  const DiskPath joined = diskPath.Joined();
  if (joined.IsAbsolute()) return joined;
  const DiskPath dir = CurrentDir();
  return dir.IsAbsolute() ? dir / joined : joined;
}

DiskPath SpareName(const DiskPath& diskPath) {
  const std::string absolute = AbsolutePath(diskPath).Bytes();
  // '#' escapes a literal '%' or '#', so no two paths share a name, and a name decodes back to its
  // path; paths with neither keep the names earlier versions gave them.
  std::string name;
  for (char c : absolute) {
    if (c == '%' || c == '#') name.push_back('#');
    name.push_back(c == '/' ? '%' : c);
  }
  // Room for the suffixes within a name's limit.
  constexpr size_t kRoom = NAME_MAX - 20;
  if (name.size() <= kRoom) return DiskPath::FromDisk(name);
  // Too long: a hash of the whole path, then its end, which tells the note. In a whole name a '#'
  // is followed only by '%' or '#', so these never meet one.
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : absolute) hash = (hash ^ c) * 1099511628211ull;
  char head[20];
  std::snprintf(head, sizeof head, "#%016llx", static_cast<unsigned long long>(hash));
  size_t from = name.size() - (kRoom - std::strlen(head));
  // Not inside a UTF-8 character.
  while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80) ++from;
  return DiskPath::FromDisk(head + name.substr(from));
}

void FailWriteAfterBytes(int64_t n, int errnoValue) {
  gBytesLeft = n;
  gBytesErrno = errnoValue;
}

void RefuseChown(bool refuse) {
  gRefuseChown = refuse;
}

}  // namespace dos
