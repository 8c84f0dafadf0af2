// VINDBAK.DAT: building it from the notes, loading it back, and judging whether it is current.
#include "index/index_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/keywords.h"
#include "platform/cp437.h"
#include "ui/kit.h"

namespace {

constexpr const char* kIndexName = "VINDBAK.DAT";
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

// A name that the record format can carry back: no tilde (it separates name and keyword), no
// control byte (a line break or an end-of-text byte would cut the record), no ';' at the start
// (such lines are comments to every reader of the file).
bool Recordable(std::string_view name) {
  if (name.empty() || name[0] == ';') return false;
  for (char c : name) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || b == '~' || b == '/') return false;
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
    // entering a subdirectory.
    size_t length = 0;
    auto put = [&](const char* text, size_t n) {
      n = std::min(n, sizeof line - 1 - length);
      std::memcpy(line + length, text, n);
      length += n;
    };
    const size_t shown = std::min(e.fileName.size(), column);
    put(" ", 1);
    put(e.fileName.c_str(), shown);
    for (size_t pad = shown; pad < column; ++pad) put(" ", 1);
    put(" ; ", 3);
    put(e.keyword.c_str(), e.keyword.size());
    put(" ", 1);
    if (!index.listLines[i].Assign(line, length)) {
      result.Add("Geheugenprobleem!");
      return false;
    }
  }
  return true;
}

// Reads every note into the (empty) table, sorts it and writes VINDBAK.DAT.
bool Build(KeywordTable& index, ReadResult& result, const std::vector<dos::DirEntry>& notes) {
  const std::vector<std::string> recorded = RecordedNoteNames(notes);
  // Names the record cannot carry are counted but left out, so that the count of notes still
  // matches the directory.
  std::vector<const char*> names(notes.size(), nullptr);
  for (size_t n = 0; n < notes.size(); ++n)
    if (Recordable(notes[n].name)) names[n] = notes[n].name.c_str();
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
      ReadResult read = StoreKeywords(index, names[n], scanner.Take(n));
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

  // Written beside the old place and put there only when complete, so that a half-written index
  // is never found.
  dos::File file;
  bool written = file.OpenReplace(kIndexName, false);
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

// A decimal number of digits only (after trimming), at most max.
bool ParseNumber(char* text, long max, long& value) {
  Trim(text);
  if (!*text) return false;
  value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
    if (value > max) return false;
  }
  return true;
}

// One line of the index, terminated; false at the end of the file and for a line that cannot be
// one Build wrote: longer than the buffer, or holding a NUL.
bool ReadIndexLine(dos::File& file, char (&line)[kRecordLineSize]) {
  int stop = 0;
  size_t length = file.ReadToLineFeed(line, sizeof line - 1, stop);
  line[length] = 0;
  if (stop == 0 || (stop == EOF && length == 0)) return false;
  return std::strlen(line) == length;
}

// Which note of the folder a recorded name stands for: its name as on disk, or its capitalised
// name where no other note capitalises alike. Anything else (a name of another kind of entry, a
// dot-file, a note that is gone) is not a name Build could have written.
class NoteNames {
 public:
  // The maps look names up by view: a record's name is found without a string made for it.
  explicit NoteNames(const std::vector<dos::DirEntry>& notes)
      : notes_(notes), recorded_(RecordedNoteNames(notes)) {
    capitalisedNames_.reserve(notes.size());
    recordable_.reserve(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
      // Capitals change no byte that decides this, so a name found either way answers alike.
      recordable_.push_back(Recordable(notes[i].name));
      exact_.emplace(notes[i].name, i);
      capitalisedNames_.push_back(notes[i].name);
      CapitaliseName(capitalisedNames_.back().data());
      auto [at, added] = capitalised_.emplace(capitalisedNames_.back(), i);
      if (!added) at->second = kAmbiguous;
    }
  }
  // The index of the note, or -1.
  long Find(std::string_view name) const {
    if (auto at = exact_.find(name); at != exact_.end()) return static_cast<long>(at->second);
    auto at = capitalised_.find(name);
    if (at == capitalised_.end() || at->second == kAmbiguous) return -1;
    return static_cast<long>(at->second);
  }
  const std::string& DiskName(long i) const { return notes_[static_cast<size_t>(i)].name; }
  const std::string& Recorded(long i) const { return recorded_[static_cast<size_t>(i)]; }
  bool IsRecordable(long i) const { return recordable_[static_cast<size_t>(i)]; }

 private:
  static constexpr size_t kAmbiguous = static_cast<size_t>(-1);
  const std::vector<dos::DirEntry>& notes_;
  std::vector<std::string> recorded_, capitalisedNames_;  // reserved: the views stay valid
  std::vector<bool> recordable_;
  std::unordered_map<std::string_view, size_t> exact_, capitalised_;
};

