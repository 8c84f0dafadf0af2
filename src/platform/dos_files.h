// DOS-like files on a Unix file system. Names inside the program are CP437; on disk they are bytes
// (DiskPath), and every operation here takes the disk path it acts on, exactly. Only a name the
// user types is resolved (Resolve), component by component: an exact name wins, else a
// case-insensitive match in its directory, else (for a file to be created) the name as given. The
// separator is '/'.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk_path.h"

namespace dos {

constexpr unsigned kAttrReadOnly = 0x01;
constexpr unsigned kAttrHidden = 0x02;
constexpr unsigned kAttrSystem = 0x04;
constexpr unsigned kAttrDirectory = 0x10;
constexpr unsigned kAttrArchive = 0x20;

// A packed DOS date and time: date = (year-1980)<<9 | month<<5 | day, time = hour<<11 | minute<<5 |
// second/2.
struct DosStamp {
  uint16_t date = 0, time = 0;
};

struct DirEntry {
  std::string name;     // CP437, as shown (case kept; the stand-in for what CP437 lacks)
  DiskPath diskName;    // the name as it is on disk, which opens this entry and no other
  unsigned attr = 0;    // kAttr* bits
  DosStamp stamp;       // from the local modification time
  int64_t mtimeNs = 0;  // the full-precision modification time
  int64_t ctimeNs = 0;  // the full-precision status-change time: a rename or a move-in sets it
  uint64_t size = 0;
  uint64_t device = 0, inode = 0;  // which file it is (0 where the entry was not looked at)
};

// The entries of a folder (of the working directory, where none is given) that match a DOS wildcard
// ("*.VBK", "*.*", "NAME"), matched without regard to case. attr 0 lists regular files only; with
// kAttrDirectory, directories are listed too. Dot-files (hidden), FIFOs, devices and sockets are
// never listed. Order: the order the directory delivers, stable within one run. kTimes gives the
// full-precision times and the size only (no attributes, no DOS stamp), for a caller that compares
// times. kNamesOnly takes the directory's word for a regular file and leaves its attributes, stamps
// and size empty, for a reader that opens every entry anyway and checks what it opened; an entry of
// another kind, a link and an entry of unknown kind are looked at as ever.
enum class Look : uint8_t { kStamped, kTimes, kNamesOnly };
// alsoName, a printable ASCII name: alsoFound tells whether the directory holds an entry of that
// name without regard to case, of any kind, as Exists would find it, without a search of its own.
// Each entry's diskName is its name, in the folder where the entries are the folder's own.
std::vector<DirEntry> FindFiles(const Folder& folder, const char* pattern, unsigned attr = 0,
                                Look look = Look::kStamped, const char* alsoName = nullptr,
                                bool* alsoFound = nullptr);
inline std::vector<DirEntry> FindFiles(const char* pattern, unsigned attr = 0,
                                       Look look = Look::kStamped, const char* alsoName = nullptr,
                                       bool* alsoFound = nullptr) {
  return FindFiles(Folder(), pattern, attr, look, alsoName, alsoFound);
}
// The same in the directory dir ("" in a folder: that folder), pattern without a directory.
std::vector<DirEntry> FindFilesIn(const DiskPath& dir, const char* pattern, unsigned attr = 0,
                                  Look look = Look::kStamped, const char* alsoName = nullptr,
                                  bool* alsoFound = nullptr);

// Resolves a CP437 path the user typed as described above, in the folder in (none: the working
// directory); the result is the path on disk, in that folder.
DiskPath Resolve(std::string_view typed, const Folder& in = Folder());
// The entry of path's directory named as path's last component, else one whose name differs from
// it only in the case of ASCII letters (as DOS would take it), else path as given.
DiskPath WithCaseOnDisk(const DiskPath& path);
// Whether path's directory holds another entry whose name differs from path's only in the case of
// ASCII letters.
bool HasCaseTwin(const DiskPath& path);
// The file a chain of symbolic links on a disk path ends at (the path itself when it is none); a
// dangling link gives the path it points to, so that saving through it creates the file there.
// None (errno set) where a link cannot be read or the chain does not end (ELOOP). The path made
// may be longer than the system takes (ENAMETOOLONG where it is used), never cut.
DiskPath FollowLinks(DiskPath path);
bool Exists(const DiskPath& path);         // any kind of entry, the link itself included
bool IsRegularFile(const DiskPath& path);  // follows symbolic links
bool IsDirectory(const DiskPath& path);
// Whether path itself (not what a link there points to) is a regular file owned by the user: the
// only kind of file the program reads back as its own (a recovery file, a copy of old bytes).
bool IsOwnRegularFile(const DiskPath& path);
// Whether path itself is a symbolic link.
bool IsLink(const DiskPath& path);
// Whether the directory's entries can be read (errno tells why not).
bool CanList(const DiskPath& path);
bool GetStamp(const DiskPath& path, DosStamp& stamp, int64_t& mtimeNs);
bool GetStamp(const DiskPath& path, DosStamp& stamp, int64_t& mtimeNs, int64_t& ctimeNs);
bool Delete(const DiskPath& path);
// Renames, never over another file: only a change of case of the same entry replaces a name.
bool Rename(const DiskPath& from, const DiskPath& to);
// The working directory as it is on disk, without a trailing '/' (except the root); "." where
// the system cannot name it (a path longer than it handles). The program never changes it: it is
// the directory it was started in, and each folder it works in is a Folder.
DiskPath CurrentDir();
DosStamp PackStamp(int year, int month, int day, int hour, int minute, int second);
// The time now on the clock the file system stamps files with, in nanoseconds: a file changed
// after this call carries a time no earlier.
int64_t FileClockNs();
// The time now in full, in nanoseconds: no file changed before this call carries a later time.
int64_t LatestClockNs();

// An open file. Text mode ("rt", "wt"): reading drops CR and ends at a byte 0x1A; writing turns LF
// into CR LF. Binary mode ("rb", "wb", "r+b") is raw. Opening "r*" never opens anything but a
// regular file (a FIFO would hang the program). Every error is remembered: Failed() tells.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  bool Open(const DiskPath& path, const char* mode);
  // Opens a temporary file beside path for writing; Commit() puts it in path's place (keeping the
  // permissions of an existing file, writing through a symbolic link to its target) only when
  // everything was written; Close() without Commit() removes it and leaves path as it was.
  // Fails for a target that is read-only to us or not a regular file, and where no temporary can
  // be made (a read-only directory). With throughLinks false the name itself is replaced: a link
  // or a file of several links at path is put aside whole, and only a directory is refused.
  bool OpenReplace(const DiskPath& path, bool textMode, bool throughLinks = true);
  // durable: the bytes reach the disk (fsync) before the rename, so that a crash leaves the old
  // file or the new one. A file the program can make again from others (the index) skips it: a
  // crash may leave it empty or cut, which its reader takes for damaged and rebuilds.
  bool Commit(bool durable = true);
  bool IsOpen() const { return fd_ >= 0; }
  // Right after Open for reading: reads the whole file into memory, raw, and reads from there on
  // (Seek, Tell and Length then count the bytes held). ReplaceHeld puts other bytes in their
  // place, read from the start: the note reader's decoded text.
  bool HoldWhole();
  // Open for reading only, with the whole file read into memory at once and read from there on,
  // as after HoldWhole; a file larger than limit when opened is read from the disk instead. False,
  // and closed, when the file cannot be opened or read (Failed() tells the second).
  bool OpenHeld(const DiskPath& path, const char* mode, int64_t limit);
  bool IsHeld() const { return held_; }
  // For a reader that keeps a file's bytes in memory of its own: opens it for reading only,
  // without a buffer, so that ReadWholeInto can read it; OpenedSize() tells how much room it
  // needs (a file larger than limit is left closed, and false with errno EFBIG).
  bool OpenForWhole(const DiskPath& path, const char* mode, int64_t limit);
  int64_t OpenedSize() const { return openSize_; }
  // Reads the file from its start into out, at most capacity bytes, in one read(2) where the
  // room is larger than the file; n gets how many. False when a read failed.
  bool ReadWholeInto(char* out, size_t capacity, size_t& n);
  // The full-precision modification time of the file as it was opened (0 before).
  int64_t OpenedModifiedNs() const { return openModifiedNs_; }
  // Right after Open for reading: hands the whole file, raw, to take in pieces of the buffer's
  // size (until take returns false), then reads from the start again. False when a read failed.
  bool ScanRaw(const std::function<bool(std::string_view)>& take);
  std::string_view HeldBytes() const {
    return held_ ? std::string_view(reinterpret_cast<const char*>(buf_.bytes.get()), len_)
                 : std::string_view();
  }
  void ReplaceHeld(std::string_view bytes);

