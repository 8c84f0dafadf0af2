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
// The index of the table's folder as it is named there: a folder copied from DOS may hold it in
// small letters.
dos::DiskPath IndexPath(const KeywordTable& index) {
  return dos::Resolve(kIndexName, index.folder);
}
// The lines that may follow it, each before the counts: a note left out because it could not be
// read, keywords left out because the table was full, and the newest modification time of the
// notes read where it lies after the index was written.
constexpr std::string_view kUnreadableLine = ";niet te openen: ";
constexpr std::string_view kFullLine = ";tabel vol";
constexpr std::string_view kNewestLine = ";nieuwste notitie: ";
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
    const size_t keyword = std::min(e.keyword.size(), sizeof line - column - 5);
    char* at = line;
    *at++ = ' ';
    const std::string_view name(e.fileName.c_str(), e.fileName.size());
    if (name.size() <= column) {
      std::memcpy(at, name.data(), name.size());
      std::memset(at + name.size(), ' ', column - name.size());
    } else {
      const std::string cut = ColumnName(name, column);
      std::memcpy(at, cut.data(), column);
    }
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

// What the table holds that the user has not been told during this entry: notes that could not be
// read, and a table too small for the folder.
void TellWhatIsLeftOut(KeywordTable& index, ReadResult& result) {
  std::vector<const std::string*> untold;
  for (const std::string& name : index.unreadable)
    if (std::find(index.told.begin(), index.told.end(), name) == index.told.end())
      untold.push_back(&name);
  if (!untold.empty()) {
    result.AddUnopened(untold.front()->c_str(), untold.size());
    for (const std::string* name : untold) index.told.push_back(*name);
  }
  // The empty name stands for the full table: no note is called that.
  if (index.full && std::find(index.told.begin(), index.told.end(), "") == index.told.end()) {
    result.Add("Er zijn niet meer dan %d zoekwoorden toegestaan!", KeywordTable::kMaxKeywords);
    index.told.emplace_back();
  }
}

