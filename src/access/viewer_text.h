// The note as the viewer holds it while it runs: its display lines, held once one after the
// other, where each line's rows begin, and what the search reads of them. Nothing here draws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/heap.h"
#include "platform/note_text.h"

namespace viewer {

constexpr int kTabWidth = 2;
constexpr int kExpandMax = 160;   // a DOS-form line is drawn from at most 160 expanded columns
constexpr int kTextColumns = 76;  // the columns of a text row
// The line table had to fit one 64 KB allocation of 4-byte references.
constexpr long kMaxLines = 16383;
constexpr int kReadSize = 160;  // a DOS-form display line has at most 159 characters

// The width of a line with its tabs expanded; expanded gets the line so where it has a tab.
size_t ExpandedWidth(const char* line, size_t length, std::string& expanded);

// The text of a note in rows of the window. A note in its own form shows its lines whole, on as
// many rows as each needs (wraps); one in DOS form a row per line, cut at the window's edge.
// Lines are appended one at a time into the room reserved for them, and everything that reads a
// line or a row sees the lines appended so far, so a reader can show a text that is still
// growing.
class ViewerText {
 public:
  enum class Room { kReserved, kNoTable, kNoText };
  ViewerText() = default;
  ViewerText(const ViewerText&) = delete;
  ViewerText& operator=(const ViewerText&) = delete;
  ~ViewerText() { Release(); }

  // Room for lines display lines of characters bytes in all (each line's text and its NUL),
  // taken from the program's allocator: the table of where lines start, then the text, then, of
  // a text that wraps, the table of rows. More than kMaxLines lines is kNoTable; an empty text
  // needs and takes no room. On failure nothing is held.
  Room Reserve(long lines, size_t characters, bool wraps, notetext::Encoding encoding);
  // Room for a note read whole into memory at once, bytes at most (NoteFile::KeepSize): the
  // table of where lines start, for as many lines as such a note can hold, then the block the
  // note is read into, at WholeRoom(). Its lines are then appended into the same block, each
  // moved to the front of it; the note's bytes start far enough in that a line never overtakes
  // the bytes not yet read (only a line cut at the reader's size is stored longer than it
  // stands, by its NUL). On failure nothing is held.
  Room ReserveWhole(size_t bytes);
  char* WholeRoom() { return bytes_ + margin_; }
  // Once the note is in WholeRoom(): how it is shown, and of a text that wraps the table of rows.
  Room BeginWhole(bool wraps, notetext::Encoding encoding);
  // Appends a line of length bytes (no NUL in it counted; it may lie in the room of a whole note,
  // behind the lines appended) and, of a UTF-8 note, the code points of its ambiguous bytes. The
  // line as stored, ended by its NUL; nullptr, and nothing appended, when it does not fit the
  // room reserved. tabs false: the line is known to hold none.
  const char* Append(const char* line, size_t length, std::u32string_view codes = {},
                     bool tabs = true);
  // Gives the room back; the text is empty again.
  void Release();

  bool Wraps() const { return wraps_; }
  notetext::Encoding encoding() const { return encoding_; }
  int Lines() const { return lines_; }
  // The rows of the lines appended; in DOS form a row is a line.
  int Rows() const;
  // The text of line index (0 <= index < Lines()), ended by its NUL.
  const char* Line(int index) const;
  // The line shown in row (0 <= row < Rows(); 0 for an empty text).
  int LineOfRow(int row) const;
  // The first row of line; Rows() for a line at or past the end.
  int FirstRow(int line) const;
  // The rows line is shown on (at least 1).
  int RowsOf(int line) const;
  // The row that shows byte offset of line.
  int RowOf(int line, size_t offset) const;
  // Of a UTF-8 note: the code points of every line's ambiguous bytes, in order.
  const std::u32string& Codes() const { return codes_; }

 private:
  // Where every kAnchorStep-th line starts is kept; a line between is found by passing the lines
  // before it, each ended by a NUL. A table entry for every line would cost 64 KB for 16383 lines.
  static constexpr int kAnchorStep = 16;
  HeapArray<uint32_t> anchors_;
  char* bytes_ = nullptr;  // the lines as read, each ended by a NUL; from the program's allocator
  size_t capacity_ = 0, used_ = 0;
  size_t margin_ = 0;  // of a whole note: where its bytes were read into the block
  // Of a text that wraps: where each line's rows begin, and after the last line how many rows.
  HeapArray<uint32_t> rowStart_;
  long lineRoom_ = 0;
  int lines_ = 0;
  bool wraps_ = false;
  notetext::Encoding encoding_ = notetext::Encoding::kCp437;
  std::u32string codes_;
  std::string expanded_;  // a wrapped line with its tabs expanded, to measure it
};

// How loading a note into the viewer went.
struct LoadedText {
  ViewerText::Room room = ViewerText::Room::kReserved;
  // Of a DOS-form note: the 1-based number of the first line wider than the window, or 0.
  int firstTooLong = 0;
};

// Reads the open note's display lines into text, in two passes: the first counts the lines and
// their characters, so that the room is reserved once at its size; the second stores them. A
// note that grew between the passes is read as far as the room goes. The file is left open. For
// a file too large to be held in memory by the note reader.
LoadedText LoadViewerText(notetext::NoteFile& file, ViewerText& text);
// Reads a note opened by NoteFile::OpenToKeep with one read into text's room, judges it there
// and takes its display lines from memory, in one pass, as ReadLine would read them; the file is
// closed after the read. False when the read failed (nothing is then held).
bool LoadWholeViewerText(notetext::NoteFile& file, ViewerText& text, LoadedText& loaded);

// A match of a search in the text: bytes [begin, end) of line.
struct ViewerMatch {
  int line;
  uint32_t begin, end;
};

// Every match of the search text typed, in the order of the text.
std::vector<ViewerMatch> FindInViewerText(const ViewerText& text, const std::string& typed);

}  // namespace viewer
