// VINDBAK.DAT: building it from the notes, loading it back, and judging whether it is current.
#include "index/index_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "index/keywords.h"
#include "platform/cp437.h"
#include "ui/kit.h"

namespace {

constexpr const char* kIndexName = "VINDBAK.DAT";
// The index of the current folder as it is named there: a folder copied from DOS may hold it in
// small letters.
dos::DiskPath IndexPath() {
  return dos::Resolve(kIndexName);
}
// A record line: any file name the file system allows, the tilde and a cut keyword.
constexpr int kRecordLineSize = 256 + 1 + kMaxKeywordLength + 1;
// A display line: the name is never cut, so the line is as long as the record plus the frame.
constexpr size_t kListLineSize = kRecordLineSize + 16;

// ASCII a-z fold to A-Z; every other byte keeps its code.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = cp437::AsciiUpper(static_cast<uint8_t>(c));
  return t;
}
constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

// A name that the record format can carry back: no control byte (a line break or an end-of-text
// byte would cut the record), no ';' at the start (such lines are comments to every reader of the
// file). A tilde is no trouble: a keyword never holds one, so a record's last tilde is the one
// that ends the name.
bool Recordable(std::string_view name) {
  if (name.empty() || name[0] == ';') return false;
  for (char c : name) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || b == '/') return false;
  }
  return true;
}

// Display lines for every entry, from the names as recorded. The name column is the classic 12
// unless a name is longer: then it takes the longest, up to kNameColumnMax, so that the ';'
// stands in one column for every entry.
bool MakeListLines(KeywordTable& index, ReadResult& result) {
  size_t column = kDosNameColumn;
  for (int i = 0; i < index.keywordCount; ++i)
    column = std::max(column, std::min(index.table[i].fileName.size(), kNameColumnMax));
  char line[kListLineSize];
  for (int i = 0; i < index.keywordCount; ++i) {
    const KeywordEntry& e = index.table[i];
    // " %-12s ; %s ", put together by hand: 3000 formatted prints cost as much as the rest of
    // entering a subdirectory. The name is at most kNameColumnMax characters here and the keyword
    // one the index can hold, so the line always fits.
    const size_t shown = std::min(e.fileName.size(), column);
    const size_t keyword = std::min(e.keyword.size(), sizeof line - column - 5);
    char* at = line;
    *at++ = ' ';
    std::memcpy(at, e.fileName.c_str(), shown);
    std::memset(at + shown, ' ', column - shown);
    at += column;
    std::memcpy(at, " ; ", 3);
    at += 3;
    std::memcpy(at, e.keyword.c_str(), keyword);
    at += keyword;
    *at++ = ' ';
    const size_t length = static_cast<size_t>(at - line);
    if (!index.listLines[i].Assign(line, length)) {
      result.Add("Geheugenprobleem!");
      return false;
    }
  }
  return true;
}

// Reads every note into the (empty) table, sorts it and, when write says so, writes VINDBAK.DAT.
bool Build(KeywordTable& index, ReadResult& result, const std::vector<dos::DirEntry>& notes,
           bool write) {
  const std::vector<std::string> recorded = RecordedNoteNames(notes);
  // Names the record cannot carry are counted but left out, so that the count of notes still
  // matches the directory.
  std::vector<const dos::DiskPath*> names(notes.size(), nullptr);
  for (size_t n = 0; n < notes.size(); ++n)
    if (Recordable(notes[n].name)) names[n] = &notes[n].diskName;
  bool named = true;
  {
    // The notes are read ahead, side by side; what they hold goes into the table in their order.
    KeywordScanner scanner(names);
    for (size_t n = 0; n < notes.size(); ++n) {
      if (!names[n]) {
        ++index.fileCount;
        continue;
      }
      const int first = index.keywordCount;
      ReadResult read = StoreKeywords(index, *names[n], scanner.Take(n));
      result.Append(read);
      const bool whole = read.ok;
      // The reader names its entries as on disk; that name opens the note, the recorded one is
      // what the index file and the list show.
      for (int i = first; named && i < index.keywordCount; ++i) {
        KeywordEntry& e = index.table[i];
        e.diskName = std::move(e.fileName);
        named = e.fileName.Assign(recorded[n].c_str(), recorded[n].size());
      }
      // A note not read to its end is not counted: the index then never passes for current,
      // and the next entry reads the notes (and tells the trouble) again.
      if (!whole || !named) break;
      ++index.fileCount;
    }
  }
  if (!named) {
    result.Add("Geheugenprobleem!");
    return false;
  }

  SortKeywords(index);
  if (!MakeListLines(index, result)) return false;
  if (!write) return true;

  // Written beside the old place and put there only when complete, so that a half-written index
  // is never found.
  dos::File file;
  bool written = file.OpenReplace(IndexPath(), false);
  if (written) {
    // The records are put together here, lines ended as a text file's, and written at once: a
    // formatted write per record cost more than reading the notes.
    std::string records;
    records.reserve(static_cast<size_t>(index.keywordCount) * 40 + 16);
    auto number = [&records](long value) {
      char digits[24];
      auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
      records.append(digits, end);
      records.append("\r\n", 2);
    };
    number(index.keywordCount);
    number(index.fileCount);
    for (int i = 0; i < index.keywordCount; ++i) {
      const KeywordEntry& e = index.table[i];
      records.append(e.fileName.c_str(), e.fileName.size());
      records.push_back('~');
      records.append(e.keyword.c_str(), e.keyword.size());
      records.append("\r\n", 2);
      number(e.line);
    }
    file.Write(records.data(), records.size());
    // No fsync: an index cut short by a crash reads back as damaged and is built again.
    written = !file.Failed() && file.Commit(false);
    if (!written) file.Close();
  }
  if (!written) {
    result.Add("VINDBAK.DAT is niet te openen!");
    return false;
  }
  return true;
}

