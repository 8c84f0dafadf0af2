// Disk paths: joining and splitting them as bytes, and the CP437 text that shows them.
#include "platform/disk_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/open_directory.h"

namespace dos {
namespace {

constexpr uint8_t kStandIn = 0xFE;  // ■, as in a note

// One character of valid UTF-8 at s[i]: its code point and length; length 0 for a byte that does
// not start one (overlong forms, surrogates and code points past U+10FFFF are not valid).
char32_t DecodeOne(std::string_view s, size_t i, size_t& length) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
  length = 0;
  const uint8_t lead = b(0);
  size_t n;
  char32_t cp;
  if (lead < 0x80) {
    length = 1;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
      (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  length = n;
  return cp;
}

constexpr bool IsCombiningMark(char32_t cp) {
  return cp >= 0x0300 && cp <= 0x036F;
}

// The precomposed letters of Latin-1 as capital, mark: their small forms lie 0x20 above both.
struct Composition {
  char base;
  char16_t mark;
  char16_t composed;
};
constexpr std::array<Composition, 28> kCapitals = {{
    {'A', 0x300, 0xC0}, {'A', 0x301, 0xC1}, {'A', 0x302, 0xC2}, {'A', 0x303, 0xC3},
    {'A', 0x308, 0xC4}, {'A', 0x30A, 0xC5}, {'C', 0x327, 0xC7}, {'E', 0x300, 0xC8},
    {'E', 0x301, 0xC9}, {'E', 0x302, 0xCA}, {'E', 0x308, 0xCB}, {'I', 0x300, 0xCC},
    {'I', 0x301, 0xCD}, {'I', 0x302, 0xCE}, {'I', 0x308, 0xCF}, {'N', 0x303, 0xD1},
    {'O', 0x300, 0xD2}, {'O', 0x301, 0xD3}, {'O', 0x302, 0xD4}, {'O', 0x303, 0xD5},
    {'O', 0x308, 0xD6}, {'U', 0x300, 0xD9}, {'U', 0x301, 0xDA}, {'U', 0x302, 0xDB},
    {'U', 0x308, 0xDC}, {'Y', 0x301, 0xDD}, {'y', 0x308, 0xFF}, {'Y', 0x308, 0x178},
}};

// base followed by mark as one letter, or 0 when Latin-1 has none.
char32_t Compose(char32_t base, char32_t mark) {
  for (const Composition& c : kCapitals) {
    if (c.mark != mark) continue;
    if (base == static_cast<char32_t>(c.base)) return c.composed;
    // The small forms, except the two whose cases lie apart.
    if (c.composed < 0xFF && c.base >= 'A' && c.base <= 'Z' &&
        base == static_cast<char32_t>(c.base + 0x20))
      return c.composed + 0x20;
  }
  return 0;
}

}  // namespace

// The descriptor of an open folder and the path it was opened by; closed with the last copy.
struct OpenFolder {
  int fd = -1;
  std::string path;
  OpenFolder(int descriptor, std::string name) : fd(descriptor), path(std::move(name)) {}
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder() { close(fd); }
};

DiskPath DiskPath::Spelled(std::string_view cp437Text) {
  return DiskPath(cp437::ToUtf8(cp437Text));
}

DiskPath DiskPath::operator/(const DiskPath& name) const {
  if (name.IsAbsolute()) return name;
  if (bytes_.empty()) return base_ ? DiskPath(name.bytes_, base_) : name;
  if (name.bytes_.empty()) return *this;
  std::string out = bytes_;
  if (out.back() != '/') out.push_back('/');
  out += name.bytes_;
  return DiskPath(std::move(out), IsAbsolute() ? nullptr : base_);
}

DiskPath DiskPath::Name() const {
  const size_t slash = bytes_.rfind('/');
  return slash == std::string::npos ? *this : DiskPath(bytes_.substr(slash + 1));
}

DiskPath DiskPath::Dir() const {
  const size_t slash = bytes_.rfind('/');
  if (slash == std::string::npos) return DiskPath(std::string(), base_);
  if (slash == 0) return DiskPath("/");
  return DiskPath(bytes_.substr(0, slash), base_);
}

int DiskPath::BaseFd() const {
  return base_ && !IsAbsolute() ? base_->fd : AT_FDCWD;
}

DiskPath DiskPath::Joined() const {
  if (!base_ || IsAbsolute()) return DiskPath(bytes_);
  return DiskPath(base_->path) / DiskPath(bytes_);
}

bool Folder::Open(const DiskPath& path) {
  if (path.Empty()) {
    errno = ENOENT;
    return false;
  }
  const int fd = openat(path.BaseFd(), path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // O_PATH asks nothing of the folder itself; what entering it asks, a look-up through it does.
  const int probe = openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (probe < 0) {
    const int why = errno;
    close(fd);
    errno = why;
    return false;
  }
  close(probe);
  DiskPath named = path.Joined();
  if (!named.IsAbsolute()) {
    const DiskPath cwd = CurrentDir();
    if (cwd.IsAbsolute()) named = cwd / named;
  }
  base_ = std::make_shared<const OpenFolder>(fd, named.bytes_);
  return true;
}

DiskPath CurrentDir() {
  // No fixed size: a folder may lie deeper than PATH_MAX bytes.
  std::string buf(1024, '\0');
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return DiskPath::FromDisk(".");
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return DiskPath::FromDisk(buf);
}

DIR* OpenDirectory(const DiskPath& dir) {
  const int fd =
      openat(dir.BaseFd(), dir.Empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* d = fdopendir(fd);
  if (!d) {
    const int why = errno;
    close(fd);
    errno = why;
  }
  return d;
}

DiskPath Folder::Path() const {
  return base_ ? DiskPath::FromDisk(base_->path) : DiskPath();
}

std::string Shown(std::string_view disk, bool* complete) {
  std::string out;
  out.reserve(disk.size());
  bool whole = true;
  size_t i = 0;
  while (i < disk.size()) {
    const uint8_t c = static_cast<uint8_t>(disk[i]);
    // Printable ASCII is its own CP437 form: most names need no decoding.
    if (c >= 0x20 && c < 0x7F &&
        !(i + 1 < disk.size() && static_cast<uint8_t>(disk[i + 1]) >= 0xCC &&
          static_cast<uint8_t>(disk[i + 1]) <= 0xCD)) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    size_t length;
    char32_t cp = DecodeOne(disk, i, length);
    if (length == 0) {
      out.push_back(static_cast<char>(kStandIn));
      whole = false;
      ++i;
      continue;
    }
    i += length;
    // A letter and the marks behind it are one character.
    bool composedAll = !IsCombiningMark(cp);
    for (;;) {
      size_t markLength;
      if (i >= disk.size()) break;
      char32_t mark = DecodeOne(disk, i, markLength);
      if (markLength == 0 || !IsCombiningMark(mark)) break;
      i += markLength;
      char32_t composed = composedAll ? Compose(cp, mark) : 0;
      if (composed != 0)
        cp = composed;
      else
        composedAll = false;
    }
    const int glyph = composedAll && cp >= 0x20 && cp != 0x7F ? cp437::FromUnicode(cp) : -1;
    if (glyph < 0) {
      out.push_back(static_cast<char>(kStandIn));
      whole = false;
    } else {
      out.push_back(static_cast<char>(glyph));
    }
  }
  if (complete) *complete = whole;
  return out;
}

}  // namespace dos
