// The editor's text: a table of separately allocated lines, the buffer in which the current line
// is edited, and the reading, writing and line operations on them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/heap.h"

struct EditorState {
  // 159 characters and the terminator.
  static constexpr int kLineBufferSize = 160;
  static constexpr int kMaxLineLength = kLineBufferSize - 1;
  // A join that would reach this many characters is refused.
  static constexpr int kJoinLimit = 158;

  // Settings, fixed for one call of the editor.
  int left = 1, top = 1;        // the first text cell; the frame lies one cell outside
  int width = 78, height = 22;  // the text area
  int capacity = 0;             // the most lines the text may have
  int tabSize = 4;              // loading uses its absolute value; saving compresses when > 0

  // capacity slots allocated once, so that a new or removed line only moves slot pointers.
  HeapArray<HeapString> lineTable;
  int lineCount = 0;

  char lineBuffer[kLineBufferSize] = {};
  int heldLine = 0;          // the line whose text lineBuffer holds
  bool lineDirty = false;    // lineBuffer differs from the stored line
  bool textChanged = false;  // an editing key was used (the change mark)

  int topLine = 0, cursorLine = 0, cursorColumn = 0;
};

enum class LoadResult { Loaded, NotFound, OutOfMemory, TooLong };

// Allocates capacity zero-filled line slots; false when memory ran out. lineCount becomes 0.
bool AllocateText(EditorState& s, int capacity);
// The stored text of line i ("" for a slot that holds nothing).
inline const char* LineText(const EditorState& s, int i) {
  return s.lineTable[i].c_str();
}
inline int LineLength(const EditorState& s, int i) {
  return static_cast<int>(s.lineTable[i].size());
}
// Stores a copy of n bytes of text as a new last line; false when the table is full or memory ran
// out.
bool AppendLine(EditorState& s, const char* text, size_t n);

// Reads the file in text mode into the table: pieces of at most width + 1 characters, tabs
// expanded. NotFound leaves the text empty; OutOfMemory and TooLong (more lines than capacity)
// leave it released.
LoadResult LoadTextFile(EditorState& s, const char* fileName);
// Writes every line with its trailing blanks removed, leading spaces turned into tabs when
// tabSize > 0, and CR LF after it. A line still being edited (lineDirty) is written from the
// line buffer. The file is replaced only when everything was written; false leaves it as it was.
// The text itself is not changed.
bool SaveTextFile(const EditorState& s, const char* fileName);
// Where a stop signal leaves the unsaved text: beside the note, its name on disk with ".herstel"
// appended.
std::string RecoveryFileName(const char* fileName);
// Writes the text, the line being edited included, to RecoveryFileName in the saved format.
bool WriteRecoveryFile(const EditorState& s, const char* fileName);
// Replaces n >= tabSize leading spaces by n / tabSize tabs and n % tabSize spaces, in place.
void CompressLeadingSpaces(char* line, int tabSize);
// Frees the lines from the last to the first, then the table; lineCount and capacity become 0.
void ReleaseText(EditorState& s);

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