// A decimal number of digits only (after trimming blanks), at most max.
bool ParseNumber(std::string_view text, long max, long& value) {
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > max) return false;
  }
  return true;
}

// The lines of VINDBAK.DAT as a text-mode read gives them (carriage returns dropped, the end at a
// byte 0x1A): from the file held in memory, or from the disk for a file too large to hold.
class IndexLines {
 public:
  explicit IndexLines(dos::File& file) : file_(file), held_(file.IsHeld()) {
    if (!held_) return;
    text_ = file.HeldBytes();
    if (const void* end = std::memchr(text_.data(), 0x1A, text_.size()))
      text_ = text_.substr(0, static_cast<size_t>(static_cast<const char*>(end) - text_.data()));
    anyNul_ = std::memchr(text_.data(), 0, text_.size()) != nullptr;
  }
  // The next line, a view valid until the next call; false at the end of the file and for a line
  // that cannot be one Build wrote: as long as a record line or longer, or holding a NUL.
  bool Next(std::string_view& line) {
    if (!held_) return FromDisk(line);
    if (at_ >= text_.size()) return false;
    const char* start = text_.data() + at_;
    const size_t left = text_.size() - at_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', left));
    line = std::string_view(start, lf ? static_cast<size_t>(lf - start) : left);
    at_ += line.size() + (lf != nullptr);
    // Build ends its lines with CR LF: a CR right before the line feed is the common one.
    const void* cr = std::memchr(line.data(), '\r', line.size());
    if (cr && cr == line.data() + line.size() - 1) {
      line.remove_suffix(1);
    } else if (cr) {
      size_t n = 0;
      for (char c : line)
        if (c != '\r' && n < sizeof line_) line_[n++] = c;
      line = std::string_view(line_, n);
    }
    if (line.size() >= sizeof line_ - 1 || (!lf && line.empty())) return false;
    return !anyNul_ || !std::memchr(line.data(), 0, line.size());
  }
  // Nothing but the end follows; a read error is no end.
  bool AtEnd() {
    if (!held_) return file_.GetChar() == EOF && !file_.Failed();
    for (; at_ < text_.size(); ++at_)
      if (text_[at_] != '\r') return false;
    return true;
  }

 private:
  bool FromDisk(std::string_view& line) {
    int stop = 0;
    size_t length = file_.ReadToLineFeed(line_, sizeof line_ - 1, stop);
    line_[length] = 0;
    if (stop == 0 || (stop == EOF && length == 0)) return false;
    line = std::string_view(line_, length);
    return std::strlen(line_) == length;
  }
  dos::File& file_;
  const bool held_;
  std::string_view text_;
  size_t at_ = 0;
  bool anyNul_ = false;
  char line_[kRecordLineSize];
};

// Whether the CP437 name is its own capitalised form (CapitaliseName changes no byte of it).
bool IsCapitalised(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(name[i]);
    if (i == 0 ? cp437::AsciiUpper(c) != c : cp437::AsciiLower(c) != c) return false;
  }
  return true;
}