// Reads every note into the (empty) table, sorts it and, when write says so, writes VINDBAK.DAT.
// A note that cannot be read is left out (not counted, not recorded) and the rest are indexed all
// the same; a full table leaves the keywords of the notes after it out, and the index counts
// those notes still, so that it is current for what it could hold.
// unwritten: the table is whole, only the file could not be written.
bool Build(KeywordTable& index, ReadResult& result, const std::vector<dos::DirEntry>& notes,
           bool write, bool* unwritten = nullptr) {
  const std::vector<std::string> recorded = RecordedNoteNames(notes);
  // Names the record cannot carry are counted but left out, so that the count of notes still
  // matches the directory.
  std::vector<const dos::DiskPath*> names(notes.size(), nullptr);
  for (size_t n = 0; n < notes.size(); ++n)
    if (Recordable(notes[n].name)) names[n] = &notes[n].diskName;
  bool named = true;
  int64_t newest = 0;
  {
    // The notes are read ahead, side by side; what they hold goes into the table in their order.
    KeywordScanner scanner(names);
    for (size_t n = 0; n < notes.size(); ++n) {
      if (!names[n] || index.full) {
        ++index.fileCount;
        continue;
      }
      const NoteKeywords& note = scanner.Take(n);
      if (note.ending == NoteKeywords::Ending::kNotOpened ||
          note.ending == NoteKeywords::Ending::kReadFailed) {
        index.unreadable.push_back(notes[n].name);
        continue;
      }
      newest = std::max(newest, note.modifiedNs);
      const int first = index.keywordCount;
      ReadResult read = StoreKeywords(index, *names[n], note);
      // The reader names its entries as on disk; that name opens the note, the recorded one is
      // what the index file and the list show.
      for (int i = first; named && i < index.keywordCount; ++i) {
        KeywordEntry& e = index.table[i];
        e.diskName = std::move(e.fileName);
        named = e.fileName.Assign(recorded[n].c_str(), recorded[n].size());
      }
      if (!named) break;
      if (!read.ok && index.keywordCount >= KeywordTable::kMaxKeywords) {
        // Told by the caller, at every entry into the folder.
        index.full = true;
        ++index.fileCount;
        continue;
      }
      result.Append(read);
      // Memory ran out: the note is not counted, so that the index never passes for current,
      // and the next entry reads the notes (and tells the trouble) again.
      if (!read.ok) break;
      ++index.fileCount;
    }
  }
  if (!named) {
    result.Add("Geheugenprobleem!");
    return false;
  }

  SortKeywords(index);
  if (!MakeListLines(index, result)) return false;
  TellWhatIsLeftOut(index, result);
  // Only a time the index's own cannot pass is worth a line: a note dated in the future.
  index.newestNoteNs = newest > dos::LatestClockNs() ? newest : 0;
  if (!write) return true;

  // Written beside the old place and put there only when complete, so that a half-written index
  // is never found; its own file under its own name, never written through a link.
  dos::File file;
  bool written = file.OpenReplace(IndexPath(index), false, false);
  if (written) {
    // The records are put together here, lines ended as a text file's, and written at once: a
    // formatted write per record cost more than reading the notes.
    std::string records;
    records.reserve(static_cast<size_t>(index.keywordCount) * 40 + 64);
    auto line = [&records](std::string_view a, std::string_view b = {}) {
      records.append(a);
      records.append(b);
      records.append("\r\n", 2);
    };
    auto number = [&records](long value) {
      char digits[24];
      auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
      records.append(digits, end);
      records.append("\r\n", 2);
    };
    line(kIndexFormLine);
    for (const std::string& name : index.unreadable) line(kUnreadableLine, name);
    if (index.full) line(kFullLine);
    if (index.newestNoteNs != 0) {
      records.append(kNewestLine);
      number(static_cast<long>(index.newestNoteNs));
    }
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
    // A link someone else put there (a sticky team folder) can be neither written through nor
    // replaced: the index this visit uses is the one just built.
    result.Add(dos::IsLink(IndexPath(index))
                   ? "VINDBAK.DAT is een link: index nu alleen in het geheugen!"
                   : "VINDBAK.DAT is niet te openen!");
    if (unwritten) *unwritten = true;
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
    // Checked before it is made, so that no figure overflows on the way.
    if (value > (max - (c - '0')) / 10) return false;
    value = value * 10 + (c - '0');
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
  if (!file.OpenHeld(IndexPath(index), "rt", kHeldIndex)) {
    // A file that opened but could not be read is taken for damaged, as a reader from the disk
    // finds it.
    if (file.Failed()) return IndexLoad::kDamaged;
    result.Add("Vindbak.dat niet te openen!");
    return IndexLoad::kFailed;
  }
  IndexLines lines(file);
  std::string_view line;
  // An index of another form, or of none, is not taken: its keywords or lines may be counted
  // in another way.
  if (!lines.Next(line) || line != kIndexFormLine) return IndexLoad::kDamaged;
  const NoteNames names(notes);
  long keywords = 0, files = 0;
  for (;;) {
    if (!lines.Next(line)) return IndexLoad::kDamaged;
    if (line.empty() || line[0] != ';') break;
    if (line.starts_with(kUnreadableLine)) {
      // Still a note of the folder, else the index is not the folder's.
      const long note = names.Find(line.substr(kUnreadableLine.size()));
      if (note < 0 || !names.IsRecordable(note)) return IndexLoad::kDamaged;
      index.unreadable.push_back(names.DiskName(note));
    } else if (line == kFullLine) {
      index.full = true;
    } else if (line.starts_with(kNewestLine)) {
      long newest = 0;
      if (!ParseNumber(line.substr(kNewestLine.size()), INT64_MAX, newest))
        return IndexLoad::kDamaged;
      index.newestNoteNs = newest;
    } else {
      return IndexLoad::kDamaged;
    }
  }
  if (!ParseNumber(line, KeywordTable::kMaxKeywords, keywords)) return IndexLoad::kDamaged;
  if (!lines.Next(line) || !ParseNumber(line, INT32_MAX, files)) return IndexLoad::kDamaged;
  index.fileCount = static_cast<int32_t>(files);
  if (!index.MakeRoom(static_cast<size_t>(keywords))) {
    result.Add("Geheugenprobleem!");
    return IndexLoad::kFailed;
  }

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
             bool write, bool* unwritten) {
  index.Clear();
  if (write) dos::Delete(IndexPath(index));
  return Build(index, result, notes, write, unwritten);
}

// Whether a note was changed, renamed or moved in after the index was made: compared with
// full-precision times, so that a note saved in the same two-second DOS step is still newer. The
// status-change time also moves when a note is renamed, or moved or unpacked into the folder
// under an older modification time. A modification time up to the newest the index was made
// from is not newer, so that a note dated in the future makes the index once, not at every entry.
bool AnyNoteNewer(const std::vector<dos::DirEntry>& notes, int64_t modified, int64_t changed,
                  int64_t newestNote) {
  const int64_t made = std::max(modified, newestNote);
  for (const dos::DirEntry& note : notes)
    if (note.mtimeNs > made || note.ctimeNs > changed) return true;
  return false;
}

// Whether the notes listed are those the table was made from: each counted, or left out as
// unreadable.
bool CountsMatch(const KeywordTable& index, const std::vector<dos::DirEntry>& notes) {
  return static_cast<size_t>(index.fileCount) + index.unreadable.size() == notes.size();
}

bool Refresh(KeywordTable& index, ReadResult& result, bool write) {
  index.Clear();
  // No stamp of an index that was not made: the form must not show the one before.
  index.indexStampText[0] = 0;
  if (!index.Reserve()) {
    result.Add("Geheugenprobleem!");
    return false;
  }
  // A table built without an index written is judged by the time the notes were read at.
  const int64_t started = dos::FileClockNs();

  dos::DosStamp stamp;
  bool stamped = false;  // stamp is the index's as it stands
  // Under another case the index is found by the listing, so that a folder without one is
  // searched once.
  dos::DiskPath indexPath = index.folder / dos::DiskPath::Spelled(kIndexName);
  bool indexThere = dos::Exists(indexPath);
  std::vector<dos::DirEntry> named;
  if (!indexThere) {
    named =
        dos::FindFiles(index.folder, "*.VBK", 0, dos::Look::kNamesOnly, kIndexName, &indexThere);
    if (indexThere) indexPath = IndexPath(index);
  }
  bool built = false, unwritten = false;
  if (!indexThere) {
    // Nothing to compare: every note is opened and looked at where it is read.
    built = Build(index, result, named, write, &unwritten);
  } else {
    const std::vector<dos::DirEntry> notes =
        dos::FindFiles(index.folder, "*.VBK", 0, dos::Look::kTimes);
    int64_t indexModified = 0, indexChanged = 0;
    bool stale = !dos::GetStamp(indexPath, stamp, indexModified, indexChanged) ||
                 AnyNoteNewer(notes, INT64_MAX, indexChanged, 0);
    IndexLoad loaded = IndexLoad::kDamaged;
    if (!stale) {
      loaded = Load(index, result, notes);
      if (loaded == IndexLoad::kFailed) return false;
      stale = loaded == IndexLoad::kDamaged || !CountsMatch(index, notes) ||
              AnyNoteNewer(notes, indexModified, indexChanged, index.newestNoteNs);
    }
    if (stale) {
      built = Rebuild(index, result, notes, write, &unwritten);
    } else {
      TellWhatIsLeftOut(index, result);
      stamped = index.held = index.indexWritten = true;
      index.indexModifiedNs = indexModified;
      index.indexChangedNs = indexChanged;
    }
  }
  int64_t modified = 0, changed = 0;
  if (built && write && dos::GetStamp(IndexPath(index), stamp, modified, changed)) {
    stamped = index.held = index.indexWritten = true;
    index.indexModifiedNs = modified;
    index.indexChangedNs = changed;
  } else if (unwritten) {
    // The whole table, but no index on disk that holds it: the notes are judged against the
    // time they were read, so that a folder that takes no index is not read at every look.
    index.held = true;
    index.indexWritten = false;
    index.indexModifiedNs = index.indexChangedNs = started;
  }

  if (stamped) {
    std::snprintf(index.indexStampText, sizeof index.indexStampText, "%s",
                  FormatDosStamp(stamp.date, stamp.time).c_str());
  }
  return built || stamped;
}

}  // namespace

