#include "editor/text_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void ReleaseText(EditorState& s) {
  s.lineTable.Reset();
  s.lineCount = 0;
  s.capacity = 0;
  s.lineDirty = false;
  s.heldLine = 0;
  s.encoding = notetext::Encoding::kCp437;
  s.byteOrderMark = false;
  s.keptCodes.clear();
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

LoadResult LoadTextFile(EditorState& s, const dos::DiskPath& fileName) {
  s.lineCount = 0;
  s.encoding = notetext::Encoding::kCp437;
  s.byteOrderMark = false;
  s.keptCodes.clear();
  notetext::NoteFile file;
  // Only a note that is not there is a new one: one that cannot be read must not open empty.
  if (!file.Open(fileName)) return errno == ENOENT ? LoadResult::NotFound : LoadResult::Unreadable;

  // Every line must fit the line buffer, whatever the window's width.
  const size_t pieceMax =
      static_cast<size_t>(std::clamp(s.width + 1, 1, EditorState::kMaxLineLength));
  const int tab = TabStop(s);

  // What a piece's tabs expanded beyond pieceMax columns is handed on to the following pieces, so
  // that no character of the file is lost; it holds no tabs, so expanding it again changes nothing.
  std::string carry;
  size_t carryPos = 0;
  std::string piece;
  std::vector<char> expanded;
  bool sawNul = false;  // a line cannot hold the terminator: such a note is not edited

  // A line feed right behind a full piece ends that piece, so that a line of exactly pieceMax
  // characters stays one line and is saved as one.
  auto takeLineFeedBehind = [&]() {
    if (piece.size() != pieceMax || piece.back() == '\n') return;
    if (carryPos < carry.size()) {
      if (carry[carryPos] != '\n') return;
      ++carryPos;
    } else if (file.PeekChar() == '\n') {
      file.GetChar();
    } else {
      return;
    }
    piece.push_back('\n');
  };

  // The next piece: up to and including a line feed, at most pieceMax characters; false at the end.
  auto readPiece = [&]() {
    piece.clear();
    if (carryPos >= carry.size()) {
      // Nothing handed on: the piece comes from the file's buffer as one run.
      piece.resize(pieceMax);
      int stop = 0;
      piece.resize(file.ReadToLineFeed(piece.data(), pieceMax, stop));
      if (std::memchr(piece.data(), 0, piece.size())) {
        sawNul = true;
        return false;
      }
      if (stop == '\n') piece.push_back('\n');
      if (stop == 0) takeLineFeedBehind();
      return !piece.empty();
    }
    while (piece.size() < pieceMax) {
      int c;
      if (carryPos < carry.size()) {
        c = static_cast<unsigned char>(carry[carryPos++]);
      } else {
        c = file.GetChar();
        if (c == EOF) break;
      }
      if (c == 0) {
        sawNul = true;
        return false;
      }
      piece.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    if (!piece.empty()) takeLineFeedBehind();
    if (carryPos >= carry.size()) {
      carry.clear();
      carryPos = 0;
    }
    return !piece.empty();
  };

  while (readPiece()) {
    if (s.lineCount >= s.capacity) {
      // Cutting the text here would lose its end at the next save.
      file.Close();
      ReleaseText(s);
      return LoadResult::TooLong;
    }
    bool hadLineFeed = piece.back() == '\n';
    if (hadLineFeed) piece.pop_back();

    // Most pieces hold no tab: they are stored as they are (and fit, being at most pieceMax).
    if (!std::memchr(piece.data(), '\t', piece.size())) {
      if (!AppendLine(s, piece.data(), piece.size())) {
        file.Close();
        ReleaseText(s);
        return LoadResult::OutOfMemory;
      }
      continue;
    }
    // Expanded without a column limit; the cut at pieceMax is made here.
    size_t room = piece.size() * tab + tab + 1;
    expanded.assign(room, 0);
    ExpandTabs(piece.c_str(), expanded.data(), static_cast<int>(piece.size()) * tab, tab);
    size_t n = strnlen(expanded.data(), room);
    size_t keep = n;
    if (n > pieceMax) {
      keep = pieceMax;
      std::string rest(expanded.data() + keep, n - keep);
      if (hadLineFeed) rest.push_back('\n');
      rest.append(carry, carryPos, std::string::npos);
      carry = std::move(rest);
      carryPos = 0;
    }
    if (!AppendLine(s, expanded.data(), keep)) {
      file.Close();
      ReleaseText(s);
      return LoadResult::OutOfMemory;
    }
  }
  // The editor saves what it holds: a text it could not hold whole must not be edited. A single
  // end mark as the very last byte, as DOS editors leave it, hides nothing.
  LoadResult result = LoadResult::Loaded;
  if (file.Failed())
    result = LoadResult::Unreadable;
  else if (sawNul)
    result = LoadResult::HoldsNul;
  else if (file.SawEndMark() && file.Tell() + 1 < file.Length())
    result = LoadResult::HiddenByEndMark;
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
  file.Close();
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

bool WriteSavedText(const EditorState& s, dos::ByteSink& sink) {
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

dos::DiskPath RecoveryFileName(const dos::DiskPath& fileName) {
  return fileName.Plus(kRecoverySuffix);
}

bool WriteRecoveryFile(const EditorState& s, const dos::DiskPath& note, dos::DiskPath* where) {
  const dos::ByteSource text = [&s](dos::ByteSink& sink) { return WriteSavedText(s, sink); };
  dos::DiskPath written = dos::WriteNewFile(note, kRecoverySuffix, text);
  if (written.Empty()) {
    // A folder that cannot be written (read-only, full) still must not lose the text.
    const dos::DiskPath spare = dos::StateDirectory();
    if (!spare.Empty())
      written = dos::WriteNewFile(spare / dos::SpareName(note), kRecoverySuffix, text);
  }
  if (where) *where = written;
  return !written.Empty();
}

namespace {

// The newest of the files in dir named stem + ".herstel" or stem + ".herstel." + a number.
void NewestRecoveryIn(const dos::DiskPath& dir, const dos::DiskPath& stem, dos::DiskPath& best,
                      int64_t& bestTime) {
  const std::string first = stem.Bytes() + kRecoverySuffix;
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
  NewestRecoveryIn(note.Dir(), note.Name(), best, bestTime);
  const dos::DiskPath spare = dos::StateDirectory(false);
  if (!spare.Empty()) NewestRecoveryIn(spare, dos::SpareName(note), best, bestTime);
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
  return true;
}

bool JoinLines(EditorState& s, int index) {
  if (s.lineCount < 2 || index < 0 || index > s.lineCount - 2) return false;
  size_t a = LineLength(s, index), b = LineLength(s, index + 1);
  if (a + b >= static_cast<size_t>(EditorState::kJoinLimit)) return false;
  char joined[EditorState::kJoinLimit];
  std::memcpy(joined, LineText(s, index), a);
  std::memcpy(joined + a, LineText(s, index + 1), b);
  if (!s.lineTable.Copy(static_cast<size_t>(index), joined, a + b)) return false;
  s.lineTable.Close(static_cast<size_t>(index) + 1, static_cast<size_t>(s.lineCount));
  --s.lineCount;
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
  size_t n = std::min(std::strlen(text), static_cast<size_t>(EditorState::kMaxLineLength));
  std::memcpy(s.lineBuffer, text, n);
  s.lineBuffer[n] = 0;
  s.heldLine = s.cursorLine;
  s.lineDirty = false;
}