// The notes of a folder looked up by name without regard to ASCII case: the names that differ
// only in case, which are also the names that capitalise alike, share one chain of slots. Open
// addressing on a hash of the capitals, without a string or a node per name.
class FoldedNames {
 public:
  explicit FoldedNames(const std::vector<dos::DirEntry>& notes) : notes_(notes) {
    size_t size = 16;
    while (size < notes.size() * 2) size *= 2;
    mask_ = size - 1;
    slots_.assign(size, 0);
    hashes_.resize(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
      hashes_[i] = Hash(notes[i].name);
      size_t at = hashes_[i] & mask_;
      while (slots_[at] != 0) at = (at + 1) & mask_;
      slots_[at] = i + 1;
    }
  }
  // Calls take(i) for every note i whose name equals name without regard to ASCII case, until
  // take returns false.
  template <typename Take>
  void ForEachAlike(std::string_view name, Take take) const {
    const uint32_t hash = Hash(name);
    for (size_t at = hash & mask_; slots_[at] != 0; at = (at + 1) & mask_) {
      const size_t i = slots_[at] - 1;
      if (hashes_[i] == hash && cp437::SameIgnoringAsciiCase(notes_[i].name, name) && !take(i))
        return;
    }
  }
  const std::vector<dos::DirEntry>& notes() const { return notes_; }

 private:
  static uint32_t Hash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ kFold[static_cast<unsigned char>(c)]) * 16777619u;
    return h;
  }
  const std::vector<dos::DirEntry>& notes_;
  std::vector<size_t> slots_;  // a note's index + 1, 0 for a free slot
  std::vector<uint32_t> hashes_;
  size_t mask_ = 0;
};

std::vector<std::string> RecordedNames(const FoldedNames& folded) {
  const std::vector<dos::DirEntry>& notes = folded.notes();
  std::vector<std::string> names;
  names.reserve(notes.size());
  for (const dos::DirEntry& note : notes) {
    int alike = 0;
    folded.ForEachAlike(note.name, [&alike](size_t) { return ++alike < 2; });
    names.push_back(note.name);
    if (alike < 2) CapitaliseName(names.back().data());
  }
  return names;
}

// Which note of the folder a recorded name stands for: its name as on disk, or its capitalised
// name where no other note capitalises alike. Anything else (a name of another kind of entry, a
// dot-file, a note that is gone) is not a name Build could have written.
class NoteNames {
 public:
  explicit NoteNames(const std::vector<dos::DirEntry>& notes)
      : notes_(notes), folded_(notes), recorded_(RecordedNames(folded_)) {
    recordable_.reserve(notes.size());
    // Capitals change no byte that decides this, so a name found either way answers alike.
    for (const dos::DirEntry& note : notes) recordable_.push_back(Recordable(note.name));
  }
  // The index of the note, or -1.
  long Find(std::string_view name) const {
    // The notes that capitalise to name are those alike to it, when name is capitalised. A note
    // whose recorded name is name is the one: capitalised, it has none alike; as on disk, it is
    // the exact name.
    const bool capitalised = IsCapitalised(name);
    long exact = -1, alike = -1;
    int alikeCount = 0;
    folded_.ForEachAlike(name, [&](size_t i) {
      if (recorded_[i] == name || notes_[i].name == name) {
        exact = static_cast<long>(i);
        return false;
      }
      if (capitalised) {
        alike = static_cast<long>(i);
        ++alikeCount;
      }
      return true;
    });
    if (exact >= 0) return exact;
    return alikeCount == 1 ? alike : -1;
  }
  const std::string& DiskName(long i) const {
    return notes_[static_cast<size_t>(i)].diskName.Bytes();
  }
  const std::string& Recorded(long i) const { return recorded_[static_cast<size_t>(i)]; }
  bool IsRecordable(long i) const { return recordable_[static_cast<size_t>(i)]; }

 private:
  const std::vector<dos::DirEntry>& notes_;
  const FoldedNames folded_;
  const std::vector<std::string> recorded_;
  std::vector<bool> recordable_;
};

