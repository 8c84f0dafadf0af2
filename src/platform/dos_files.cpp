// DOS-like names and directories on a Unix file system: CP437 names resolved component by
// component without regard to case, directory search with attributes and packed stamps, and the
// operations on whole entries (delete, rename, change directory).
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/cp437.h"
#include "platform/open_directory.h"

namespace dos {
namespace {

// ---- names -----------------------------------------------------------------------------------

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out = dir;
  if (out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

// The entry of dir whose shown name equals the typed cpName without regard to ASCII case; one
// scan. A name shown with a stand-in matches nothing typed: the stand-in stands for many.
bool FindCaseVariant(const DiskPath& dir, std::string_view cpName, std::string& diskName) {
  DIR* d = OpenDirectory(dir);
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    // A name is never shorter on disk than shown, and an ASCII name is its own CP437 form: most
    // entries are passed over without a conversion.
    std::string_view disk(e->d_name);
    if (disk.size() < cpName.size()) continue;
    bool ascii = std::all_of(disk.begin(), disk.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    if (ascii && disk.size() != cpName.size()) continue;
    bool complete = true;
    const std::string shown = ascii ? std::string(disk) : Shown(disk, &complete);
    if (complete && cp437::SameIgnoringAsciiCase(shown, cpName)) {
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
  // "*.VBK" and the like: the name's end decides.
  if (pat.size() > 1 && pat[0] == '*' && pat.find_first_of("*?", 1) == std::string_view::npos) {
    const std::string_view end = pat.substr(1);
    return name.size() >= end.size() &&
           cp437::SameIgnoringAsciiCase(name.substr(name.size() - end.size()), end);
  }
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

int64_t NanosecondsOf(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool StatPath(const DiskPath& path, struct stat& st) {
  return !path.Empty() && fstatat(path.BaseFd(), path.c_str(), &st, 0) == 0;
}

bool LinkStat(const DiskPath& path, struct stat& st) {
  return !path.Empty() && fstatat(path.BaseFd(), path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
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

}  // namespace

// ---- paths and directories -------------------------------------------------------------------

DiskPath FollowLinks(DiskPath path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (!LinkStat(path, st) || !S_ISLNK(st.st_mode)) return path;
    // The size lstat gives, else (a link of /proc gives 0) larger until the whole target fits.
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n;
    while ((n = readlinkat(path.BaseFd(), path.c_str(), target.data(), target.size())) >= 0 &&
           static_cast<size_t>(n) >= target.size())
      target.resize(target.size() * 2);
    // Never the link itself: a save there would put a file in the link's place.
    if (n < 0) return DiskPath();
    target.resize(static_cast<size_t>(n));
    // A relative target is looked up beside the link, in the link's folder.
    path = target.empty() ? DiskPath::FromDisk(target) : path.Dir() / DiskPath::FromDisk(target);
  }
  errno = ELOOP;
  return DiskPath();
}

DiskPath Resolve(std::string_view p, const Folder& in) {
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
    if (LinkStat(in / DiskPath::FromDisk(given), st)) {
      out = given;
      continue;
    }
    std::string variant;
    if (FindCaseVariant(in / DiskPath::FromDisk(out), comp, variant)) {
      out = Join(out, variant);
    } else {
      out = given;
      missing = true;
    }
  }
  return in / DiskPath::FromDisk(out);
}

DiskPath WithCaseOnDisk(const DiskPath& path) {
  struct stat st;
  if (path.Empty() || LinkStat(path, st)) return path;
  const DiskPath dir = path.Dir();
  const std::string name = path.Name().Bytes();
  DIR* d = OpenDirectory(dir);
  if (!d) return path;
  DiskPath found = path;
  while (dirent* e = readdir(d)) {
    if (cp437::SameIgnoringAsciiCase(e->d_name, name)) {
      found = dir / DiskPath::FromDisk(e->d_name);
      break;
    }
  }
  closedir(d);
  return found;
}

bool HasCaseTwin(const DiskPath& path) {
  const DiskPath dir = path.Dir();
  const std::string name = path.Name().Bytes();
  DIR* d = OpenDirectory(dir);
  if (!d) return false;
  bool twin = false;
  while (dirent* e = readdir(d))
    if (name != e->d_name && cp437::SameIgnoringAsciiCase(e->d_name, name)) twin = true;
  closedir(d);
  return twin;
}

std::vector<DirEntry> FindFiles(const Folder& folder, const char* pattern, unsigned attr, Look look,
                                const char* alsoName, bool* alsoFound) {
  std::string_view pat(pattern ? pattern : "");
  DiskPath dir = folder.Here();
  size_t slash = pat.rfind('/');
  if (slash != std::string_view::npos) {
    std::string_view dirPart = pat.substr(0, slash);
    dir = dirPart.empty() ? DiskPath::FromDisk("/") : Resolve(dirPart, folder);
    pat = pat.substr(slash + 1);
  }
  return FindFilesIn(dir, std::string(pat).c_str(), attr, look, alsoName, alsoFound);
}

std::vector<DirEntry> FindFilesIn(const DiskPath& dir, const char* pattern, unsigned attr,
                                  Look look, const char* alsoName, bool* alsoFound) {
  std::vector<DirEntry> found;
  if (alsoFound) *alsoFound = false;
  const std::string_view pat(pattern ? pattern : "");
  DIR* d = OpenDirectory(dir);
  if (!d) return found;
  // A folder's own entries are named in it; those of a directory below it by their bare names.
  const DiskPath in = dir.Empty() ? dir : DiskPath();
  int dfd = dirfd(d);
  struct statvfs volume;
  const bool readOnlyVolume = fstatvfs(dfd, &volume) == 0 && (volume.f_flag & ST_RDONLY);
  const uid_t me = getuid();
  std::string cp;
  while (dirent* e = readdir(d)) {
    if (alsoName && alsoFound && cp437::SameIgnoringAsciiCase(e->d_name, alsoName))
      *alsoFound = true;
    if (e->d_name[0] == '.') continue;  // dot-files are hidden, and "." and ".." are no entries
    // Every name is listed, as it shows: the pattern ("*.VBK") is matched against that.
    cp = Shown(std::string_view(e->d_name));
    if (!DosPatternMatch(pat, cp)) continue;
    if (look == Look::kNamesOnly && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) {
      if (e->d_type == DT_REG)
        found.push_back(DirEntry{cp, in / DiskPath::FromDisk(e->d_name), 0, {}, 0, 0, 0});
      if (e->d_type != DT_DIR || !(attr & kAttrDirectory)) continue;
    }
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, 0) != 0) continue;  // a dangling link names nothing
    DirEntry entry;
    if (S_ISREG(st.st_mode)) {
      if (look == Look::kStamped)
        entry.attr =
            Writable(dfd, e->d_name, st, readOnlyVolume, me) ? kAttrArchive : kAttrReadOnly;
    } else if (S_ISDIR(st.st_mode) && (attr & kAttrDirectory)) {
      entry.attr = kAttrDirectory;
    } else {
      continue;
    }
    entry.name = cp;
    entry.diskName = in / DiskPath::FromDisk(e->d_name);
    if (look == Look::kStamped) entry.stamp = StampOf(st.st_mtim.tv_sec);
    entry.mtimeNs = NanosecondsOf(st.st_mtim);
    entry.ctimeNs = NanosecondsOf(st.st_ctim);
    // A link pointed at another file is a change too, however old that file is: the link's own
    // times count as well.
    struct stat link;
    if (e->d_type != DT_REG && fstatat(dfd, e->d_name, &link, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(link.st_mode)) {
      entry.mtimeNs = std::max(entry.mtimeNs, NanosecondsOf(link.st_mtim));
      entry.ctimeNs = std::max(entry.ctimeNs, NanosecondsOf(link.st_ctim));
    }
    entry.size = static_cast<uint64_t>(st.st_size);
    entry.device = static_cast<uint64_t>(st.st_dev);
    entry.inode = static_cast<uint64_t>(st.st_ino);
    found.push_back(std::move(entry));
  }
  closedir(d);
  return found;
}

bool Exists(const DiskPath& path) {
  struct stat st;
  return LinkStat(path, st);
}

bool IsRegularFile(const DiskPath& path) {
  struct stat st;
  return StatPath(path, st) && S_ISREG(st.st_mode);
}

bool IsDirectory(const DiskPath& path) {
  struct stat st;
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsOwnRegularFile(const DiskPath& path) {
  struct stat st;
  return LinkStat(path, st) && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

bool IsLink(const DiskPath& path) {
  struct stat st;
  return LinkStat(path, st) && S_ISLNK(st.st_mode);
}

bool CanList(const DiskPath& path) {
  DIR* d = OpenDirectory(path);
  if (!d) return false;
  closedir(d);
  return true;
}

bool GetStamp(const DiskPath& path, DosStamp& stamp, int64_t& mtimeNs) {
  int64_t ctimeNs;
  return GetStamp(path, stamp, mtimeNs, ctimeNs);
}

bool GetStamp(const DiskPath& path, DosStamp& stamp, int64_t& mtimeNs, int64_t& ctimeNs) {
  struct stat st;
  if (!StatPath(path, st)) return false;
  stamp = StampOf(st.st_mtim.tv_sec);
  mtimeNs = NanosecondsOf(st.st_mtim);
  ctimeNs = NanosecondsOf(st.st_ctim);
  return true;
}

int64_t FileClockNs() {
  // The coarse clock is the one the kernel stamps files from; the fine one can run ahead of it.
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return NanosecondsOf(now);
}

int64_t LatestClockNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return NanosecondsOf(now);
}

bool Delete(const DiskPath& path) {
  return !path.Empty() && unlinkat(path.BaseFd(), path.c_str(), 0) == 0;
}

bool Rename(const DiskPath& from, const DiskPath& to) {
  struct stat a, b;
  if (from.Empty() || to.Empty() || !LinkStat(from, a)) return false;
  // As on DOS, an existing file is never overwritten; only a change of case of the same entry
  // goes through.
  if (LinkStat(to, b) && (a.st_dev != b.st_dev || a.st_ino != b.st_ino)) {
    errno = EEXIST;
    return false;
  }
  if (WriteFaultNow()) return false;
  // renameat2's RENAME_NOREPLACE would refuse the change of case on a folding file system; the
  // check above stands in for it.
  return renameat(from.BaseFd(), from.c_str(), to.BaseFd(), to.c_str()) == 0;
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

}  // namespace dos