// Reads VINDBAK.DAT into the (empty) table; the records may name only the notes given.
IndexLoad Load(KeywordTable& index, ReadResult& result, const std::vector<dos::DirEntry>& notes) {
  dos::File file;
  if (!file.Open(kIndexName, "rt")) {
    result.Add("Vindbak.dat niet te openen!");
    return IndexLoad::kFailed;
  }
  char line[kRecordLineSize];
  long keywords = 0, files = 0;
  if (!ReadIndexLine(file, line) || !ParseNumber(line, KeywordTable::kMaxKeywords, keywords))
    return IndexLoad::kDamaged;
  if (!ReadIndexLine(file, line) || !ParseNumber(line, INT32_MAX, files))
    return IndexLoad::kDamaged;
  index.fileCount = static_cast<int32_t>(files);

  const NoteNames names(notes);
  for (long k = 0; k < keywords; ++k) {
    if (!ReadIndexLine(file, line)) return IndexLoad::kDamaged;
    char* tilde = std::strchr(line, '~');
    if (!tilde || tilde == line || !tilde[1]) return IndexLoad::kDamaged;
    *tilde = 0;
    const std::string_view name(line, static_cast<size_t>(tilde - line));
    const char* keyword = tilde + 1;
    if (std::strchr(keyword, '~') || std::strlen(keyword) > kMaxKeywordLength)
      return IndexLoad::kDamaged;
    // Only a note's name that the record can carry is one Build wrote.
    const long note = names.Find(name);
    if (note < 0 || !names.IsRecordable(note)) return IndexLoad::kDamaged;
    KeywordEntry& e = index.table[index.keywordCount];
    const std::string& recorded = names.Recorded(note);
    const std::string& disk = names.DiskName(note);
    if (!e.fileName.Assign(recorded.c_str(), recorded.size()) ||
        !e.diskName.Assign(disk.c_str(), disk.size()) || !e.keyword.Assign(keyword)) {
      e.fileName.Reset();
      e.diskName.Reset();
      e.keyword.Reset();
      result.Add("Geheugenprobleem!");
      return IndexLoad::kFailed;
    }
    // Counted at once, so that Clear releases the strings of an entry whose number is bad.
    ++index.keywordCount;
    long number = 0;
    if (!ReadIndexLine(file, line) || !ParseNumber(line, INT16_MAX, number))
      return IndexLoad::kDamaged;
    e.line = static_cast<int16_t>(number);
  }
  // More records than the header counts, or a read error, is not the index Build wrote.
  if (file.GetChar() != EOF || file.Failed()) return IndexLoad::kDamaged;
  file.Close();
  return MakeListLines(index, result) ? IndexLoad::kLoaded : IndexLoad::kFailed;
}

bool Rebuild(KeywordTable& index, ReadResult& result, const std::vector<dos::DirEntry>& notes) {
  index.Clear();
  dos::Delete(kIndexName);
  return Build(index, result, notes);
}

bool Refresh(KeywordTable& index, ReadResult& result) {
  index.Clear();
  // No stamp of an index that was not made: the form must not show the one before.
  index.indexStampText[0] = 0;
  if (!index.Reserve()) {
    result.Add("Geheugenprobleem!");
    return false;
  }

  if (!dos::Exists(kIndexName)) {
    // Nothing to compare: every note is opened and looked at where it is read.
    if (!Build(index, result, dos::FindFiles("*.VBK", 0, dos::Look::kNamesOnly))) return false;
  } else {
    const std::vector<dos::DirEntry> notes = dos::FindFiles("*.VBK", 0);
    dos::DosStamp stamp;
    int64_t indexModified = 0, indexChanged = 0;
    bool stale = !dos::GetStamp(kIndexName, stamp, indexModified, indexChanged);
    // Full-precision times: a note saved in the same two-second DOS step is still newer. The
    // status-change time also moves when a note is renamed, or moved or unpacked into the folder
    // under an older modification time.
    for (const dos::DirEntry& note : notes) {
      if (note.mtimeNs > indexModified || note.ctimeNs > indexChanged) stale = true;
    }
    if (stale) {
      if (!Rebuild(index, result, notes)) return false;
    } else {
      IndexLoad loaded = Load(index, result, notes);
      if (loaded == IndexLoad::kFailed) return false;
      if (loaded == IndexLoad::kDamaged || static_cast<size_t>(index.fileCount) != notes.size()) {
        if (!Rebuild(index, result, notes)) return false;
      }
    }
  }

  dos::DosStamp stamp;
  int64_t ns = 0;
  if (dos::GetStamp(kIndexName, stamp, ns)) {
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

ReadResult UpdateIndex(KeywordTable& index) {
  ReadResult result;
  result.ok = Refresh(index, result);
  return result;
}

std::vector<std::string> RecordedNoteNames(const std::vector<dos::DirEntry>& notes) {
  std::vector<std::string> names;
  names.reserve(notes.size());
  std::unordered_map<std::string, int> alike;
  for (const dos::DirEntry& note : notes) {
    names.push_back(note.name);
    CapitaliseName(names.back().data());
    ++alike[names.back()];
  }
  for (size_t i = 0; i < notes.size(); ++i)
    if (alike[names[i]] > 1) names[i] = notes[i].name;
  return names;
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
    for (size_t k = 0; k < std::min<size_t>(keyword.size(), 16); ++k) folded[k] = kFold[text[k]];
    uint64_t head = 0, next = 0;
    for (int k = 0; k < 8; ++k) {
      head = head << 8 | folded[k];
      next = next << 8 | folded[8 + k];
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

std::string FormatDosStamp(uint16_t date, uint16_t time) {
  char text[21];
  unsigned d = date, t = time;
  std::snprintf(text, sizeof text, "%02u.%02u.%02u %02u:%02u:%02u", d & 0x1Fu, (d >> 5) & 0x0Fu,
                (d >> 9) + 80u, t >> 11, (t >> 5) & 0x3Fu, (t & 0x1Fu) * 2u);
  return text;
}