  // EOF (-1) at the end. Inline: the readers take a file a character at a time.
  int GetChar() {
    if (pos_ < len_) {
      int c = buf_[pos_];
      if (!text_ || (c != '\r' && c != 0x1A)) {
        ++pos_;
        return c;
      }
    }
    return GetCharSlow();
  }
  // Copies characters, as GetChar gives them, into out until a line feed (consumed, not stored),
  // the end, or max characters. stop tells which: '\n', EOF, or 0 when max was reached. The
  // line readers take whole runs of the buffer this way instead of a character at a time.
  size_t ReadToLineFeed(char* out, size_t max, int& stop);
  // Reads up to n bytes; returns how many.
  size_t Read(void* buf, size_t n);
  bool Write(const void* buf, size_t n);
  bool PutChar(int c);
  bool WriteString(const char* s);
  bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool Flush();
  bool Seek(int64_t offset);  // from the start; clears the end-of-file state
  int64_t Tell();
  int64_t Length();
  // The next character GetChar will give, left unread; EOF at the end.
  int PeekChar() {
    int c = GetChar();
    if (c != EOF) --pos_;
    return c;
  }
  bool AtEnd() const { return eof_; }
  // Reading in text mode ended at a byte 0x1A; Tell() is then its offset.
  bool SawEndMark() const { return sawCtrlZ_; }
  // A line reader's mark: where its last line was cut at the reader's buffer size inside a
  // physical line, so that the next line goes on with the rest of that line. Only the position
  // where it was made answers; opening the file clears it.
  void MarkLineCut() { lineCut_ = Tell(); }
  bool AtLineCut() { return lineCut_ > 0 && lineCut_ == Tell(); }
  void ClearLineCut() { lineCut_ = -1; }
  bool Failed() const { return failed_; }
  // Closes; false when a write, flush or close failed at any time, and for a replacement that was
  // never committed (nothing was saved).
  bool Close();

