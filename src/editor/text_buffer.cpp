#include "editor/text_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/file_save.h"
#include "platform/text_lines.h"
#include "ui/kit.h"

namespace {

int TabStop(const EditorState& s) {
  return std::max(1, std::abs(s.tabSize));
}

bool IsTrailingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// ---- the line table ----

bool LineTable::Allocate(size_t count) {
  Reset();
  if (count == 0 || count >= kCopy) return false;
  // Room for lines of up to 159 characters and their terminators; a block more is a copy each.
  const size_t blockMax = count / (kBlockBytes / 160) + 1;
  // Two copies more than slots: a slot's new copy is made before its old one is released.
  const size_t copies = count + 2;
  const size_t slotBytes = (count * sizeof(uint32_t) + 7) / 8 * 8;
  // Only the slots are cleared: no block or copy entry is read before it is written, so that the
  // pages of the copies are not touched until edits need them.
  void* q = heap::Allocate(blockMax * sizeof(char*) + slotBytes + copies * sizeof(uintptr_t));
  if (!q) return false;
  table_ = q;
  blocks_ = static_cast<char**>(q);
  slots_ = reinterpret_cast<uint32_t*>(blocks_ + blockMax);
  std::memset(slots_, 0, count * sizeof(uint32_t));
  copies_ = reinterpret_cast<uintptr_t*>(reinterpret_cast<char*>(slots_) + slotBytes);
  blockMax_ = blockMax;
  count_ = count;
  return true;
}

void LineTable::Reset() {
  for (size_t c = 0; c < copiesUsed_; ++c)
    if (copies_[c] != 0 && (copies_[c] & 1) == 0)
      heap::Release(reinterpret_cast<void*>(copies_[c]));
  for (size_t b = 0; b < blockCount_; ++b) heap::Release(blocks_[b]);
  if (table_) heap::Release(table_);
  table_ = nullptr;
  slots_ = nullptr;
  count_ = 0;
  blocks_ = nullptr;
  blockCount_ = blockMax_ = blockUsed_ = 0;
  copies_ = nullptr;
  copiesUsed_ = firstFree_ = 0;
}

bool LineTable::Place(size_t i, const char* text, size_t n) {
  const size_t need = n + 1;  // the text and its terminator
  if (need > kBlockBytes) return Copy(i, text, n);
  if (blockCount_ == 0 || kBlockBytes - blockUsed_ < need) {
    if (blockCount_ == blockMax_) return Copy(i, text, n);
    char* block = static_cast<char*>(heap::Allocate(kBlockBytes));
    if (!block) return false;
    blocks_[blockCount_++] = block;
    blockUsed_ = 0;
  }
  char* at = blocks_[blockCount_ - 1] + blockUsed_;
  std::memcpy(at, text, n);
  at[n] = 0;
  Clear(i);
  slots_[i] = static_cast<uint32_t>(((blockCount_ - 1) << 16 | blockUsed_) + 1);
  blockUsed_ += need;
  return true;
}

bool LineTable::Copy(size_t i, const char* text, size_t n) {
  // Aligned to 8 bytes: the low bit of an address is free to mark a free entry.
  char* q = static_cast<char*>(heap::Allocate(n + 1));
  if (!q) return false;
  std::memcpy(q, text, n);
  q[n] = 0;
  size_t c;
  if (firstFree_) {
    c = firstFree_ - 1;
    firstFree_ = copies_[c] >> 1;
  } else {
    c = copiesUsed_++;
  }
  copies_[c] = reinterpret_cast<uintptr_t>(q);
  Clear(i);
  slots_[i] = kCopy | static_cast<uint32_t>(c);
  return true;
}

void LineTable::Clear(size_t i) {
  const uint32_t v = slots_[i];
  if (v & kCopy) {
    const size_t c = v & ~kCopy;
    heap::Release(reinterpret_cast<void*>(copies_[c]));
    copies_[c] = firstFree_ << 1 | 1;
    firstFree_ = c + 1;
  }
  slots_[i] = 0;
}

void LineTable::Open(size_t at, size_t used) {
  std::memmove(slots_ + at + 1, slots_ + at, (used - at) * sizeof(uint32_t));
  slots_[at] = 0;
}

void LineTable::Close(size_t at, size_t used) {
  Clear(at);
  std::memmove(slots_ + at, slots_ + at + 1, (used - at - 1) * sizeof(uint32_t));
  slots_[used - 1] = 0;
}

// ---- the text ----

bool AllocateText(EditorState& s, int capacity) {
  ReleaseText(s);
  if (capacity <= 0 || !s.lineTable.Allocate(static_cast<size_t>(capacity))) return false;
  s.capacity = capacity;
  s.lineCount = 0;
  return true;
}

bool AppendLine(EditorState& s, const char* text, size_t n) {
  if (s.lineCount >= s.capacity) return false;
  if (!s.lineTable.Place(static_cast<size_t>(s.lineCount), text, n)) return false;
  ++s.lineCount;
  return true;
}

namespace {
void ForgetForm(EditorState& s) {
  s.ownForm = false;
  s.lineLimit = EditorState::kMaxLineLength;
  s.raw.clear();
  s.raw.shrink_to_fit();
  s.forms.clear();
  s.forms.shrink_to_fit();
  s.newLineEnd = notetext::LineEnd::kCrLf;
  s.decomposed = false;
  s.endMark = false;
}
}  // namespace

void ReleaseText(EditorState& s) {
  s.lineTable.Reset();
  s.lineCount = 0;
  s.capacity = 0;
  s.lineDirty = false;
  s.heldLine = 0;
  s.encoding = notetext::Encoding::kCp437;
  s.byteOrderMark = false;
  s.keptCodes.clear();
  ForgetForm(s);
}

// ---- what a UTF-8 note keeps ----

namespace {
// Where the code point of the ambiguous byte at column of lineBuffer (or the first one from
// column on) stands in keptCodes.
size_t KeptIndex(const EditorState& s, int column) {
  size_t n = 0;
  for (int i = 0; i < s.heldLine && i < s.lineCount; ++i)
    n += notetext::CountAmbiguous(std::string_view(LineText(s, i), LineLength(s, i)));
  return n + notetext::CountAmbiguous(std::string_view(s.lineBuffer, column));
}
}  // namespace

void KeepTyped(EditorState& s, int column, char32_t code) {
  if (s.encoding != notetext::Encoding::kUtf8 ||
      !notetext::IsAmbiguous(static_cast<uint8_t>(s.lineBuffer[column])))
    return;
  size_t at = std::min(KeptIndex(s, column), s.keptCodes.size());
  s.keptCodes.insert(at, 1, code);
}

void DropKept(EditorState& s, int column, int count) {
  if (s.encoding != notetext::Encoding::kUtf8 || count <= 0) return;
  size_t n = notetext::CountAmbiguous(std::string_view(s.lineBuffer + column, count));
  if (n == 0) return;
  size_t at = std::min(KeptIndex(s, column), s.keptCodes.size());
  s.keptCodes.erase(at, n);
}

// ---- loading ----

namespace {

bool IsAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A line of a note in its own form as the editor holds it: decoded to CP437 (a CR in it is a
// character, shown as the stand-in) with tabs expanded; codes gets the code points of its
// ambiguous bytes.
std::string LoadedLine(const EditorState& s, std::string_view bytes, std::u32string& codes,
                       bool* decomposed = nullptr) {
  std::string text;
  codes.clear();
  if (s.encoding == notetext::Encoding::kUtf8) {
    notetext::Kept kept;
    text = notetext::Decode(bytes, kept, notetext::Reader::kScreen, {false, false});
    codes = std::move(kept.codes);
    if (decomposed && kept.decomposed) *decomposed = true;
  } else {
    text.assign(bytes);
    for (char& c : text)
      if (c == '\r') c = static_cast<char>(notetext::kStandIn);
  }
  if (text.find('\t') == std::string::npos) return text;
  const size_t tab = static_cast<size_t>(TabStop(s));
  std::string expanded;
  expanded.reserve(text.size() + tab * 4);
  for (char c : text) {
    if (c != '\t') {
      expanded.push_back(c);
      continue;
    }
    do expanded.push_back(' ');
    while (expanded.size() % tab != 0);
  }
  return expanded;
}

std::string_view RawLine(const EditorState& s, const EditorState::LineForm& f) {
  return std::string_view(s.raw).substr(f.rawBegin, f.rawLength);
}

// The bytes of a note in its own form held in s.raw, and where its text ends: before a byte 0x1A
// that is its very last (text mode ends a note there; it hides nothing and is written back).
LoadResult HoldOwnFormBytes(EditorState& s, const dos::DiskPath& fileName, size_t& end) {
  {
    dos::File file;
    if (!file.OpenHeld(fileName, "rb", notetext::NoteFile::kHoldLimit) || !file.IsHeld())
      return LoadResult::Unreadable;
    std::string_view bytes = file.HeldBytes();
    if (bytes.size() > UINT32_MAX) return LoadResult::TooLong;
    s.raw.assign(bytes);
  }
  const std::string_view raw = s.raw;
  if (std::memchr(raw.data(), 0, raw.size())) return LoadResult::HoldsNul;
  end = raw.size();
  if (end > 0 && raw[end - 1] == 0x1A) {
    s.endMark = true;
    --end;
  }
  if (std::memchr(raw.data(), 0x1A, end)) return LoadResult::HiddenByEndMark;
  return LoadResult::Loaded;
}

// Reads a note in its own form: every line whole, with its line end, its bytes kept.
LoadResult LoadOwnForm(EditorState& s, const dos::DiskPath& fileName, notetext::Encoding encoding,
                       const notetext::LineEnds& ends) {
  size_t end = 0;
  if (LoadResult r = HoldOwnFormBytes(s, fileName, end); r != LoadResult::Loaded) return r;
  const std::string_view raw = std::string_view(s.raw).substr(0, end);

  s.ownForm = true;
  s.lineLimit = EditorState::kLongLineMax;
  // Plain ASCII is written in UTF-8 as well: letters typed into it stay readable where it came
  // from.
  s.encoding = encoding == notetext::Encoding::kUtf8 || IsAscii(s.raw) ? notetext::Encoding::kUtf8
                                                                       : notetext::Encoding::kCp437;
  s.newLineEnd = ends.Common();
  size_t at = 0;
  if (encoding == notetext::Encoding::kUtf8 && raw.substr(0, 3) == "\xEF\xBB\xBF") {
    s.byteOrderMark = true;
    at = 3;
  }
  // Room for every line the table can hold, so that no edit has to grow it.
  try {
    s.forms.reserve(static_cast<size_t>(s.capacity));
  } catch (const std::bad_alloc&) {
    return LoadResult::OutOfMemory;
  }
  std::u32string codes;
  LoadResult result = LoadResult::Loaded;
  SplitNoteLines(raw, at, ends.CrEndsLine(), [&](const NoteLine& line) {
    if (s.lineCount >= s.capacity) {
      result = LoadResult::TooLong;
      return false;
    }
    std::string text = LoadedLine(s, raw.substr(line.begin, line.length), codes, &s.decomposed);
    if (text.size() > static_cast<size_t>(EditorState::kLongLineMax)) {
      result = LoadResult::LineTooLong;
      return false;
    }
    if (!AppendLine(s, text.data(), text.size())) {
      result = LoadResult::OutOfMemory;
      return false;
    }
    s.forms.push_back(
        {static_cast<uint32_t>(line.begin), static_cast<uint32_t>(line.length), true, line.end});
    s.keptCodes += codes;
    return true;
  });
  return result;
}

// The pieces a note in DOS form is read in: up to and including a line feed, at most pieceMax
// characters. What a piece's tabs expanded beyond pieceMax columns is handed back (HandOn) and
// read before the rest of the file, so that no character of the file is lost; it holds no tabs,
// so expanding it again changes nothing.
class PieceReader {
 public:
  PieceReader(notetext::NoteFile& file, size_t pieceMax) : file_(file), pieceMax_(pieceMax) {}

  // The next piece; false at the end or at a NUL byte (SawNul).
  bool Next(std::string& piece) {
    piece.clear();
    if (carryPos_ >= carry_.size()) {
      // Nothing handed on: the piece comes from the file's buffer as one run.
      piece.resize(pieceMax_);
      int stop = 0;
      piece.resize(file_.ReadToLineFeed(piece.data(), pieceMax_, stop));
      if (std::memchr(piece.data(), 0, piece.size())) {
        sawNul_ = true;
        return false;
      }
      if (stop == '\n') piece.push_back('\n');
      if (stop == 0) TakeLineFeedBehind(piece);
      return !piece.empty();
    }
    while (piece.size() < pieceMax_) {
      int c;
      if (carryPos_ < carry_.size()) {
        c = static_cast<unsigned char>(carry_[carryPos_++]);
      } else {
        c = file_.GetChar();
        if (c == EOF) break;
      }
      if (c == 0) {
        sawNul_ = true;
        return false;
      }
      piece.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    if (!piece.empty()) TakeLineFeedBehind(piece);
    if (carryPos_ >= carry_.size()) {
      carry_.clear();
      carryPos_ = 0;
    }
    return !piece.empty();
  }

  // rest, and the line feed that ended its piece, come before what is still to read.
  void HandOn(std::string rest, bool hadLineFeed) {
    if (hadLineFeed) rest.push_back('\n');
    rest.append(carry_, carryPos_, std::string::npos);
    carry_ = std::move(rest);
    carryPos_ = 0;
  }

  bool SawNul() const { return sawNul_; }

 private:
  // A line feed right behind a full piece ends that piece, so that a line of exactly pieceMax
  // characters stays one line and is saved as one.
  void TakeLineFeedBehind(std::string& piece) {
    if (piece.size() != pieceMax_ || piece.back() == '\n') return;
    if (carryPos_ < carry_.size()) {
      if (carry_[carryPos_] != '\n') return;
      ++carryPos_;
    } else if (file_.PeekChar() == '\n') {
      file_.GetChar();
    } else {
      return;
    }
    piece.push_back('\n');
  }

  notetext::NoteFile& file_;
  const size_t pieceMax_;
  std::string carry_;
  size_t carryPos_ = 0;
  bool sawNul_ = false;  // a line cannot hold the terminator: such a note is not edited
};

// How the read of a note in DOS form ended: the editor saves what it holds, so a text it could
// not hold whole must not be edited. A single end mark as the very last byte, as DOS editors
// leave it, hides nothing.
LoadResult DosFormEnd(notetext::NoteFile& file, bool sawNul) {
  if (file.Failed()) return LoadResult::Unreadable;
  if (sawNul) return LoadResult::HoldsNul;
  if (file.SawEndMark() && file.Tell() + 1 < file.Length()) return LoadResult::HiddenByEndMark;
  return LoadResult::Loaded;
}

// Reads a note in DOS form: pieces of at most width + 1 characters, tabs expanded.
LoadResult LoadDosForm(EditorState& s, notetext::NoteFile& file) {
  // Every line must fit the line buffer, whatever the window's width.
  const size_t pieceMax =
      static_cast<size_t>(std::clamp(s.width + 1, 1, EditorState::kMaxLineLength));
  const int tab = TabStop(s);
  PieceReader pieces(file, pieceMax);
  std::string piece;
  std::vector<char> expanded;
  while (pieces.Next(piece)) {
    // Cutting the text here would lose its end at the next save.
    if (s.lineCount >= s.capacity) return LoadResult::TooLong;
    bool hadLineFeed = piece.back() == '\n';
    if (hadLineFeed) piece.pop_back();
    // Most pieces hold no tab: they are stored as they are (and fit, being at most pieceMax).
    if (!std::memchr(piece.data(), '\t', piece.size())) {
      if (!AppendLine(s, piece.data(), piece.size())) return LoadResult::OutOfMemory;
      continue;
    }
    const size_t width = ExpandPieceTabs(piece, tab, expanded);
    const size_t keep = std::min(width, pieceMax);
    if (width > keep) pieces.HandOn(std::string(expanded.data() + keep, width - keep), hadLineFeed);
    if (!AppendLine(s, expanded.data(), keep)) return LoadResult::OutOfMemory;
  }
  const LoadResult result = DosFormEnd(file, pieces.SawNul());
  // The ambiguous bytes of the text come in the file's order: the code points of those loaded
  // are the first ones.
  if (result == LoadResult::Loaded && file.encoding() == notetext::Encoding::kUtf8) {
    size_t count = 0;
    for (int i = 0; i < s.lineCount; ++i)
      count += notetext::CountAmbiguous(std::string_view(LineText(s, i), LineLength(s, i)));
    s.encoding = notetext::Encoding::kUtf8;
    s.byteOrderMark = file.kept().byteOrderMark;
    s.keptCodes.assign(file.kept().codes, 0, count);
  }
  return result;
}

}  // namespace

size_t ExpandPieceTabs(const std::string& piece, int tab, std::vector<char>& expanded) {
  // Expanded without a column limit; the caller makes the cut.
  const size_t room = piece.size() * static_cast<size_t>(tab) + static_cast<size_t>(tab) + 1;
  expanded.assign(room, 0);
  ExpandTabs(piece.c_str(), expanded.data(), static_cast<int>(piece.size()) * tab, tab);
  return strnlen(expanded.data(), room);
}

LoadResult LoadTextFile(EditorState& s, const dos::DiskPath& fileName) {
  s.lineCount = 0;
  s.encoding = notetext::Encoding::kCp437;
  s.byteOrderMark = false;
  s.keptCodes.clear();
  ForgetForm(s);
  notetext::NoteFile file;
  // Only a note that is not there is a new one: one that cannot be read must not open empty.
  if (!file.Open(fileName)) return errno == ENOENT ? LoadResult::NotFound : LoadResult::Unreadable;
  if (file.Utf16()) return LoadResult::Utf16;
  LoadResult result;
  if (file.DosForm()) {
    result = LoadDosForm(s, file);
    file.Close();
  } else {
    // The note is read again whole, its bytes kept.
    const notetext::Encoding encoding = file.encoding();
    const notetext::LineEnds ends = file.lineEnds();
    file.Close();
    result = LoadOwnForm(s, fileName, encoding, ends);
  }
  if (result != LoadResult::Loaded) ReleaseText(s);
  return result;
}

// ---- saving ----

void CompressLeadingSpaces(char* line, int tabSize) {
  if (tabSize <= 0) return;
  size_t n = 0;
  while (line[n] == ' ') ++n;
  if (n < static_cast<size_t>(tabSize)) return;
  size_t tabs = n / tabSize, spaces = n % tabSize;
  size_t rest = std::strlen(line + n);
  std::memset(line, '\t', tabs);
  std::memset(line + tabs, ' ', spaces);
  std::memmove(line + tabs + spaces, line + n, rest + 1);
}

namespace {

// A line as a save writes it, into out (room for its length + 2): its trailing blanks removed,
// leading spaces turned into tabs as CompressLeadingSpaces does, and CR LF after it. Its length.
size_t SavedLine(std::string_view text, int tabSize, char* out) {
  while (!text.empty() && IsTrailingBlank(text.back())) text.remove_suffix(1);
  size_t lead = 0;
  if (tabSize > 0) {
    while (lead < text.size() && text[lead] == ' ') ++lead;
    if (lead < static_cast<size_t>(tabSize)) lead = 0;
  }
  char* at = out;
  if (lead > 0) {
    const size_t tabs = lead / tabSize, spaces = lead % tabSize;
    std::memset(at, '\t', tabs);
    std::memset(at + tabs, ' ', spaces);
    at += tabs + spaces;
    text.remove_prefix(lead);
  }
  std::memcpy(at, text.data(), text.size());
  at += text.size();
  at[0] = '\r';
  at[1] = '\n';
  return static_cast<size_t>(at + 2 - out);
}

}  // namespace

namespace {

bool WriteOwnForm(const EditorState& s, dos::ByteSink& sink) {
  const bool utf8 = s.encoding == notetext::Encoding::kUtf8;
  if (utf8 && s.byteOrderMark && !sink.Put("\xEF\xBB\xBF")) return false;
  std::u32string_view codes = s.keptCodes;
  std::u32string loadedCodes;
  std::string saved, encoded;
  for (int i = 0; i < s.lineCount; ++i) {
    const std::string_view text = s.lineDirty && i == s.heldLine
                                      ? std::string_view(s.lineBuffer)
                                      : std::string_view(LineText(s, i), LineLength(s, i));
    std::u32string_view lineCodes;
    if (utf8) {
      lineCodes = codes.substr(0, notetext::CountAmbiguous(text));
      codes.remove_prefix(lineCodes.size());
    }
    EditorState::LineForm form;
    if (static_cast<size_t>(i) < s.forms.size())
      form = s.forms[i];
    else
      form.end = s.newLineEnd;
    std::string_view line;
    // A changed line writes its accented letters as the line it came from did; a new one as the
    // note does.
    bool decomposed = form.rawLength > 0 ? false : s.decomposed;
    const bool hasBytes = form.original || form.rawLength > 0;
    const std::string loaded =
        hasBytes ? LoadedLine(s, RawLine(s, form), loadedCodes, &decomposed) : std::string();
    if (form.original && loaded == text && loadedCodes == lineCodes) {
      line = RawLine(s, form);  // not changed: exactly as it was read
    } else {
      saved.resize(text.size() + 2);
      saved.resize(SavedLine(text, s.tabSize, saved.data()) - 2);  // the line end is its own
      line = saved;
      if (utf8) {
        encoded.clear();
        notetext::Encode(saved, lineCodes, encoded, decomposed);
        line = encoded;
      }
    }
    if (!sink.Put(line) || !sink.Put(notetext::LineEndBytes(form.end))) return false;
  }
  return !s.endMark || sink.Put("\x1A");
}

}  // namespace

bool WriteSavedText(const EditorState& s, dos::ByteSink& sink) {
  if (s.ownForm) return WriteOwnForm(s, sink);
  // A UTF-8 note is written in UTF-8, each ambiguous byte as the code point kept for it.
  const bool utf8 = s.encoding == notetext::Encoding::kUtf8;
  if (utf8 && s.byteOrderMark && !sink.Put("\xEF\xBB\xBF")) return false;
  std::u32string_view codes = s.keptCodes;
  char held[EditorState::kLineBufferSize + 2];
  std::string longer, encoded;
  for (int i = 0; i < s.lineCount; ++i) {
    const std::string_view text = s.lineDirty && i == s.heldLine
                                      ? std::string_view(s.lineBuffer)
                                      : std::string_view(LineText(s, i), LineLength(s, i));
    char* out = held;
    if (text.size() > EditorState::kMaxLineLength) {
      longer.resize(text.size() + 2);
      out = longer.data();
    }
    const std::string_view line(out, SavedLine(text, s.tabSize, out));
    if (!utf8) {
      if (!sink.Put(line)) return false;
      continue;
    }
    // Trimming and tabs touch no ambiguous byte: the line's code points are those of its text.
    std::u32string_view lineCodes = codes.substr(0, notetext::CountAmbiguous(text));
    codes.remove_prefix(lineCodes.size());
    encoded.clear();
    notetext::Encode(line, lineCodes, encoded);
    if (!sink.Put(encoded)) return false;
  }
  return true;
}

bool SaveTextFile(const EditorState& s, const dos::DiskPath& fileName, dos::SaveReport* report) {
  return dos::SaveFile(
      fileName, [&s](dos::ByteSink& sink) { return WriteSavedText(s, sink); }, report);
}

namespace {

// What follows a recovery file's name in the name of its record of the note's version.
constexpr char kRecoveryVersionSuffix[] = ".versie";

// Records, beside recovery, the version of the note its text was made from, with the recovery
// file's own identity (a record outliving its file is then not taken for a later one's). The
// record is a new file under exactly its own name or none at all.
void WriteRecoveryVersion(const dos::DiskPath& recovery, const dos::FileVersion& v) {
  const dos::FileVersion of = dos::VersionOf(recovery);
  if (!of.exists) return;
  char line[256];
  std::snprintf(
      line, sizeof line, "vindbak-versie 1 %llu %llu %d %llu %llu %lld %lld %lld %d %llx\n",
      static_cast<unsigned long long>(of.device), static_cast<unsigned long long>(of.inode),
      v.exists ? 1 : 0, static_cast<unsigned long long>(v.device),
      static_cast<unsigned long long>(v.inode), static_cast<long long>(v.size),
      static_cast<long long>(v.mtimeNs), static_cast<long long>(v.ctimeNs), v.hashed ? 1 : 0,
      static_cast<unsigned long long>(v.hash));
  const dos::DiskPath record = RecoveryVersionName(recovery);
  // A stale record of the user's own (its recovery file removed by hand) makes way.
  if (dos::IsOwnRegularFile(record)) dos::Delete(record);
  const dos::DiskPath made = dos::WriteNewFile(recovery, kRecoveryVersionSuffix, line);
  if (!made.Empty() && made != record) dos::Delete(made);
}

}  // namespace

dos::DiskPath RecoveryFileName(const dos::DiskPath& fileName) {
  return fileName.Plus(kRecoverySuffix);
}

bool WriteRecoveryFile(const EditorState& s, const dos::DiskPath& note, dos::DiskPath* where,
                       const dos::FileVersion* madeFrom) {
  const dos::ByteSource text = [&s](dos::ByteSink& sink) { return WriteSavedText(s, sink); };
  dos::DiskPath written = dos::WriteNewFile(note, kRecoverySuffix, text);
  if (written.Empty()) {
    // A folder that cannot be written (read-only, full) still must not lose the text.
    const dos::DiskPath spare = dos::StateDirectory();
    if (!spare.Empty())
      written = dos::WriteNewFile(spare / dos::SpareName(note), kRecoverySuffix, text);
  }
  if (where) *where = written;
  if (!written.Empty() && madeFrom) WriteRecoveryVersion(written, *madeFrom);
  return !written.Empty();
}

dos::DiskPath RecoveryVersionName(const dos::DiskPath& recovery) {
  return recovery.Plus(kRecoveryVersionSuffix);
}

bool ReadRecoveryVersion(const dos::DiskPath& recovery, dos::FileVersion& version) {
  const dos::DiskPath record = RecoveryVersionName(recovery);
  const dos::FileVersion of = dos::VersionOf(recovery);
  if (!of.exists || !dos::IsOwnRegularFile(record)) return false;
  std::FILE* f = std::fopen(record.c_str(), "rb");
  if (!f) return false;
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!read) return false;
  unsigned long long forDevice, forInode, device, inode, hash;
  long long size, mtime, ctime;
  int exists, hashed;
  if (std::sscanf(line, "vindbak-versie 1 %llu %llu %d %llu %llu %lld %lld %lld %d %llx",
                  &forDevice, &forInode, &exists, &device, &inode, &size, &mtime, &ctime, &hashed,
                  &hash) != 10)
    return false;
  // A record left by a recovery file of the same name that has gone is not this one's.
  if (forDevice != of.device || forInode != of.inode) return false;
  version = dos::FileVersion{};
  version.exists = exists != 0;
  version.device = device;
  version.inode = inode;
  version.size = size;
  version.mtimeNs = mtime;
  version.ctimeNs = ctime;
  version.hashed = hashed != 0;
  version.hash = hash;
  return true;
}

bool DeleteRecoveryFile(const dos::DiskPath& recovery) {
  if (!dos::Delete(recovery)) return false;
  dos::Delete(RecoveryVersionName(recovery));
  return true;
}

namespace {

// The newest of the files in dir named stem + ".herstel" or stem + ".herstel." + a number.
void NewestRecoveryIn(const dos::DiskPath& dir, const dos::DiskPath& stem, const char* suffix,
                      dos::DiskPath& best, int64_t& bestTime) {
  const std::string first = stem.Bytes() + suffix;
  for (const dos::DiskPath& entry : dos::NamesIn(dir)) {
    const std::string& name = entry.Bytes();
    if (name != first) {
      if (name.rfind(first + ".", 0) != 0) continue;
      std::string_view number(name);
      number.remove_prefix(first.size() + 1);
      if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
        continue;
    }
    const dos::DiskPath path = dir / entry;
    // A link or another user's file of that name is not a text this user's editor left.
    if (!dos::IsOwnRegularFile(path)) continue;
    dos::FileVersion v = dos::VersionOf(path);
    if (v.exists && (best.Empty() || v.mtimeNs > bestTime)) {
      best = path;
      bestTime = v.mtimeNs;
    }
  }
}

}  // namespace

dos::DiskPath FindRecoveryFile(const dos::DiskPath& note) {
  dos::DiskPath best;
  int64_t bestTime = 0;
  NewestRecoveryIn(note.Dir(), note.Name(), kRecoverySuffix, best, bestTime);
  const dos::DiskPath spare = dos::StateDirectory(false);
  if (!spare.Empty())
    NewestRecoveryIn(spare, dos::SpareName(note), kRecoverySuffix, best, bestTime);
  return best;
}

dos::DiskPath FindOldCopy(const dos::DiskPath& note) {
  dos::DiskPath best;
  int64_t bestTime = 0;
  NewestRecoveryIn(note.Dir(), note.Name(), kOldCopySuffix, best, bestTime);
  const dos::DiskPath spare = dos::StateDirectory(false);
  if (!spare.Empty()) NewestRecoveryIn(spare, dos::SpareName(note), kOldCopySuffix, best, bestTime);
  return best;
}

// ---- line operations ----

bool SplitLine(EditorState& s, int index, int column) {
  if (s.lineCount >= s.capacity || index < 0 || index >= s.lineCount) return false;
  const char* text = LineText(s, index);
  size_t length = LineLength(s, index);
  size_t at = std::min(static_cast<size_t>(std::max(column, 0)), length);
  const size_t below = static_cast<size_t>(index) + 1;
  s.lineTable.Open(below, static_cast<size_t>(s.lineCount));
  // The head's copy is made from the line before it is released.
  if (!s.lineTable.Copy(below, text + at, length - at) ||
      !s.lineTable.Copy(static_cast<size_t>(index), text, at)) {
    s.lineTable.Close(below, static_cast<size_t>(s.lineCount) + 1);
    return false;
  }
  ++s.lineCount;
  if (s.ownForm && static_cast<size_t>(index) < s.forms.size()) {
    // The upper part keeps the line's end and the new lower one ends as most lines do; but a
    // last line without a line end stays the last without one. The line's bytes go with the
    // part that holds all of its text, if one does.
    EditorState::LineForm& upper = s.forms[static_cast<size_t>(index)];
    EditorState::LineForm lower = upper;
    if (upper.end == notetext::LineEnd::kNone)
      upper.end = s.newLineEnd;
    else
      lower.end = s.newLineEnd;
    if (at == 0)
      upper.original = false;
    else
      lower.original = false;
    s.forms.insert(s.forms.begin() + static_cast<ptrdiff_t>(below), lower);
  }
  return true;
}

bool JoinLines(EditorState& s, int index) {
  if (s.lineCount < 2 || index < 0 || index > s.lineCount - 2) return false;
  size_t a = LineLength(s, index), b = LineLength(s, index + 1);
  const size_t limit = s.ownForm ? static_cast<size_t>(s.lineLimit) + 1
                                 : static_cast<size_t>(EditorState::kJoinLimit);
  if (a + b >= limit) return false;
  char joined[EditorState::kLongLineMax + 1];
  std::memcpy(joined, LineText(s, index), a);
  std::memcpy(joined + a, LineText(s, index + 1), b);
  if (!s.lineTable.Copy(static_cast<size_t>(index), joined, a + b)) return false;
  s.lineTable.Close(static_cast<size_t>(index) + 1, static_cast<size_t>(s.lineCount));
  --s.lineCount;
  if (s.ownForm && static_cast<size_t>(index) + 1 < s.forms.size()) {
    // The joined line ends as the lower one did, and keeps the bytes of the one that was not empty.
    EditorState::LineForm& upper = s.forms[static_cast<size_t>(index)];
    const EditorState::LineForm lower = s.forms[static_cast<size_t>(index) + 1];
    if (a == 0)
      upper = lower;
    else if (b != 0)
      upper.original = false;
    upper.end = lower.end;
    s.forms.erase(s.forms.begin() + index + 1);
  }
  return true;
}

bool CommitLine(EditorState& s) {
  if (!s.lineDirty) return true;
  if (!s.lineTable.Copy(static_cast<size_t>(s.heldLine), s.lineBuffer, std::strlen(s.lineBuffer)))
    return false;
  s.lineDirty = false;
  return true;
}

void FetchLine(EditorState& s) {
  const char* text = LineText(s, s.cursorLine);
  size_t n = std::min(std::strlen(text), static_cast<size_t>(s.lineLimit));
  std::memcpy(s.lineBuffer, text, n);
  s.lineBuffer[n] = 0;
  s.heldLine = s.cursorLine;
  s.lineDirty = false;
}
