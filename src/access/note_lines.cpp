// Viewer lines against file lines, from the same reader the viewer's lines come from.
#include "access/note_lines.h"

#include <algorithm>
#include <string_view>

#include "platform/note_text.h"
#include "platform/text_lines.h"

namespace {
// The viewer's line buffer: lines of at most 159 characters, longer ones in pieces.
constexpr int kViewerLineSize = 160;
}  // namespace

bool NoteLines::Read(const dos::DiskPath& name) {
  physical.clear();
  notetext::NoteFile file;
  if (!file.OpenHeld(name)) return false;
  // A file too large to hold is read as no note is: its lines are taken one for one.
  if (!file.IsHeld()) return !file.Failed();
  // A UTF-8 note's text holds one byte per character and keeps every line feed where it was.
  const std::string_view text = file.HeldBytes();
  TextLines lines(text, kViewerLineSize);
  std::string_view line;
  size_t counted = 0;  // line feeds before `counted` are in `line_number`
  int32_t lineNumber = 1;
  while (lines.Next(line)) {
    const size_t start = lines.LineStart();
    lineNumber += static_cast<int32_t>(std::count(text.begin() + static_cast<long>(counted),
                                                  text.begin() + static_cast<long>(start), '\n'));
    counted = start;
    physical.push_back(lineNumber);
  }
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
