// The editor's text: a table of lines, the buffer in which the current line is edited, and the
// reading, writing and line operations on them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_save.h"
#include "platform/heap.h"
#include "platform/note_text.h"

// capacity slots allocated once, so that a new or removed line only moves slots. The lines a text
// is loaded with lie one after another in a few large blocks (a heap block and a pointer per line
// would cost more than a note's own bytes); a line an edit makes is a heap copy of its own. A slot
// is 4 bytes: 0 for nothing, a block and the offset in it, or (kCopy) the number of a copy.
class LineTable {
 public:
  LineTable() = default;
  LineTable(const LineTable&) = delete;
  LineTable& operator=(const LineTable&) = delete;
  ~LineTable() { Reset(); }

  // count empty slots; false when memory ran out.
  bool Allocate(size_t count);
  // Releases the copies, the blocks and the slots.
  void Reset();
  size_t size() const { return count_; }
  // The text of slot i, "" for a slot that holds nothing.
  const char* operator[](size_t i) const {
    uint32_t v = slots_[i];
    if (v == 0) return "";
    if (v & kCopy) return reinterpret_cast<const char*>(copies_[v & ~kCopy]);
    --v;
    return blocks_[v >> 16] + (v & 0xFFFF);
  }
  // Slot i gets n bytes of text at the end of the blocks, its old text released; false, and slot
  // i as it was, when memory ran out.
  bool Place(size_t i, const char* text, size_t n);
  // Slot i gets a copy of its own of n bytes of text, its old text released; false, and slot i as
  // it was, when memory ran out.
  bool Copy(size_t i, const char* text, size_t n);
  // Slot i holds nothing (its old text released).
  void Clear(size_t i);
  // Slots at .. used - 1 move up by one; slot at holds nothing.
  void Open(size_t at, size_t used);
  // Slot at is cleared and slots at + 1 .. used - 1 move down by one.
  void Close(size_t at, size_t used);

 private:
  static constexpr size_t kBlockBytes = 64 * 1024;  // offsets in a block take 16 bits
  static constexpr uint32_t kCopy = 0x80000000u;
  void* table_ = nullptr;  // one allocation for the three arrays below
  uint32_t* slots_ = nullptr;
  size_t count_ = 0;
  char** blocks_ = nullptr;
  size_t blockCount_ = 0, blockMax_ = 0, blockUsed_ = 0;
  // A copy's address, or for a free entry (odd) the number of the next free one + 1, shifted left.
  uintptr_t* copies_ = nullptr;
  size_t copiesUsed_ = 0, firstFree_ = 0;  // firstFree_: the number of a free entry + 1, or 0
};

struct EditorState {
  // 159 characters and the terminator.
  static constexpr int kLineBufferSize = 160;
  static constexpr int kMaxLineLength = kLineBufferSize - 1;
  // A join that would reach this many characters is refused.
  static constexpr int kJoinLimit = 158;
  // A note in its own form keeps its lines whole, up to this many characters.
  static constexpr int kLongLineMax = notetext::kLongLineMax;

  // Settings, fixed for one call of the editor.
  int left = 1, top = 1;        // the first text cell; the frame lies one cell outside
  int width = 78, height = 22;  // the text area
  int capacity = 0;             // the most lines the text may have
  int tabSize = 4;              // loading uses its absolute value; saving compresses when > 0

  LineTable lineTable;
  int lineCount = 0;

  // Lines of up to lineLimit characters: kMaxLineLength in DOS form, kLongLineMax in a note's own.
  int lineLimit = kMaxLineLength;
  char lineBuffer[kLongLineMax + 1] = {};
  int heldLine = 0;          // the line whose text lineBuffer holds
  bool lineDirty = false;    // lineBuffer differs from the stored line
  bool textChanged = false;  // an editing key was used (the change mark)

  int topLine = 0, cursorLine = 0, cursorColumn = 0;
  // A note in its own form shows a line longer than the window on as many rows as it needs; the
  // window then starts at this row of topLine.
  int topRow = 0;
  // The window's top as the keys left it, while only new sizes of the screen came since: each
  // size starts from it, so that the old size gives the old window back.
  int keysTopLine = -1, keysTopRow = 0;

