// Saving a note so that nothing of it is lost: the note keeps its owner, group, mode and links,
// a failed save leaves its bytes as they were, and files written beside it never replace others.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk_path.h"

namespace dos {

// What a file was when it was read, to tell later whether someone else has changed it since: the
// file itself (a note replaced by rename is another file), its size and times, and where the
// times cannot tell a change (whole seconds, as FAT and many network file systems keep them, or
// a change within the second) a hash of its bytes.
struct FileVersion {
  bool exists = false;
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t mtimeNs = 0, ctimeNs = 0;
  bool hashed = false;
  uint64_t hash = 0;
  // Hashes are compared where both versions have one.
  bool operator==(const FileVersion& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs && (!hashed || !o.hashed || hash == o.hash);
  }
};
// Follows symbolic links; a missing file (or a dangling link) does not exist. The bytes are
// hashed where the times cannot tell, or always with hashBytes (to compare with a version that
// was hashed).
FileVersion VersionOf(const DiskPath& path, bool hashBytes = false);

enum class SaveWay { kNone, kRenamed, kInPlace };
struct SaveReport {
  SaveWay way = SaveWay::kNone;
  // A copy of the old bytes that is still on disk: the old bytes could not be put back.
  DiskPath keptCopy;
  // The save in place needed a copy of the old bytes first, the note's folder took none and there
  // is no state directory to take it (no usable home, no private temporary folder).
  bool nowhereForCopy = false;
};

// Where the bytes of a save go, a piece at a time: a text held in pieces is written without a
// whole copy of it. Put is false once a write has failed (errno tells why); the source then stops.
class ByteSink {
 public:
  virtual bool Put(std::string_view bytes) = 0;

 protected:
  ~ByteSink() = default;
};
// Hands the whole content to the sink, in order; false when a Put failed. A failed save may call
// it again for another file.
using ByteSource = std::function<bool(ByteSink&)>;
// The savers gather what a source puts into writes of this many bytes.
inline constexpr size_t kSaveBufferSize = 16 * 1024;

// Makes bytes the whole content of path, written through symbolic links. A new file, or one whose
// owner, group, mode, access list and extended attributes a new file can take and that has no
// other name, is replaced by a complete temporary file renamed over it. Otherwise (more than one
// link, an owner, group or attribute the new file cannot be given, a folder we cannot write) the
// old bytes are first copied whole (beside path itself, a link's own name where it is one, else
// into StateDirectory), then the file is overwritten, cut to length and synced; on any failure
// the old bytes are put back. A file that is not a regular file or is read-only to us is
// not saved. false: the file's bytes are as they were (errno tells why).
bool SaveFile(const DiskPath& path, std::string_view bytes, SaveReport* report = nullptr);
// The same with the bytes that source puts.
bool SaveFile(const DiskPath& path, const ByteSource& source, SaveReport* report = nullptr);

// Writes bytes, synced, to a file that did not exist: diskBase + suffix, else diskBase + suffix +
// ".2", ".3" and so on. The name made, or none when none could be made and written whole.
DiskPath WriteNewFile(const DiskPath& diskBase, const char* suffix, std::string_view bytes);
DiskPath WriteNewFile(const DiskPath& diskBase, const char* suffix, const ByteSource& source);

// Where the program keeps what it cannot keep beside a note: $XDG_STATE_HOME/vindbak, by default
// ~/.local/state/vindbak; where that cannot be had (no home, a read-only one), a private folder
// $TMPDIR/vindbak-UID (else /tmp/vindbak-UID), taken only when it is the user's own directory,
// mode 0700. With make, made (private to the user) when missing; none when it is not there.
DiskPath StateDirectory(bool make = true);
// The names of the entries of a directory on disk (none is the current one), "." and ".." left
// out.
std::vector<DiskPath> NamesIn(const DiskPath& dir);
// diskPath from the root, for telling the user where a file is.
DiskPath AbsolutePath(const DiskPath& diskPath);
// A file name for diskPath inside StateDirectory that tells which file it belongs to: its absolute
// path with every '/' as '%' and a '#' before every '%' or '#' of the path itself. A name that
// would pass NAME_MAX - 20 bytes is '#', 16 hex digits of a hash of the path, and the path's end.
DiskPath SpareName(const DiskPath& diskPath);

// Test seams. The write that would carry the savers past n more bytes writes up to there and
// then fails with errnoValue (once); n < 0 turns it off.
void FailWriteAfterBytes(int64_t n, int errnoValue);
// Giving a new file another owner or group fails with EPERM, as it does for a user who is not
// root and not a member of the group. (RefuseAttributes does the same for its attributes.)
void RefuseChown(bool refuse);

}  // namespace dos