// Reads VINDBAK.DAT into the (empty) table; the records may name only the notes given.
IndexLoad Load(KeywordTable& index, ReadResult& result, const std::vector<dos::DirEntry>& notes) {
  dos::File file;
  // Held whole, as any index Build writes can be; a larger file is read from the disk.
  constexpr int64_t kHeldIndex = 4 << 20;
  if (!file.OpenHeld(IndexPath(), "rt", kHeldIndex)) {
    // A file that opened but could not be read is taken for damaged, as a reader from the disk
    // finds it.
    if (file.Failed()) return IndexLoad::kDamaged;
    result.Add("Vindbak.dat niet te openen!");
    return IndexLoad::kFailed;
  }
  IndexLines lines(file);
  std::string_view line;
  long keywords = 0, files = 0;
  if (!lines.Next(line) || !ParseNumber(line, KeywordTable::kMaxKeywords, keywords))
    return IndexLoad::kDamaged;
  if (!lines.Next(line) || !ParseNumber(line, INT32_MAX, files)) return IndexLoad::kDamaged;
  index.fileCount = static_cast<int32_t>(files);

  const NoteNames names(notes);
  for (long k = 0; k < keywords; ++k) {
    if (!lines.Next(line)) return IndexLoad::kDamaged;
    // The name may hold tildes (a DOS short name can), the keyword none.
    const size_t tilde = line.rfind('~');
    if (tilde == std::string_view::npos || tilde == 0 || tilde + 1 == line.size())
      return IndexLoad::kDamaged;
    const std::string_view name = line.substr(0, tilde), keyword = line.substr(tilde + 1);
    if (keyword.size() > kMaxKeywordLength) return IndexLoad::kDamaged;
    // Only a note's name that the record can carry is one Build wrote.
    const long note = names.Find(name);
    if (note < 0 || !names.IsRecordable(note)) return IndexLoad::kDamaged;
    KeywordEntry& e = index.table[index.keywordCount];
    const std::string& recorded = names.Recorded(note);
    const std::string& disk = names.DiskName(note);
    if (!e.fileName.Assign(recorded.c_str(), recorded.size()) ||
        !e.diskName.Assign(disk.c_str(), disk.size()) ||
        !e.keyword.Assign(keyword.data(), keyword.size())) {
      e.fileName.Reset();
      e.diskName.Reset();
      e.keyword.Reset();
      result.Add("Geheugenprobleem!");
      return IndexLoad::kFailed;
    }
    // Counted at once, so that Clear releases the strings of an entry whose number is bad.
    ++index.keywordCount;
    long number = 0;
    if (!lines.Next(line) || !ParseNumber(line, INT16_MAX, number)) return IndexLoad::kDamaged;
    e.line = static_cast<int16_t>(number);
  }
  // More records than the header counts, or a read error, is not the index Build wrote.
  if (!lines.AtEnd()) return IndexLoad::kDamaged;
  file.Close();
  return MakeListLines(index, result) ? IndexLoad::kLoaded : IndexLoad::kFailed;
}

bool Rebuild(KeywordTable& index, ReadResult& result, const std::vector<dos::DirEntry>& notes,
             bool write) {
  index.Clear();
  if (write) dos::Delete(IndexPath());
  return Build(index, result, notes, write);
}

bool Refresh(KeywordTable& index, ReadResult& result, bool write) {
  index.Clear();
  // No stamp of an index that was not made: the form must not show the one before.
  index.indexStampText[0] = 0;
  if (!index.Reserve()) {
    result.Add("Geheugenprobleem!");
    return false;
  }

  dos::DosStamp stamp;
  bool stamped = false;  // stamp is the index's as it stands
  // Under another case the index is found by the listing, so that a folder without one is
  // searched once.
  dos::DiskPath indexPath = dos::DiskPath::Spelled(kIndexName);
  bool indexThere = dos::Exists(indexPath);
  std::vector<dos::DirEntry> named;
  if (!indexThere) {
    named = dos::FindFiles("*.VBK", 0, dos::Look::kNamesOnly, kIndexName, &indexThere);
    if (indexThere) indexPath = IndexPath();
  }
  if (!indexThere) {
    // Nothing to compare: every note is opened and looked at where it is read.
    if (!Build(index, result, named, write)) return false;
  } else {
    const std::vector<dos::DirEntry> notes = dos::FindFiles("*.VBK", 0, dos::Look::kTimes);
    int64_t indexModified = 0, indexChanged = 0;
    bool stale = !dos::GetStamp(indexPath, stamp, indexModified, indexChanged);
    // Full-precision times: a note saved in the same two-second DOS step is still newer. The
    // status-change time also moves when a note is renamed, or moved or unpacked into the folder
    // under an older modification time.
    for (const dos::DirEntry& note : notes) {
      if (note.mtimeNs > indexModified || note.ctimeNs > indexChanged) stale = true;
    }
    if (stale) {
      if (!Rebuild(index, result, notes, write)) return false;
    } else {
      IndexLoad loaded = Load(index, result, notes);
      if (loaded == IndexLoad::kFailed) return false;
      if (loaded == IndexLoad::kDamaged || static_cast<size_t>(index.fileCount) != notes.size()) {
        if (!Rebuild(index, result, notes, write)) return false;
      } else {
        stamped = true;
      }
    }
  }

  int64_t ns = 0;
  if (stamped || (write && dos::GetStamp(IndexPath(), stamp, ns))) {
    std::snprintf(index.indexStampText, sizeof index.indexStampText, "%s",
                  FormatDosStamp(stamp.date, stamp.time).c_str());
  }
  return true;
}

}  // namespace