 private:
  int GetCharSlow();
  bool FillBuffer();
  bool FlushBuffer();
  bool StartWriting();
  void StartReading();
  // Open without the buffer.
  bool OpenDescriptor(const DiskPath& path, const char* mode);
  bool OpenFd(const DiskPath& diskPath, int flags);
  void Reset();
  int fd_ = -1;
  bool text_ = false, writing_ = false, eof_ = false, failed_ = false, sawCtrlZ_ = false;
  bool canRead_ = false, canWrite_ = false, append_ = false;
  bool held_ = false;  // the whole file is in buf_[0, len_)
  // Reading: buf_[pos_, len_) is unread and the descriptor stands at filePos_ + len_. Writing:
  // buf_[0, pos_) is pending, len_ is 0 and the descriptor stands at filePos_.
  // Not zero-filled: a note opened for its keywords must not pay for clearing 64 KB first.
  struct Buffer {
    std::unique_ptr<unsigned char[]> bytes;
    size_t count = 0;
    void resize(size_t n) {
      if (n == count) return;
      bytes = std::make_unique_for_overwrite<unsigned char[]>(n);
      count = n;
    }
    unsigned char& operator[](size_t i) { return bytes[i]; }
    unsigned char* data() { return bytes.get(); }
    size_t size() const { return count; }
  };
  Buffer buf_;
  size_t pos_ = 0, len_ = 0;
  int64_t filePos_ = 0;   // the file offset of buf_[0]
  int64_t openSize_ = 0;  // the size when opened: a reader that reached it needs no read for EOF
  int64_t openModifiedNs_ = 0;
  DiskPath replaceTarget_, tempPath_;
  int replaceMode_ = -1;  // the permissions the replacement gets; -1 for a new file's
  int64_t lineCut_ = -1;  // MarkLineCut's position, -1 for none
};

// Makes and opens (for writing) a new temporary file beside target for a save by rename:
// .NAME.vindbak-XXXXXX, private to the user unless another mode is asked for; the temporaries of
// that name a killed save left behind are removed first. The descriptor, or -1; temp gets its path.
int MakeTemporaryBeside(const DiskPath& target, DiskPath& temp, mode_t mode = 0600);

// Test seam: makes the nth write-side operation from now (1 = the next) fail with errnoValue
// (ENOSPC, EIO); 0 turns it off. Counted are every write(2) call (flushes are made of them), the
// close of a file opened for writing, Rename, and Commit's steps: sync, permissions, close, rename.
void FailNthWrite(long n, int errnoValue);
long WriteOperationCount();
// Counts one write-side operation of a writer outside File; true (errno set) when it must fail.
bool WriteFaultNow();
// Test seam: makes the nth read(2) of a File from now fail with errnoValue (EIO); 0 turns it off.
void FailNthRead(long n, int errnoValue);

// fsync: the bytes of fd on the disk; whether they are. Fuzz builds, which write thousands of
// files a second that nobody keeps, skip it (and say yes).
bool SyncToDisk(int fd);

}  // namespace dos

// Room for any path the file system allows plus a file name, for path buffers such as the file
// list's chosen path.
constexpr size_t kPathBufferSize = 4096 + 256;