  // A UTF-8 note is saved as UTF-8. keptCodes holds the code point of every ambiguous byte of the
  // text (notetext::IsAmbiguous), in the order of the text with the held line as lineBuffer has
  // it, so that what CP437 cannot hold is written back where it stands.
  notetext::Encoding encoding = notetext::Encoding::kCp437;
  bool byteOrderMark = false;
  std::u32string keptCodes;

  // A note in its own form (not DOS form, notetext::IsDosForm) keeps its bytes: raw holds them as
  // loaded, and each line knows the bytes it was loaded from (while original) and its line end.
  // A save writes a line whose text is still what those bytes load as back as exactly them.
  struct LineForm {
    uint32_t rawBegin = 0, rawLength = 0;
    bool original = false;
    notetext::LineEnd end = notetext::LineEnd::kCrLf;
  };
  bool ownForm = false;
  std::string raw;
  std::vector<LineForm> forms;                              // one per line; empty in DOS form
  notetext::LineEnd newLineEnd = notetext::LineEnd::kCrLf;  // the note's most common line end
  bool decomposed = false;  // the note writes its accented letters decomposed
  bool endMark = false;     // it ended with a byte 0x1A, written back after the last line
};

// Loaded; NotFound: no such file, a new note; the others leave the text released: OutOfMemory,
// TooLong (more lines than capacity), Unreadable (the file is there but cannot be opened or read
// to its end), HoldsNul (NUL bytes, which no line can hold) and HiddenByEndMark (a byte 0x1A with
// more of the file behind it, which text mode does not read).
// LineTooLong: a note in its own form with a line of more than kLongLineMax characters. Utf16: a
// note in UTF-16, which the viewer, the index and the printer read but the editor does not write.
enum class LoadResult {
  Loaded,
  NotFound,
  OutOfMemory,
  TooLong,
  Unreadable,
  HoldsNul,
  HiddenByEndMark,
  LineTooLong,
  Utf16
};

// Allocates capacity zero-filled line slots; false when memory ran out. lineCount becomes 0.
bool AllocateText(EditorState& s, int capacity);
// The stored text of line i ("" for a slot that holds nothing).
inline const char* LineText(const EditorState& s, int i) {
  return s.lineTable[i];
}
// No line holds a NUL byte.
inline int LineLength(const EditorState& s, int i) {
  return static_cast<int>(std::strlen(s.lineTable[i]));
}
// Stores a copy of n bytes of text as a new last line; false when the table is full or memory ran
// out.
bool AppendLine(EditorState& s, const char* text, size_t n);

// A line of a note in its own form: bytes [begin, begin + length) of the note, and how it ended.
struct NoteLine {
  size_t begin, length;
  notetext::LineEnd end;
};
// Calls take(NoteLine) for every line of text from byte from on, in order, until it returns
// false. A line ends at LF, CR LF or, where crEndsLine, a lone CR (otherwise a CR is a character
// of its line); the last line may have no line end, and a text without any line is one empty
// line.
template <typename Take>
void SplitNoteLines(std::string_view text, size_t from, bool crEndsLine, Take&& take) {
  const size_t end = text.size();
  size_t begin = from;
  for (size_t i = from; i < end; ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') continue;
    notetext::LineEnd lineEnd = notetext::LineEnd::kLf;
    size_t next = i + 1;
    if (c == '\r') {
      if (next < end && text[next] == '\n') {
        lineEnd = notetext::LineEnd::kCrLf;
        ++next;
      } else if (crEndsLine) {
        lineEnd = notetext::LineEnd::kCr;
      } else {
        continue;  // a character of the line
      }
    }
    if (!take(NoteLine{begin, i - begin, lineEnd})) return;
    begin = next;
    i = next - 1;
  }
  if (begin < end || begin == from) take(NoteLine{begin, end - begin, notetext::LineEnd::kNone});
}
// The piece's tabs expanded to stops every tab columns into expanded, however wide it gets; its
// width in columns.
size_t ExpandPieceTabs(const std::string& piece, int tab, std::vector<char>& expanded);

