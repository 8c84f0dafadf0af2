#include "access/viewer_text.h"

#include <algorithm>
#include <cstring>

#include "platform/text_lines.h"
#include "search/search.h"

namespace viewer {

namespace {
constexpr int kReadSize = 160;  // ReadLine buffer: display lines of at most 159 characters
}  // namespace

size_t ExpandedWidth(const char* line, size_t length, std::string& expanded) {
  if (!std::memchr(line, '\t', length)) return length;
  const int most = static_cast<int>(length) * kTabWidth;
  expanded.resize(static_cast<size_t>(most + kTabWidth + 1));
  ExpandTabs(line, expanded.data(), most, kTabWidth);
  return std::strlen(expanded.data());
}

ViewerText::Room ViewerText::Reserve(long lines, size_t characters, bool wraps,
                                     notetext::Encoding encoding) {
  Release();
  wraps_ = wraps;
  encoding_ = encoding;
  if (lines > kMaxLines) return Room::kNoTable;
  if (lines == 0) return Room::kReserved;  // an empty text needs no table
  if (!anchors_.Allocate(static_cast<size_t>((lines + kAnchorStep - 1) / kAnchorStep)))
    return Room::kNoTable;
  bytes_ = heap::AllocateText(characters);
  if (!bytes_) {
    Release();
    return Room::kNoText;
  }
  capacity_ = characters;
  if (wraps && !rowStart_.Allocate(static_cast<size_t>(lines) + 1)) {
    Release();
    return Room::kNoTable;
  }
  lineRoom_ = lines;
  return Room::kReserved;
}

bool ViewerText::Append(const char* line, size_t length, std::u32string_view codes) {
  if (lines_ >= lineRoom_ || used_ + length + 1 > capacity_) return false;
  if (wraps_) {
    const size_t width = ExpandedWidth(line, length, expanded_);
    const size_t rows = std::max<size_t>(1, (width + kTextColumns - 1) / kTextColumns);
    const auto at = static_cast<size_t>(lines_);
    rowStart_[at + 1] = rowStart_[at] + static_cast<uint32_t>(rows);
  }
  codes_.append(codes);
  std::memcpy(bytes_ + used_, line, length);
  bytes_[used_ + length] = 0;
  if (lines_ % kAnchorStep == 0) anchors_[lines_ / kAnchorStep] = static_cast<uint32_t>(used_);
  used_ += length + 1;
  ++lines_;
  return true;
}

void ViewerText::Release() {
  anchors_.Reset();
  rowStart_.Reset();
  heap::Release(bytes_);
  bytes_ = nullptr;
  capacity_ = used_ = 0;
  lineRoom_ = 0;
  lines_ = 0;
  codes_.clear();
}

int ViewerText::Rows() const {
  return wraps_ && lines_ > 0 ? static_cast<int>(rowStart_[static_cast<size_t>(lines_)]) : lines_;
}

const char* ViewerText::Line(int index) const {
  const char* at = bytes_ + anchors_[index / kAnchorStep];
  for (int i = index % kAnchorStep; i > 0; --i) at += std::strlen(at) + 1;
  return at;
}

int ViewerText::LineOfRow(int row) const {
  if (!wraps_ || lines_ == 0) return row;  // no line, no table of rows
  const uint32_t* first = &rowStart_[0];
  return static_cast<int>(std::upper_bound(first, first + lines_, static_cast<uint32_t>(row)) -
                          first) -
         1;
}

int ViewerText::FirstRow(int line) const {
  if (line >= lines_) return Rows();
  return wraps_ ? static_cast<int>(rowStart_[static_cast<size_t>(line)]) : line;
}

int ViewerText::RowsOf(int line) const {
  if (!wraps_) return 1;
  const auto at = static_cast<size_t>(line);
  return static_cast<int>(rowStart_[at + 1] - rowStart_[at]);
}

int ViewerText::RowOf(int line, size_t offset) const {
  if (!wraps_) return line;
  return FirstRow(line) + search::ShownColumn(Line(line), offset) / kTextColumns;
}

LoadedText LoadViewerText(notetext::NoteFile& file, ViewerText& text) {
  LoadedText loaded;
  const bool wraps = !file.DosForm();
  const int readSize = wraps ? notetext::kLongLineMax + 1 : kReadSize;
  char shortLine[kReadSize];
  std::vector<char> longLine;
  char* line = shortLine;
  if (wraps) {
    longLine.resize(static_cast<size_t>(readSize));
    line = longLine.data();
  }

  // First pass: how many display lines and how many characters, so that the tables and the text
  // are each allocated once at their size.
  long counted = 0;
  size_t characters = 0;
  while (counted <= kMaxLines && ReadLine(line, readSize, file)) {
    ++counted;
    characters += std::strlen(line) + 1;
  }
  loaded.room = text.Reserve(counted, characters, wraps, file.encoding());
  if (loaded.room != ViewerText::Room::kReserved) return loaded;
  file.Seek(0);

  // Second pass: every line stored. Of a UTF-8 note, the code points of the lines' ambiguous
  // bytes are kept too, in order, for the search to read.
  const bool utf8 = file.encoding() == notetext::Encoding::kUtf8;
  char expanded[kExpandMax + kTabWidth + 1];
  while (text.Lines() < counted && ReadLine(line, readSize, file)) {
    const size_t length = std::strlen(line);
    std::u32string_view codes;
    if (utf8) codes = file.CodesBefore(notetext::CountAmbiguous(std::string_view(line, length)));
    if (!text.Append(line, length, codes)) break;  // the file grew since the first pass
    if (wraps || loaded.firstTooLong != 0) continue;
    size_t width = length;
    if (std::memchr(line, '\t', length)) {
      ExpandTabs(line, expanded, kExpandMax, kTabWidth);
      width = std::strlen(expanded);
    }
    if (width > static_cast<size_t>(kTextColumns)) loaded.firstTooLong = text.Lines();
  }
  return loaded;
}

std::vector<ViewerMatch> FindInViewerText(const ViewerText& text, const std::string& typed) {
  std::vector<ViewerMatch> out;
  search::Matcher matcher(search::Query::Parse(typed));
  const std::u32string& codes = text.Codes();
  const bool utf8 = text.encoding() == notetext::Encoding::kUtf8;
  size_t codesAt = 0;
  const char* at = text.Lines() > 0 ? text.Line(0) : nullptr;
  for (int i = 0; i < text.Lines(); ++i) {
    std::string_view l(at);
    at += l.size() + 1;
    std::u32string_view lineCodes;
    if (utf8) {
      lineCodes = std::u32string_view(codes).substr(std::min(codesAt, codes.size()));
      codesAt += notetext::CountAmbiguous(l);
    }
    for (const search::Span& sp : matcher.Find(l, text.encoding(), lineCodes).spans)
      out.push_back(ViewerMatch{i, sp.begin, sp.end});
  }
  return out;
}

}  // namespace viewer
