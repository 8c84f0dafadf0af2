#include "access/viewer_text.h"

#include <algorithm>
#include <cstring>

#include "platform/text_lines.h"
#include "search/search.h"

namespace viewer {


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

ViewerText::Room ViewerText::ReserveWhole(size_t bytes) {
  Release();
  // A note of n bytes has at most n lines, and at most n / 159 of them are cut at the reader's
  // size (in its own form far fewer): that many NULs more than its bytes, and one to spare.
  const size_t lines = std::min<size_t>(bytes, kMaxLines);
  const size_t margin = bytes / (kReadSize - 1) + 2;
  if (!anchors_.Allocate((lines + kAnchorStep - 1) / kAnchorStep)) return Room::kNoTable;
  bytes_ = heap::AllocateText(margin + bytes);
  if (!bytes_) {
    Release();
    return Room::kNoText;
  }
  capacity_ = margin + bytes;
  margin_ = margin;
  lineRoom_ = static_cast<long>(lines);
  return Room::kReserved;
}

ViewerText::Room ViewerText::BeginWhole(bool wraps, notetext::Encoding encoding) {
  wraps_ = wraps;
  encoding_ = encoding;
  if (wraps && !rowStart_.Allocate(static_cast<size_t>(lineRoom_) + 1)) {
    Release();
    return Room::kNoTable;
  }
  return Room::kReserved;
}

const char* ViewerText::Append(const char* line, size_t length, std::u32string_view codes,
                              bool tabs) {
  if (lines_ >= lineRoom_ || used_ + length + 1 > capacity_) return nullptr;
  char* stored = bytes_ + used_;
  std::memmove(stored, line, length);  // a whole note's line moves to the front of its block
  stored[length] = 0;
  if (wraps_) {
    const size_t width = tabs ? ExpandedWidth(stored, length, expanded_) : length;
    const size_t rows = std::max<size_t>(1, (width + kTextColumns - 1) / kTextColumns);
    const auto at = static_cast<size_t>(lines_);
    rowStart_[at + 1] = rowStart_[at] + static_cast<uint32_t>(rows);
  }
  codes_.append(codes);
  if (lines_ % kAnchorStep == 0) anchors_[lines_ / kAnchorStep] = static_cast<uint32_t>(used_);
  used_ += length + 1;
  ++lines_;
  return stored;
}

void ViewerText::Release() {
  anchors_.Reset();
  rowStart_.Reset();
  heap::Release(bytes_);
  bytes_ = nullptr;
  capacity_ = used_ = margin_ = 0;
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

namespace {
// Of a DOS-form note: remembers the first line wider than the window, its tabs expanded.
void NoteTooLong(const char* stored, size_t length, const ViewerText& text, LoadedText& loaded,
                 bool tabs = true) {
  if (loaded.firstTooLong != 0) return;
  size_t width = length;
  if (tabs && std::memchr(stored, '\t', length)) {
    char expanded[kExpandMax + kTabWidth + 1];
    ExpandTabs(stored, expanded, kExpandMax, kTabWidth);
    width = std::strlen(expanded);
  }
  if (width > static_cast<size_t>(kTextColumns)) loaded.firstTooLong = text.Lines();
}
}  // namespace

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
  while (text.Lines() < counted && ReadLine(line, readSize, file)) {
    const size_t length = std::strlen(line);
    std::u32string_view codes;
    if (utf8) codes = file.CodesBefore(notetext::CountAmbiguous(std::string_view(line, length)));
    const char* stored = text.Append(line, length, codes);
    if (!stored) break;  // the file grew since the first pass
    if (!wraps) NoteTooLong(stored, length, text, loaded);
  }
  return loaded;
}

bool LoadWholeViewerText(notetext::NoteFile& file, ViewerText& text, LoadedText& loaded) {
  loaded = LoadedText{};
  loaded.room = text.ReserveWhole(file.KeepSize());
  if (loaded.room != ViewerText::Room::kReserved) {
    file.Close();
    return true;
  }
  size_t length = 0;
  if (!file.ReadToKeep(text.WholeRoom(), length)) {
    text.Release();
    return false;
  }
  const bool wraps = !file.DosForm();
  loaded.room = text.BeginWhole(wraps, file.encoding());
  if (loaded.room != ViewerText::Room::kReserved) return true;

  TextLines lines(std::string_view(text.WholeRoom(), length),
                  wraps ? notetext::kLongLineMax + 1 : kReadSize, file.CrOnlyBeforeLf());
  // Of a UTF-8 note: the code points kept for the ambiguous bytes of the whole text, of which a
  // line takes those from where it starts (the lines passed over leave theirs behind).
  const bool utf8 = file.encoding() == notetext::Encoding::kUtf8;
  const notetext::Kept& kept = file.kept();
  size_t keptAt = 0;
  // A NUL ends the text of its line, as it does for a line read from the disk; most notes have
  // none, nor a tab, and their lines need not be looked at for them.
  const bool nuls = std::memchr(text.WholeRoom(), 0, length) != nullptr;
  const bool tabs = std::memchr(text.WholeRoom(), '\t', length) != nullptr;
  std::string_view line;
  while (lines.Next(line)) {
    if (text.Lines() == kMaxLines) {
      text.Release();
      loaded.room = ViewerText::Room::kNoTable;
      return true;
    }
    const void* nul = nuls ? std::memchr(line.data(), 0, line.size()) : nullptr;
    const size_t n =
        nul ? static_cast<size_t>(static_cast<const char*>(nul) - line.data()) : line.size();
    std::u32string_view codes;
    if (utf8) {
      if (const size_t ambiguous = notetext::CountAmbiguous(line.substr(0, n))) {
        while (keptAt < kept.offsets.size() && kept.offsets[keptAt] < lines.LineStart())
          ++keptAt;
        codes = std::u32string_view(kept.codes).substr(std::min(keptAt, kept.codes.size()),
                                                       ambiguous);
        keptAt += ambiguous;
      }
    }
    const char* stored = text.Append(line.data(), n, codes, tabs);
    if (!stored) break;  // never: the room is the note's size
    if (!wraps) NoteTooLong(stored, n, text, loaded, tabs);
  }
  return true;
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
