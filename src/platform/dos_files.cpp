// DOS-like files and directories on a Unix file system: CP437 names resolved without regard to
// case, DOS text mode, directory search with attributes and packed stamps, and a safe replace.
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/cp437.h"

namespace dos {
namespace {

constexpr size_t kBufferSize = 64 * 1024;

// ---- the write-failure seam ------------------------------------------------------------------

long gWriteOperations = 0;
long gFailAt = 0;  // the operation number that fails, 0 for none
int gFailErrno = 0;
long gReads = 0;
long gFailReadAt = 0;
int gFailReadErrno = 0;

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

// ---- names -----------------------------------------------------------------------------------

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out = dir;
  if (out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (cp437::AsciiUpper(static_cast<uint8_t>(a[i])) !=
        cp437::AsciiUpper(static_cast<uint8_t>(b[i])))
      return false;
  return true;
}

// The CP437 form of a name on disk, or false when the name has no exact CP437 form (then the
// program could not name it again, so it does not show it).
bool DiskNameToCp437(const char* diskName, std::string& cp) {
  bool lossless = false;
  cp = cp437::FromUtf8(diskName, &lossless);
  return lossless && cp437::ToUtf8(cp) == diskName;
}

// The entry of dir whose CP437 name equals cpName without regard to ASCII case; one scan.
bool FindCaseVariant(const std::string& dir, std::string_view cpName, std::string& diskName) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool found = false;
  std::string cp;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    // A name is never shorter on disk than in CP437, and an ASCII name is its own CP437 form:
    // most entries are passed over without a conversion.
    std::string_view disk(e->d_name);
    if (disk.size() < cpName.size()) continue;
    bool ascii = std::all_of(disk.begin(), disk.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    if (ascii) {
      if (disk.size() != cpName.size() || !SameNameIgnoringCase(disk, cpName)) continue;
      diskName = e->d_name;
      found = true;
      break;
    }
    if (!DiskNameToCp437(e->d_name, cp)) continue;
    if (SameNameIgnoringCase(cp, cpName)) {
      diskName = e->d_name;
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

// DOS wildcard match, '*' any run and '?' any one character, without regard to ASCII case.
bool WildcardMatch(std::string_view pat, std::string_view name) {
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pat.size() &&
               (pat[p] == '?' || cp437::AsciiUpper(static_cast<uint8_t>(pat[p])) ==
                                     cp437::AsciiUpper(static_cast<uint8_t>(name[n])))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

// As DOS: "NAME.*" and "*.*" also take names without an extension.
bool DosPatternMatch(std::string_view pat, std::string_view name) {
  if (WildcardMatch(pat, name)) return true;
  if (pat.size() >= 2 && pat.substr(pat.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return WildcardMatch(pat.substr(0, pat.size() - 2), name);
  return false;
}

DosStamp StampOf(time_t seconds) {
  tm t{};
  if (!localtime_r(&seconds, &t)) return PackStamp(1980, 1, 1, 0, 0, 0);
  return PackStamp(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

int64_t NanosecondsOf(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool StatPath(const char* path, struct stat& st) {
  std::string disk = ResolvePath(path);
  return !disk.empty() && stat(disk.c_str(), &st) == 0;
}

mode_t CreationMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Whether we may write a regular file of the directory dfd. The mode bits answer for its owner
// and for root without a call per file (a directory of notes is mostly our own); anyone else
// asks the system, which knows groups and access lists.
bool Writable(int dfd, const char* name, const struct stat& st, bool readOnlyVolume, uid_t me) {
  if (readOnlyVolume) return false;
  if (me == 0) return true;
  if (st.st_uid == me) return (st.st_mode & S_IWUSR) != 0;
  return faccessat(dfd, name, W_OK, 0) == 0;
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

// ---- paths and directories -------------------------------------------------------------------

std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return path;
    target.resize(static_cast<size_t>(n));
    if (target.empty() || target[0] == '/') {
      path = target;
    } else {
      size_t slash = path.rfind('/');
      path = slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
    }
  }
  return path;
}

std::string ResolvePath(const char* path) {
  std::string_view p(path ? path : "");
  std::string out;
  size_t i = 0;
  if (!p.empty() && p[0] == '/') {
    out = "/";
    while (i < p.size() && p[i] == '/') ++i;
  }
  bool missing = false;  // once a component is missing, nothing below it can exist
  while (i < p.size()) {
    size_t end = p.find('/', i);
    if (end == std::string_view::npos) end = p.size();
    std::string_view comp = p.substr(i, end - i);
    i = end;
    while (i < p.size() && p[i] == '/') ++i;
    if (comp.empty()) continue;
    std::string given = Join(out, cp437::ToUtf8(comp));
    if (missing || comp == "." || comp == "..") {
      out = given;
      continue;
    }
    struct stat st;
    if (lstat(given.c_str(), &st) == 0) {
      out = given;
      continue;
    }
    std::string variant;
    if (FindCaseVariant(out, comp, variant)) {
      out = Join(out, variant);
    } else {
      out = given;
      missing = true;
    }
  }
  return out;
}

std::vector<DirEntry> FindFiles(const char* pattern, unsigned attr) {
  std::vector<DirEntry> found;
  std::string_view pat(pattern ? pattern : "");
  std::string dir = ".";
  size_t slash = pat.rfind('/');
  if (slash != std::string_view::npos) {
    std::string dirPart(pat.substr(0, slash));
    dir = dirPart.empty() ? "/" : ResolvePath(dirPart.c_str());
    pat = pat.substr(slash + 1);
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return found;
  int dfd = dirfd(d);
  struct statvfs volume;
  const bool readOnlyVolume = fstatvfs(dfd, &volume) == 0 && (volume.f_flag & ST_RDONLY);
  const uid_t me = getuid();
  std::string cp;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;  // dot-files are hidden, and "." and ".." are no entries
    if (!DiskNameToCp437(e->d_name, cp) || !DosPatternMatch(pat, cp)) continue;
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, 0) != 0) continue;  // a dangling link names nothing
    DirEntry entry;
    if (S_ISREG(st.st_mode)) {
      entry.attr = Writable(dfd, e->d_name, st, readOnlyVolume, me) ? kAttrArchive : kAttrReadOnly;
    } else if (S_ISDIR(st.st_mode) && (attr & kAttrDirectory)) {
      entry.attr = kAttrDirectory;
    } else {
      continue;
    }
    entry.name = cp;
    entry.stamp = StampOf(st.st_mtim.tv_sec);
    entry.mtimeNs = NanosecondsOf(st);
    entry.size = static_cast<uint64_t>(st.st_size);
    found.push_back(std::move(entry));
  }
  closedir(d);
  return found;
}

bool Exists(const char* path) {
  std::string disk = ResolvePath(path);
  struct stat st;
  return !disk.empty() && lstat(disk.c_str(), &st) == 0;
}

bool IsRegularFile(const char* path) {
  struct stat st;
  return StatPath(path, st) && S_ISREG(st.st_mode);
}

bool IsDirectory(const char* path) {
  struct stat st;
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool GetStamp(const char* path, DosStamp& stamp, int64_t& mtimeNs) {
  struct stat st;
  if (!StatPath(path, st)) return false;
  stamp = StampOf(st.st_mtim.tv_sec);
  mtimeNs = NanosecondsOf(st);
  return true;
}

bool Delete(const char* path) {
  std::string disk = ResolvePath(path);
  return !disk.empty() && unlink(disk.c_str()) == 0;
}

bool Rename(const char* from, const char* to) {
  std::string src = ResolvePath(from), dst = ResolvePath(to);
  struct stat a, b;
  if (src.empty() || dst.empty() || lstat(src.c_str(), &a) != 0) return false;
  if (lstat(dst.c_str(), &b) == 0) {
    // As on DOS, an existing file is never overwritten; only a change of case of the same entry
    // goes through, to the name as given.
    if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
      errno = EEXIST;
      return false;
    }
    std::string_view t(to);
    size_t slash = dst.rfind('/');
    size_t tslash = t.rfind('/');
    std::string last = cp437::ToUtf8(tslash == std::string_view::npos ? t : t.substr(tslash + 1));
    dst = slash == std::string::npos ? last : dst.substr(0, slash + 1) + last;
  }
  if (InjectedFailure()) return false;
  return rename(src.c_str(), dst.c_str()) == 0;
}

bool ChangeDir(const char* path) {
  std::string disk = ResolvePath(path);
  return !disk.empty() && chdir(disk.c_str()) == 0;
}

std::string CurrentDirOnDisk() {
  std::string buf(kPathBufferSize, '\0');
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

std::string CurrentDir() {
  return cp437::FromUtf8(CurrentDirOnDisk());
}

DosStamp PackStamp(int year, int month, int day, int hour, int minute, int second) {
  // A DOS stamp holds 1980 to 2107; outside it the nearest end keeps comparisons right.
  if (year < 1980) return DosStamp{static_cast<uint16_t>((1 << 5) | 1), 0};
  if (year > 2107) {
    return DosStamp{static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
                    static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
  }
  DosStamp s;
  s.date = static_cast<uint16_t>(((year - 1980) << 9) | ((month & 15) << 5) | (day & 31));
  s.time = static_cast<uint16_t>(((hour & 31) << 11) | ((minute & 63) << 5) | ((second / 2) & 31));
  return s;
}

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
  gFailReadAt = n > 0 ? gReads + n : 0;
  gFailReadErrno = errnoValue;
}

// ---- File ------------------------------------------------------------------------------------

void File::Reset() {
  fd_ = -1;
  text_ = writing_ = eof_ = failed_ = sawCtrlZ_ = false;
  canRead_ = canWrite_ = append_ = false;
  pos_ = len_ = 0;
  filePos_ = 0;
  openSize_ = 0;
  replaceTarget_.clear();
  tempPath_.clear();
  replaceMode_ = -1;
}

// Opens diskPath as a regular file only: O_NONBLOCK keeps a FIFO from hanging the open, and the
// descriptor is checked before anything is read or written. A mode that writes looks first, so
// that a FIFO or device is never even opened for writing.
bool File::OpenFd(const std::string& diskPath, int flags) {
  struct stat st;
  if ((flags & (O_WRONLY | O_RDWR)) && stat(diskPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    return false;
  }
  int fd = open(diskPath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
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
  return true;
}

bool File::Open(const char* path, const char* mode) {
  if (IsOpen()) Close();
  Reset();
  if (!path || !mode || !*path) return false;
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
  // A name that exists as given is what ResolvePath would find too; trying it first saves a
  // look-up per file. Only a missing name is resolved, and never for a mode that creates (the
  // exact name would be made beside a case variant).
  bool opened = false;
  if (!(flags & O_CREAT)) {
    opened = OpenFd(cp437::ToUtf8(path), flags);
    if (!opened && errno != ENOENT) {
      Reset();
      return false;
    }
  }
  if (!opened && !OpenFd(ResolvePath(path), flags)) {
    Reset();
    return false;
  }
  buf_.resize(kBufferSize);
  if (append_) {
    off_t end = lseek(fd_, 0, SEEK_END);
    filePos_ = end < 0 ? 0 : end;
  }
  return true;
}

bool File::OpenReplace(const char* path, bool textMode, bool throughLinks) {
  if (IsOpen()) Close();
  Reset();
  if (!path || !*path) return false;
  std::string target = ResolvePath(path);
  if (throughLinks) target = FollowLinks(target);
  struct stat st;
  if (throughLinks && stat(target.c_str(), &st) == 0) {
    // What cannot be opened for writing is not replaced either: a directory, a FIFO, a device, or
    // a file that is read-only to us.
    if (!S_ISREG(st.st_mode) || access(target.c_str(), W_OK) != 0) {
      errno = S_ISREG(st.st_mode) ? EACCES : ENXIO;
      return false;
    }
    replaceMode_ = static_cast<int>(st.st_mode & 07777);
  } else if (!throughLinks && lstat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    // Only a file of its own hands its permissions on; what stood there otherwise is set aside.
    if (S_ISREG(st.st_mode) && st.st_nlink == 1)
      replaceMode_ = static_cast<int>(st.st_mode & 07777);
  }
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // The temporary's name must stay within NAME_MAX however long the target's name is.
  constexpr size_t kSuffix = sizeof(".vindbak-XXXXXX") - 1;
  if (base.size() + 1 + kSuffix > NAME_MAX) base.resize(NAME_MAX - 1 - kSuffix);
  std::string temp = dir + "." + base + ".vindbak-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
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
  if (!IsOpen() || tempPath_.empty()) return false;
  bool ok = !failed_ && FlushBuffer();
  if (ok && (InjectedFailure() || (durable && fsync(fd_) != 0))) ok = false;
  if (ok) {
    mode_t mode = replaceMode_ >= 0 ? static_cast<mode_t>(replaceMode_) : CreationMode();
    if (InjectedFailure() || fchmod(fd_, mode) != 0) ok = false;
  }
  bool closedOk = !InjectedFailure();
  if (close(fd_) != 0) closedOk = false;
  fd_ = -1;
  ok = ok && closedOk;
  if (ok && (InjectedFailure() || rename(tempPath_.c_str(), replaceTarget_.c_str()) != 0))
    ok = false;
  if (!ok) {
    int saved = errno;
    unlink(tempPath_.c_str());
    errno = saved;
    failed_ = true;
  }
  tempPath_.clear();
  replaceTarget_.clear();
  writing_ = false;
  pos_ = len_ = 0;
  return ok;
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
  filePos_ += static_cast<int64_t>(len_);
  pos_ = len_ = 0;
  // A file only read is taken as it was when opened: at its size then, it has ended. (A size of
  // 0 proves nothing: files of /proc report it.)
  if (!canWrite_ && openSize_ > 0 && filePos_ >= openSize_) {
    eof_ = true;
    return false;
  }
  for (;;) {
    ssize_t n;
    if (++gReads == gFailReadAt) {
      gFailReadAt = 0;
      errno = gFailReadErrno;
      n = -1;
    } else {
      n = read(fd_, buf_.data(), buf_.size());
    }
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
  struct stat st;
  if (fstat(fd_, &st) != 0) return -1;
  int64_t size = st.st_size;
  if (writing_ && filePos_ + static_cast<int64_t>(pos_) > size)
    size = filePos_ + static_cast<int64_t>(pos_);
  return size;
}

bool File::Close() {
  if (fd_ < 0) return !failed_;
  if (!tempPath_.empty()) {
    // A replacement that was never committed: the target stays as it was.
    close(fd_);
    unlink(tempPath_.c_str());
    tempPath_.clear();
    replaceTarget_.clear();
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
  if (!ok) failed_ = true;
  writing_ = false;
  pos_ = len_ = 0;
  return !failed_;
}

}  // namespace dos
