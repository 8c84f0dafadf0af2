// DOS-like open files: a buffered reader and writer with DOS text mode, the safe replace, and the
// failure seams that let tests fail any read or write-side step.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/file_attributes.h"
#include "platform/open_directory.h"

namespace dos {
namespace {

constexpr size_t kBufferSize = 64 * 1024;

// ---- the write-failure seam ------------------------------------------------------------------

long gWriteOperations = 0;
long gFailAt = 0;  // the operation number that fails, 0 for none
int gFailErrno = 0;
// Files are read side by side by the index's threads: the read seam counts for all of them.
std::atomic<long> gReads{0};
std::atomic<long> gFailReadAt{0};
std::atomic<int> gFailReadErrno{0};

// read(2), counted for the read seam.
ssize_t ReadCounted(int fd, void* into, size_t n) {
  long at = gFailReadAt;
  if (++gReads == at && gFailReadAt.compare_exchange_strong(at, 0)) {
    errno = gFailReadErrno;
    return -1;
  }
  return read(fd, into, n);
}

// Counts one write-side operation; true (with errno set) when this is the one that must fail.
bool InjectedFailure() {
  ++gWriteOperations;
  if (gFailAt != 0 && gWriteOperations == gFailAt) {
    gFailAt = 0;
    errno = gFailErrno;
    return true;
  }
  return false;
}

// write(2) all of n bytes; every call counts for the seam. Returns the bytes written.
size_t WriteAll(int fd, const unsigned char* p, size_t n, bool& ok) {
  size_t done = 0;
  ok = true;
  while (done < n) {
    if (InjectedFailure()) {
      ok = false;
      break;
    }
    ssize_t w = write(fd, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (w == 0) {
      errno = ENOSPC;
      ok = false;
      break;
    }
    done += static_cast<size_t>(w);
  }
  return done;
}

}  // namespace

// ---- the write-failure seam ------------------------------------------------------------------

void FailNthWrite(long n, int errnoValue) {
  gFailAt = n > 0 ? gWriteOperations + n : 0;
  gFailErrno = errnoValue;
}

long WriteOperationCount() {
  return gWriteOperations;
}

bool WriteFaultNow() {
  return InjectedFailure();
}

void FailNthRead(long n, int errnoValue) {
  gFailReadErrno = errnoValue;
  gFailReadAt = n > 0 ? gReads + n : 0;
}

// ---- File ------------------------------------------------------------------------------------

void File::Reset() {
  fd_ = -1;
  text_ = writing_ = eof_ = failed_ = sawCtrlZ_ = false;
  canRead_ = canWrite_ = append_ = held_ = false;
  pos_ = len_ = 0;
  filePos_ = 0;
  openSize_ = 0;
  openModifiedNs_ = 0;
  lineCut_ = -1;
  replaceTarget_ = DiskPath();
  tempPath_ = DiskPath();
  replaceMode_ = -1;
}

// Opens diskPath as a regular file only: O_NONBLOCK keeps a FIFO from hanging the open, and the
// descriptor is checked before anything is read or written. A mode that writes looks first, so
// that a FIFO or device is never even opened for writing.
bool File::OpenFd(const DiskPath& diskPath, int flags) {
  struct stat st;
  const int at = diskPath.BaseFd();
  if ((flags & (O_WRONLY | O_RDWR)) && fstatat(at, diskPath.c_str(), &st, 0) == 0 &&
      !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    return false;
  }
  int fd = openat(at, diskPath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool known = fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    int reason = known && S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    close(fd);
    errno = reason;
    return false;
  }
  // O_NONBLOCK changes nothing for a regular file, so it stays: two calls less per note.
  fd_ = fd;
  openSize_ = st.st_size;
  openModifiedNs_ = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

bool File::Open(const DiskPath& path, const char* mode) {
  if (!OpenDescriptor(path, mode)) return false;
  buf_.resize(kBufferSize);
  if (append_) {
    off_t end = lseek(fd_, 0, SEEK_END);
    filePos_ = end < 0 ? 0 : end;
  }
  return true;
}

bool File::OpenDescriptor(const DiskPath& path, const char* mode) {
  if (IsOpen()) Close();
  Reset();
  if (!mode || path.Empty()) return false;
  bool plus = std::strchr(mode, '+') != nullptr;
  int flags;
  switch (mode[0]) {
    case 'r':
      flags = plus ? O_RDWR : O_RDONLY;
      canRead_ = true;
      canWrite_ = plus;
      break;
    case 'w':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      canWrite_ = true;
      canRead_ = plus;
      break;
    case 'a':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      canWrite_ = true;
      canRead_ = plus;
      append_ = true;
      break;
    default:
      return false;
  }
  // Text mode unless "b" is asked for, as the DOS library does.
  text_ = std::strchr(mode, 'b') == nullptr;
  if (!OpenFd(path, flags)) {
    Reset();
    return false;
  }
  return true;
}

int MakeTemporaryBeside(const DiskPath& target, DiskPath& temp, mode_t mode) {
  const DiskPath dir = target.Dir();
  std::string base = target.Name().Bytes();
  // The temporary's name must stay within NAME_MAX however long the target's name is.
  constexpr size_t kSuffix = sizeof(".vindbak-XXXXXX") - 1;
  if (base.size() + 1 + kSuffix > NAME_MAX) base.resize(NAME_MAX - 1 - kSuffix);
  const std::string stem = "." + base + ".vindbak-";
  // What a save that was killed before its rename left: the user's own regular files only.
  if (DIR* d = OpenDirectory(dir)) {
    const uid_t me = geteuid();
    while (dirent* e = readdir(d)) {
      const std::string_view name(e->d_name);
      if (name.size() != stem.size() + 6 || name.substr(0, stem.size()) != stem) continue;
      struct stat st;
      if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
          st.st_uid == me)
        unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
  }
  // As mkostemp, but in the target's folder, which no path may name any more, and with the mode
  // asked for: a file made with the mode a new file gets takes its folder's default access list
  // as any new file does.
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<uint64_t> counter{0};
  uint64_t seed = static_cast<uint64_t>(LatestClockNs()) ^ (static_cast<uint64_t>(getpid()) << 32);
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t x = (seed + counter.fetch_add(1, std::memory_order_relaxed)) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    std::string name = stem;
    for (int i = 0; i < 6; ++i, x /= 62) name.push_back(kLetters[x % 62]);
    temp = dir / DiskPath::FromDisk(name);
    const int fd =
        openat(temp.BaseFd(), temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool File::OpenReplace(const DiskPath& path, bool textMode, bool throughLinks) {
  if (IsOpen()) Close();
  Reset();
  if (path.Empty()) return false;
  const DiskPath target = throughLinks ? FollowLinks(path) : path;
  if (target.Empty()) return false;
  const int at = target.BaseFd();
  struct stat st;
  if (throughLinks && fstatat(at, target.c_str(), &st, 0) == 0) {
    // What cannot be opened for writing is not replaced either: a directory, a FIFO, a device, or
    // a file that is read-only to us.
    if (!S_ISREG(st.st_mode) || faccessat(at, target.c_str(), W_OK, 0) != 0) {
      errno = S_ISREG(st.st_mode) ? EACCES : ENXIO;
      return false;
    }
    replaceMode_ = static_cast<int>(st.st_mode & 07777);
  } else if (!throughLinks && fstatat(at, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    // Only a file of its own hands its permissions on; what stood there otherwise is set aside.
    if (S_ISREG(st.st_mode) && st.st_nlink == 1)
      replaceMode_ = static_cast<int>(st.st_mode & 07777);
  }
  DiskPath temp;
  // A file made anew is made as any new file in its folder (the umask, or the folder's default
  // access list); one replaced gets its permissions and attributes at the commit.
  int fd = MakeTemporaryBeside(target, temp, replaceMode_ >= 0 ? 0600 : 0666);
  if (fd < 0) return false;
  fd_ = fd;
  text_ = textMode;
  canWrite_ = true;
  buf_.resize(kBufferSize);
  replaceTarget_ = target;
  tempPath_ = temp;
  return true;
}

bool File::Commit(bool durable) {
  if (!IsOpen() || tempPath_.Empty()) return false;
  bool ok = !failed_ && FlushBuffer();
  if (ok && (InjectedFailure() || (durable && !SyncToDisk(fd_)))) ok = false;
  if (ok && (InjectedFailure() ||
             (replaceMode_ >= 0 && fchmod(fd_, static_cast<mode_t>(replaceMode_)) != 0)))
    ok = false;
  // The program's own files are rewritten whole: an attribute the new file cannot take does not
  // keep it from being written.
  if (ok && replaceMode_ >= 0) CopyAttributes(replaceTarget_, fd_);
  bool closedOk = !InjectedFailure();
  if (close(fd_) != 0) closedOk = false;
  fd_ = -1;
  ok = ok && closedOk;
  if (ok && (InjectedFailure() || renameat(tempPath_.BaseFd(), tempPath_.c_str(),
                                           replaceTarget_.BaseFd(), replaceTarget_.c_str()) != 0))
    ok = false;
  if (!ok) {
    int saved = errno;
    unlinkat(tempPath_.BaseFd(), tempPath_.c_str(), 0);
    errno = saved;
    failed_ = true;
  }
  tempPath_ = DiskPath();
  replaceTarget_ = DiskPath();
  writing_ = false;
  pos_ = len_ = 0;
  return ok;
}

bool File::HoldWhole() {
  if (fd_ < 0 || !canRead_ || writing_ || held_) return false;
  Buffer whole;
  whole.resize(openSize_ > 0 ? static_cast<size_t>(openSize_) : kBufferSize);
  size_t n = 0;
  // As FillBuffer does, a file only read has ended at the size it had when opened.
  while (canWrite_ || openSize_ <= 0 || n < static_cast<size_t>(openSize_)) {
    if (n == whole.size()) {
      Buffer larger;
      larger.resize(whole.size() * 2);
      std::memcpy(larger.data(), whole.data(), n);
      whole = std::move(larger);
    }
    // In pieces of the buffer's size, as FillBuffer reads (and the read seam counts them).
    ssize_t r = ReadCounted(fd_, whole.data() + n, std::min(whole.size() - n, kBufferSize));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      failed_ = true;
      return false;
    }
    if (r == 0) break;
    n += static_cast<size_t>(r);
  }
  buf_ = std::move(whole);
  pos_ = 0;
  len_ = n;
  filePos_ = 0;
  eof_ = sawCtrlZ_ = false;
  held_ = true;
  return true;
}

bool File::OpenHeld(const DiskPath& path, const char* mode, int64_t limit) {
  if (!mode || mode[0] != 'r' || std::strchr(mode, '+')) return false;
  // The buffer is made to the file's size, not the reader's.
  if (!OpenDescriptor(path, mode)) return false;
  if (openSize_ > limit) {
    buf_.resize(kBufferSize);
    return true;
  }
  // One read sized by the file as it was opened: a read that comes back short has met the end
  // of a regular file. Only one that fills all it asked for can have met a file that grew since,
  // and is followed by another.
  Buffer whole;
  whole.resize(static_cast<size_t>(std::max<int64_t>(openSize_, 0)) + 1);
  size_t n = 0;
  for (;;) {
    ssize_t r = ReadCounted(fd_, whole.data() + n, whole.size() - n);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      int reason = errno;
      Close();
      failed_ = true;
      errno = reason;
      return false;
    }
    n += static_cast<size_t>(r);
    if (n < whole.size() || n > static_cast<size_t>(limit)) break;
    Buffer larger;
    larger.resize(whole.size() * 2);
    std::memcpy(larger.data(), whole.data(), n);
    whole = std::move(larger);
  }
  buf_ = std::move(whole);
  pos_ = 0;
  len_ = n;
  filePos_ = 0;
  held_ = true;
  return true;
}

bool File::OpenForWhole(const DiskPath& path, const char* mode, int64_t limit) {
  if (!mode || mode[0] != 'r' || std::strchr(mode, '+')) return false;
  if (!OpenDescriptor(path, mode)) return false;
  if (openSize_ > limit) {
    Close();
    errno = EFBIG;
    return false;
  }
  return true;
}

bool File::ReadWholeInto(char* out, size_t capacity, size_t& n) {
  n = 0;
  if (fd_ < 0 || !canRead_ || writing_) return false;
  // A read that comes back short has met the end of a regular file.
  while (n < capacity) {
    ssize_t r = ReadCounted(fd_, out + n, capacity - n);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      failed_ = true;
      return false;
    }
    if (r == 0) break;
    n += static_cast<size_t>(r);
    if (openSize_ >= 0 && n > static_cast<size_t>(openSize_)) continue;
    break;
  }
  eof_ = true;
  return true;
}

bool File::ScanRaw(const std::function<bool(std::string_view)>& take) {
  if (fd_ < 0 || !canRead_ || writing_ || held_) return false;
  while (FillBuffer())
    if (!take(std::string_view(reinterpret_cast<const char*>(buf_.data()), len_))) break;
  return !failed_ && Seek(0);
}

void File::ReplaceHeld(std::string_view bytes) {
  if (!held_) return;
  buf_.resize(bytes.size());
  if (!bytes.empty()) std::memcpy(buf_.data(), bytes.data(), bytes.size());
  pos_ = 0;
  len_ = bytes.size();
  eof_ = sawCtrlZ_ = false;
}

int File::GetCharSlow() {
  for (;;) {
    if (fd_ < 0 || !canRead_) return EOF;
    if (writing_) StartReading();
    if (pos_ < len_) {
      int c = buf_[pos_];
      if (text_) {
        if (c == 0x1A) {
          // The end of a DOS text: it stays where it is, so every later read ends here too.
          sawCtrlZ_ = eof_ = true;
          return EOF;
        }
        if (c == '\r') {
          ++pos_;
          continue;
        }
      }
      ++pos_;
      return c;
    }
    if (eof_ || !FillBuffer()) return EOF;
  }
}

bool File::FillBuffer() {
  if (held_) {
    eof_ = true;
    return false;
  }
  filePos_ += static_cast<int64_t>(len_);
  pos_ = len_ = 0;
  // A file only read is taken as it was when opened: at its size then, it has ended. (A size of
  // 0 proves nothing: files of /proc report it.)
  if (!canWrite_ && openSize_ > 0 && filePos_ >= openSize_) {
    eof_ = true;
    return false;
  }
  for (;;) {
    ssize_t n = ReadCounted(fd_, buf_.data(), buf_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed_ = true;
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    len_ = static_cast<size_t>(n);
    return true;
  }
}

size_t File::ReadToLineFeed(char* out, size_t max, int& stop) {
  size_t n = 0;
  for (;;) {
    if (n >= max) {
      stop = 0;
      return n;
    }
    if (pos_ < len_ && !writing_) {
      // The run up to the next byte that needs a decision: a line feed, and in text mode a CR
      // (dropped) or 0x1A (the end).
      const unsigned char* run = buf_.data() + pos_;
      size_t span = std::min(len_ - pos_, max - n);
      if (const void* lf = std::memchr(run, '\n', span))
        span = static_cast<size_t>(static_cast<const unsigned char*>(lf) - run);
      if (text_) {
        if (const void* cr = std::memchr(run, '\r', span))
          span = static_cast<size_t>(static_cast<const unsigned char*>(cr) - run);
        if (const void* z = std::memchr(run, 0x1A, span))
          span = static_cast<size_t>(static_cast<const unsigned char*>(z) - run);
      }
      if (span > 0) {
        std::memcpy(out + n, run, span);
        pos_ += span;
        n += span;
        continue;
      }
    }
    int c = GetChar();
    if (c == EOF || c == '\n') {
      stop = c;
      return n;
    }
    out[n++] = static_cast<char>(c);
  }
}

size_t File::Read(void* out, size_t n) {
  unsigned char* dst = static_cast<unsigned char*>(out);
  size_t done = 0;
  if (text_) {
    while (done < n) {
      int c = GetChar();
      if (c == EOF) break;
      dst[done++] = static_cast<unsigned char>(c);
    }
    return done;
  }
  while (done < n) {
    if (pos_ >= len_ || writing_) {
      if (fd_ < 0 || !canRead_) break;
      if (writing_) StartReading();
      if (eof_ || !FillBuffer()) break;
    }
    size_t take = len_ - pos_ < n - done ? len_ - pos_ : n - done;
    std::memcpy(dst + done, buf_.data() + pos_, take);
    pos_ += take;
    done += take;
  }
  return done;
}

// Reading after writing: the pending bytes go out first.
void File::StartReading() {
  FlushBuffer();
  writing_ = false;
  pos_ = len_ = 0;
}

// Writing after reading: the descriptor goes back to where the reader stands.
bool File::StartWriting() {
  if (fd_ < 0 || !canWrite_) return false;
  if (writing_) return true;
  int64_t at = filePos_ + static_cast<int64_t>(pos_);
  if (len_ != 0 && !append_ && lseek(fd_, at, SEEK_SET) < 0) {
    failed_ = true;
    return false;
  }
  filePos_ = at;
  pos_ = len_ = 0;
  writing_ = true;
  eof_ = sawCtrlZ_ = false;
  return true;
}

bool File::FlushBuffer() {
  if (!writing_ || pos_ == 0) return !failed_;
  bool ok = true;
  size_t written = WriteAll(fd_, buf_.data(), pos_, ok);
  filePos_ += static_cast<int64_t>(written);
  pos_ = 0;  // bytes that could not be written are lost; the failure is remembered
  if (!ok) failed_ = true;
  return ok && !failed_;
}

bool File::Write(const void* data, size_t n) {
  if (!StartWriting()) return false;
  const unsigned char* src = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n;) {
    if (pos_ + 2 > buf_.size()) FlushBuffer();
    if (text_) {
      // Below the limit there is always room for the CR LF that a line feed becomes.
      const size_t limit = buf_.size() - 1;
      while (i < n && pos_ < limit) {
        unsigned char c = src[i++];
        if (c == '\n') buf_[pos_++] = '\r';
        buf_[pos_++] = c;
      }
    } else {
      size_t take = buf_.size() - pos_ < n - i ? buf_.size() - pos_ : n - i;
      std::memcpy(buf_.data() + pos_, src + i, take);
      pos_ += take;
      i += take;
    }
  }
  return !failed_;
}

bool File::PutChar(int c) {
  unsigned char b = static_cast<unsigned char>(c);
  return Write(&b, 1);
}

bool File::WriteString(const char* s) {
  return Write(s, std::strlen(s));
}

bool File::Printf(const char* format, ...) {
  char small[1024];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = vsnprintf(small, sizeof small, format, args);
  va_end(args);
  bool ok;
  if (n < 0) {
    ok = false;
  } else if (static_cast<size_t>(n) < sizeof small) {
    ok = Write(small, static_cast<size_t>(n));
  } else {
    std::vector<char> big(static_cast<size_t>(n) + 1);
    vsnprintf(big.data(), big.size(), format, again);
    ok = Write(big.data(), static_cast<size_t>(n));
  }
  va_end(again);
  return ok;
}

bool File::Flush() {
  if (fd_ < 0) return false;
  if (writing_) FlushBuffer();
  return !failed_;
}

bool File::Seek(int64_t offset) {
  if (held_) {
    if (offset < 0) return false;
    pos_ = std::min(static_cast<size_t>(offset), len_);
    eof_ = sawCtrlZ_ = false;
    return true;
  }
  if (fd_ < 0 || offset < 0) return false;
  if (writing_) FlushBuffer();
  writing_ = false;
  if (lseek(fd_, offset, SEEK_SET) < 0) return false;
  filePos_ = offset;
  pos_ = len_ = 0;
  eof_ = sawCtrlZ_ = false;
  return true;
}

int64_t File::Tell() {
  return fd_ < 0 ? -1 : filePos_ + static_cast<int64_t>(pos_);
}

int64_t File::Length() {
  if (fd_ < 0) return -1;
  if (held_) return static_cast<int64_t>(len_);
  struct stat st;
  if (fstat(fd_, &st) != 0) return -1;
  int64_t size = st.st_size;
  if (writing_ && filePos_ + static_cast<int64_t>(pos_) > size)
    size = filePos_ + static_cast<int64_t>(pos_);
  return size;
}

bool File::Close() {
  if (fd_ < 0) return !failed_;
  if (!tempPath_.Empty()) {
    // A replacement that was never committed: the target stays as it was.
    close(fd_);
    unlinkat(tempPath_.BaseFd(), tempPath_.c_str(), 0);
    tempPath_ = DiskPath();
    replaceTarget_ = DiskPath();
    fd_ = -1;
    writing_ = false;
    pos_ = len_ = 0;
    failed_ = true;
    return false;
  }
  if (writing_) FlushBuffer();
  bool written = canWrite_;
  bool ok = !(written && InjectedFailure());
  if (close(fd_) != 0) ok = false;
  fd_ = -1;
  held_ = false;
  if (!ok) failed_ = true;
  writing_ = false;
  pos_ = len_ = 0;
  return !failed_;
}

bool SyncToDisk(int fd) {
#ifdef VINDBAK_FUZZING
  (void)fd;
  return true;
#else
  return fsync(fd) == 0;
#endif
}

}  // namespace dos
