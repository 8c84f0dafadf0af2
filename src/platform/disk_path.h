// Paths as the file system holds them. Every text the program shows is CP437; a path on disk is
// bytes (as a rule UTF-8, but any bytes but NUL, of any length). The two are kept apart by type:
// a DiskPath is never made from a shown name by converting it back (UTF-8 to CP437 and back is
// lossy: it lands on another file or on none), so that opening a shown name does not compile.
#pragma once
#include <compare>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace dos {

struct OpenFolder;

// A relative path is looked up in the folder it was made in (Folder / name), else in the
// program's working directory; an absolute one stands for itself.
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
  // This directory and a path below it, in the same folder; an absolute name stands for itself.
  DiskPath operator/(const DiskPath& name) const;
  // The last component ("" for the root), and what stands before it ("" for a bare name, "/" for
  // a name in the root). Dir stays in the folder ("" in a folder is the folder itself); Name is a
  // bare component, in the folder only where it is the whole path.
  DiskPath Name() const;
  DiskPath Dir() const;
  // The descriptor a relative path is looked up from: its folder's, or AT_FDCWD.
  int BaseFd() const;
  // The folder's path and this one, for a name shown or kept outside the folder (absolute where
  // the folder's is).
  DiskPath Joined() const;
  // The same path with a suffix the program spells in ASCII (".herstel", ".oud").
  DiskPath Plus(std::string_view asciiSuffix) const {
    return DiskPath(bytes_ + std::string(asciiSuffix), base_);
  }

  // Two paths are the same where their bytes and their folders are.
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
  friend class Folder;
  explicit DiskPath(std::string bytes) : bytes_(std::move(bytes)) {}
  DiskPath(std::string bytes, std::shared_ptr<const OpenFolder> base)
      : bytes_(std::move(bytes)), base_(std::move(base)) {}
  std::string bytes_;
  std::shared_ptr<const OpenFolder> base_;  // none: the working directory
};

// An open directory to work in. Names in it are looked up from it for as long as it is held:
// a folder renamed, or another put in its place, while it is in use is still the folder that was
// opened. Copies share the one descriptor.
class Folder {
 public:
  // None: the working directory.
  Folder() = default;
  // Opens path (looked up from its own folder) as a folder to work in: it must be a directory
  // that may be searched, as to enter it. false (errno tells why) when it is not.
  bool Open(const DiskPath& path);
  bool IsOpen() const { return base_ != nullptr; }
  // The path it was opened by, made absolute where the working directory could be named: for
  // messages and for names kept outside the folder.
  DiskPath Path() const;
  // A path in this folder.
  DiskPath operator/(const DiskPath& name) const { return Here() / name; }
  // The folder itself, as a path ("" in it).
  DiskPath Here() const { return DiskPath(std::string(), base_); }
  bool operator==(const Folder&) const = default;

 private:
  std::shared_ptr<const OpenFolder> base_;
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