// The caller rebuilds a damaged index rather than show half of one.
IndexLoad LoadIndex(KeywordTable& index, ReadResult& result) {
  if (!index.Reserve()) {
    result.Add("Geheugenprobleem!");
    return IndexLoad::kFailed;
  }
  return Load(index, result, dos::FindFiles(index.folder, "*.VBK", 0));
}

ReadResult UpdateIndex(KeywordTable& index, IndexWrite write) {
  ReadResult result;
  result.ok = Refresh(index, result, write == IndexWrite::kWhenStale);
  return result;
}

ReadResult KeepIndexCurrent(KeywordTable& index) {
  if (index.held) {
    dos::DosStamp stamp;
    int64_t modified = 0, changed = 0;
    const bool there = dos::GetStamp(IndexPath(index), stamp, modified, changed);
    // The file the table was filled from, unchanged (or, where none could be written, still none).
    const bool same = index.indexWritten ? there && modified == index.indexModifiedNs &&
                                               changed == index.indexChangedNs
                                         : !there;
    if (same) {
      const std::vector<dos::DirEntry> notes =
          dos::FindFiles(index.folder, "*.VBK", 0, dos::Look::kTimes);
      if (CountsMatch(index, notes) &&
          !AnyNoteNewer(notes, index.indexModifiedNs, index.indexChangedNs, index.newestNoteNs))
        return {};
    }
  }
  return UpdateIndex(index);
}

std::string ColumnName(std::string_view name, size_t column) {
  constexpr std::string_view kCut = "..";
  if (name.size() <= column) return std::string(name);
  if (column <= kCut.size()) return std::string(name.substr(0, column));
  // The end gets half of what is left: the date or number that tells a series apart, and the
  // extension.
  const size_t tail = (column - kCut.size()) / 2, head = column - kCut.size() - tail;
  std::string shown(name.substr(0, head));
  shown += kCut;
  shown += name.substr(name.size() - tail);
  return shown;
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
