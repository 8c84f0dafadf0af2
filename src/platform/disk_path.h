// Paths as the file system holds them. Every text the program shows is CP437; a path on disk is
// bytes (as a rule UTF-8, but any bytes but NUL, of any length). The two are kept apart by type:
// a DiskPath is never made from a shown name by converting it back (UTF-8 to CP437 and back is
// lossy: it lands on another file or on none), so that opening a shown name does not compile.
#pragma once
#include <compare>
#include <string>
#include <string_view>
#include <utility>

namespace dos {

class DiskPath {
 public:
  DiskPath() = default;
  // Bytes the system gave: getcwd, a directory entry, the environment, a link's target.
  static DiskPath FromDisk(std::string bytes) { return DiskPath(std::move(bytes)); }
  // A name spelled in CP437, exactly as spelled: the program's own file names, or a new name the
  // user typed. CP437 to UTF-8 is lossless; only a name that must find an existing entry is
  // resolved (dos::Resolve).
  static DiskPath Spelled(std::string_view cp437);

  const std::string& Bytes() const { return bytes_; }
  const char* c_str() const { return bytes_.c_str(); }
  bool Empty() const { return bytes_.empty(); }
  bool IsAbsolute() const { return !bytes_.empty() && bytes_[0] == '/'; }
  // This directory and a path below it; an absolute name stands for itself.
  DiskPath operator/(const DiskPath& name) const;
  // The last component ("" for the root), and what stands before it ("" for a bare name, "/" for
  // a name in the root).
  DiskPath Name() const;
  DiskPath Dir() const;
  // The same path with a suffix the program spells in ASCII (".herstel", ".oud").
  DiskPath Plus(std::string_view asciiSuffix) const {
    return DiskPath(bytes_ + std::string(asciiSuffix));
  }

  bool operator==(const DiskPath&) const = default;
  auto operator<=>(const DiskPath&) const = default;
  // The bytes compared with bytes from the system, for a check of where a file went.
  friend bool operator==(const DiskPath& path, std::string_view bytes) {
    return path.bytes_ == bytes;
  }
  template <typename Stream>
  friend Stream& operator<<(Stream& out, const DiskPath& path) {
    out << path.bytes_;
    return out;
  }

 private:
  explicit DiskPath(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string bytes_;
};

// A name written in the program's source, as spelled: "VINDBAK.DAT"_disk (after
// using namespace dos::literals).
inline namespace literals {
inline DiskPath operator""_disk(const char* cp437Text, size_t n) {
  return DiskPath::Spelled(std::string_view(cp437Text, n));
}
}  // namespace literals

// The CP437 text that shows a name or path from the disk: valid UTF-8 is composed first (a
// decomposed "cafe" + U+0301 shows as "café"), each character CP437 lacks becomes the stand-in
// glyph, and so does each byte that is not valid UTF-8. complete (when given) tells whether every
// character has a glyph of its own (no stand-in was needed): only such a text can be matched
// against a name the user typed.
std::string Shown(std::string_view diskBytes, bool* complete = nullptr);
inline std::string Shown(const DiskPath& path, bool* complete = nullptr) {
  return Shown(path.Bytes(), complete);
}

}  // namespace dos