// The caller rebuilds a damaged index rather than show half of one.
IndexLoad LoadIndex(KeywordTable& index, ReadResult& result) {
  if (!index.Reserve()) {
    result.Add("Geheugenprobleem!");
    return IndexLoad::kFailed;
  }
  return Load(index, result, dos::FindFiles("*.VBK", 0));
}

ReadResult UpdateIndex(KeywordTable& index, IndexWrite write) {
  ReadResult result;
  result.ok = Refresh(index, result, write == IndexWrite::kWhenStale);
  return result;
}

std::vector<std::string> RecordedNoteNames(const std::vector<dos::DirEntry>& notes) {
  return RecordedNames(FoldedNames(notes));
}

int CompareKeywords(const KeywordEntry& a, const KeywordEntry& b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a.keyword.c_str());
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b.keyword.c_str());
  while (*x && kFold[*x] == kFold[*y]) {
    ++x;
    ++y;
  }
  return static_cast<int>(kFold[*x]) - static_cast<int>(kFold[*y]);
}

void SortKeywords(KeywordTable& index) {
  // The sort runs on small keys that stand for the entries: each holds the first 16 folded bytes
  // of its keyword (zero behind the end, which orders a keyword before its own continuations, as
  // the comparison does), so that most comparisons are two of integers. std::sort makes the same
  // comparisons and the same moves whatever it moves, so entries that compare equal end up in
  // the order a sort of the entries themselves gives them: the order VINDBAK.DAT has always had.
  struct Key {
    uint64_t head, next;
    int index;
  };
  const int count = index.keywordCount;
  std::vector<Key> keys(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const HeapString& keyword = index.table[i].keyword;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(keyword.c_str());
    unsigned char folded[16] = {};
    const size_t n = std::min<size_t>(keyword.size(), sizeof folded);
    for (size_t k = 0; k < n; ++k) folded[k] = kFold[text[k]];
    // The first byte the most significant: integers compare as the bytes do.
    uint64_t head, next;
    std::memcpy(&head, folded, sizeof head);
    std::memcpy(&next, folded + 8, sizeof next);
    if constexpr (std::endian::native == std::endian::little) {
      head = __builtin_bswap64(head);
      next = __builtin_bswap64(next);
    }
    keys[static_cast<size_t>(i)] = {head, next, i};
  }
  const KeywordEntry* table = index.table.data();
  std::sort(keys.begin(), keys.end(), [table](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    // Alike for 16 bytes: alike as a whole when both end there, else the rest decides.
    return (a.next & 0xFF) != 0 && CompareKeywords(table[a.index], table[b.index]) < 0;
  });
  // Each entry moved once to its place, cycle by cycle.
  for (int i = 0; i < count; ++i) {
    if (keys[static_cast<size_t>(i)].index == i) continue;
    KeywordEntry held = std::move(index.table[i]);
    int at = i;
    for (;;) {
      const int from = keys[static_cast<size_t>(at)].index;
      keys[static_cast<size_t>(at)].index = at;
      if (from == i) {
        index.table[at] = std::move(held);
        break;
      }
      index.table[at] = std::move(index.table[from]);
      at = from;
    }
  }
}

// The year in two digits: 1980 + the stamp's years, modulo 100.
std::string FormatDosStamp(uint16_t date, uint16_t time) {
  char text[21];
  unsigned d = date, t = time;
  std::snprintf(text, sizeof text, "%02u.%02u.%02u %02u:%02u:%02u", d & 0x1Fu, (d >> 5) & 0x0Fu,
                ((d >> 9) + 80u) % 100u, t >> 11, (t >> 5) & 0x3Fu, (t & 0x1Fu) * 2u);
  return text;
}
