// Viewer lines against file lines, from the same reader the viewer's lines come from.
#include "access/note_lines.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/note_text.h"
#include "platform/text_lines.h"

namespace {
// The viewer's line buffer: lines of at most 159 characters, longer ones in pieces.
constexpr size_t kViewerLineSize = 160;

// The common note, whose every line is shorter than a piece of the viewer's: its lines counted
// from its bytes, without decoding them (a line has no more characters than bytes). false, with
// nothing counted, for a note that needs the reader's whole work.
bool CountShortLines(std::string_view text, std::vector<int32_t>& physical) {
  // A byte order mark is no text, and UTF-16 holds two bytes a character.
  if (text.substr(0, 3) == "\xEF\xBB\xBF" || text.substr(0, 2) == "\xFF\xFE" ||
      text.substr(0, 2) == "\xFE\xFF")
    return false;
  if (const void* end = std::memchr(text.data(), 0x1A, text.size()))
    text = text.substr(0, static_cast<size_t>(static_cast<const char*>(end) - text.data()));
  const char* s = text.data();
  const size_t n = text.size();
  int32_t lineNumber = 1;
  for (size_t at = 0; at < n; ++lineNumber) {
    const char* lf = static_cast<const char*>(std::memchr(s + at, '\n', n - at));
    const size_t end = lf ? static_cast<size_t>(lf - s) : n;
    // Most lines end with CR LF: that CR alone is found without a search. A carriage return
    // elsewhere may end a line of its own.
    size_t length = end - at;
    if (lf && length > 0 && s[end - 1] == '\r') --length;
    if (length >= kViewerLineSize - 1 || std::memchr(s + at, '\r', length)) {
      physical.clear();
      return false;
    }
    const bool hidden = length > 0 && s[at] == ';';
    // An end of text after the last line feed holds no line.
    if (!hidden && (lf || length > 0)) physical.push_back(lineNumber);
    if (!lf) break;
    at = end + 1;
  }
  return true;
}

}  // namespace

bool NoteLines::Read(const dos::DiskPath& name, bool quick) {
  physical.clear();
  if (quick) {
    dos::File raw;
    if (!raw.OpenHeld(name, "rb", notetext::NoteFile::kHoldLimit)) return false;
    if (raw.IsHeld() && CountShortLines(raw.HeldBytes(), physical)) return true;
  }
  notetext::NoteFile file;
  if (!file.OpenHeld(name)) return false;
  // A file too large to hold is read as no note is: its lines are taken one for one.
  if (!file.IsHeld()) return !file.Failed();
  // The viewer's lines: in DOS form of at most 159 characters, longer lines in pieces; a note in
  // its own form line by line, its lines ended by a carriage return alone as well.
  const int size = file.DosForm() ? static_cast<int>(kViewerLineSize) : notetext::kLongLineMax + 1;
  TextLines lines(file.HeldBytes(), size);
  std::string_view line;
  while (lines.Next(line)) physical.push_back(static_cast<int32_t>(lines.FileLine()));
  const bool failed = file.Failed();
  file.Close();
  return !failed;
}

long NoteLines::PhysicalLine(long i) const {
  if (i >= 0 && static_cast<size_t>(i) < physical.size()) return physical[static_cast<size_t>(i)];
  return i + 1;
}

long NoteLines::ViewerLine(long line) const {
  if (physical.empty()) return line > 0 ? line - 1 : 0;
  auto at = std::lower_bound(physical.begin(), physical.end(), static_cast<int32_t>(line));
  if (at == physical.end()) return static_cast<long>(physical.size()) - 1;
  return static_cast<long>(at - physical.begin());
}