// Reads the file in text mode into the table: pieces of at most width + 1 characters (a line feed
// right behind a full piece ends it), tabs expanded. NotFound leaves the text empty. A note in its
// own form is read line by line whole, each with its line end, and its bytes are kept.
LoadResult LoadTextFile(EditorState& s, const dos::DiskPath& fileName);
// Puts the text into sink as a save writes it, a line at a time: every line with its trailing
// blanks removed, leading spaces turned into tabs when tabSize > 0, and CR LF after it. In a note's
// own form a line the user did not change is written as the bytes it was loaded from, and every
// line ends as it did (a new one as most lines of the note do). A line still being edited
// (lineDirty) is taken from the line buffer. false when a Put failed.
bool WriteSavedText(const EditorState& s, dos::ByteSink& sink);
// Writes the saved text as the note's new content (dos::SaveFile: owner, group, mode and links
// kept); false leaves the note as it was. The text itself is not changed.
bool SaveTextFile(const EditorState& s, const dos::DiskPath& fileName,
                  dos::SaveReport* report = nullptr);
// What follows a note's name on disk in the name of its recovery file.
inline constexpr char kRecoverySuffix[] = ".herstel";
// The first name a recovery file of the note gets: beside it, its name on disk with ".herstel".
dos::DiskPath RecoveryFileName(const dos::DiskPath& fileName);
// Writes the saved text to a new recovery file, never over an earlier one: NAME.VBK.herstel beside
// the note, else NAME.VBK.herstel.2, .3 and so on; where the note's folder takes none (read-only,
// full), in dos::StateDirectory under the note's dos::SpareName. where gets the path written (none
// when nowhere).
// With madeFrom, the version of the note the text was made from is recorded beside it (see
// RecoveryVersionName), so that taking the text later can tell whether the note changed since.
bool WriteRecoveryFile(const EditorState& s, const dos::DiskPath& fileName,
                       dos::DiskPath* where = nullptr, const dos::FileVersion* madeFrom = nullptr);
// The record of the note's version beside a recovery file: its name with ".versie". The recovery
// file itself holds only the text, byte for byte.
dos::DiskPath RecoveryVersionName(const dos::DiskPath& recovery);
// The version recorded for recovery: false when there is none that belongs to it (a recovery file
// of an earlier build, a record that is not the user's own file or was made for another file).
bool ReadRecoveryVersion(const dos::DiskPath& recovery, dos::FileVersion& version);
// Removes a recovery file and its record; false when the file stays.
bool DeleteRecoveryFile(const dos::DiskPath& recovery);
// The newest recovery file of the note, beside it or in the state directory; none when there is
// none.
dos::DiskPath FindRecoveryFile(const dos::DiskPath& fileName);
// What follows a note's name in the name of the copy of its old bytes that a save in place makes
// first and removes once the note is whole: one left behind holds the whole old text of a save
// that was cut off (a crash, a kill, a power cut, or old bytes that could not be put back).
inline constexpr char kOldCopySuffix[] = ".oud";
// The newest such copy left of the note, beside it or in the state directory (a regular file of
// the user's own); none when there is none.
dos::DiskPath FindOldCopy(const dos::DiskPath& fileName);
// Replaces n >= tabSize leading spaces by n / tabSize tabs and n % tabSize spaces, in place.
void CompressLeadingSpaces(char* line, int tabSize);
// Frees the lines and the table; lineCount and capacity become 0.
void ReleaseText(EditorState& s);

// In a UTF-8 note: the byte now at column of lineBuffer was typed as code (see
// notetext::TypedCode), and the bytes from column on, count of them, are about to leave
// lineBuffer. Both do nothing for a code page 437 note or a byte that is not ambiguous.
void KeepTyped(EditorState& s, int column, char32_t code);
void DropKept(EditorState& s, int column, int count);

// Moves the text from column on (column lowered to the line's length) to a new line below.
// false, and nothing changed, when the table is full, index is not a line or memory ran out.
bool SplitLine(EditorState& s, int index, int column);
// Appends line index + 1 to line index and removes it. false, and nothing changed, when there is
// no such pair, the joined line would have kJoinLimit characters or more, or memory ran out.
bool JoinLines(EditorState& s, int index);
// Stores lineBuffer as line heldLine when it is dirty. false (the buffer stays dirty and the
// stored line as it was) when memory ran out.
bool CommitLine(EditorState& s);
// Copies line cursorLine into lineBuffer; heldLine becomes cursorLine.
void FetchLine(EditorState& s);
