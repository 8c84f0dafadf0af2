// VINDBAK.DAT: building it from the notes, loading it back, and judging whether it is current.
#include "index/index_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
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
// line break, no end-of-text byte, no ';' at the start (such lines are skipped when read).
bool Recordable(const std::string& name) {
  if (name.empty() || name[0] == ';') return false;
  return name.find_first_of("~/\r\n\x1A") == std::string::npos;
}

// Display lines for every entry, from the (already capitalised) names.
bool MakeListLines(KeywordTable& index, ReadResult& result) {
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
    put(" ", 1);
    put(e.fileName.c_str(), e.fileName.size());
    for (size_t pad = e.fileName.size(); pad < 12; ++pad) put(" ", 1);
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
bool Build(KeywordTable& index, ReadResult& result) {
  for (const dos::DirEntry& note : dos::FindFiles("*.VBK", 0)) {
    // Counted but left out, so that the count of notes still matches the directory.
    if (!Recordable(note.name)) {
      ++index.fileCount;
      continue;
    }
    // A note not read to its end is not counted: the index then never passes for current, and
    // the next entry reads the notes (and tells the trouble) again.
    ReadResult read = ReadKeywords(index, note.name.c_str());
    result.Append(read);
    if (!read.ok) break;
    ++index.fileCount;
  }

  std::sort(index.table.data(), index.table.data() + index.keywordCount,
            [](const KeywordEntry& a, const KeywordEntry& b) { return CompareKeywords(a, b) < 0; });
  for (int i = 0; i < index.keywordCount; ++i) CapitaliseName(index.table[i].fileName.data());
  if (!MakeListLines(index, result)) return false;

  // Written beside the old place and put there only when complete, so that a half-written index
  // is never found.
  dos::File file;
  bool written = file.OpenReplace(kIndexName, true);
  if (written) {
    // The records are put together here and written at once: a formatted write per record
    // cost more than reading the notes.
    std::string records;
    records.reserve(static_cast<size_t>(index.keywordCount) * 40 + 16);
    auto number = [&records](int value) {
      char digits[16];
      auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
      records.append(digits, end);
      records.push_back('\n');
    };
    number(index.keywordCount);
    number(index.fileCount);
    for (int i = 0; i < index.keywordCount; ++i) {
      const KeywordEntry& e = index.table[i];
      records.append(e.fileName.c_str(), e.fileName.size());
      records.push_back('~');
      records.append(e.keyword.c_str(), e.keyword.size());
      records.push_back('\n');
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

bool Rebuild(KeywordTable& index, ReadResult& result) {
  index.Clear();
  dos::Delete(kIndexName);
  return Build(index, result);
}

}  // namespace

// The caller rebuilds a damaged index rather than show half of one.
IndexLoad LoadIndex(KeywordTable& index, ReadResult& result) {
  if (!index.Reserve()) {
    result.Add("Geheugenprobleem!");
    return IndexLoad::kFailed;
  }
  dos::File file;
  if (!file.Open(kIndexName, "rt")) {
    result.Add("Vindbak.dat niet te openen!");
    return IndexLoad::kFailed;
  }
  char line[kRecordLineSize];
  long keywords = 0, files = 0;
  if (!ReadLine(line, sizeof line, file) ||
      !ParseNumber(line, KeywordTable::kMaxKeywords, keywords))
    return IndexLoad::kDamaged;
  if (!ReadLine(line, sizeof line, file) || !ParseNumber(line, INT16_MAX, files))
    return IndexLoad::kDamaged;
  index.fileCount = static_cast<int16_t>(files);

  for (long k = 0; k < keywords; ++k) {
    if (!ReadLine(line, sizeof line, file)) return IndexLoad::kDamaged;
    char* tilde = std::strchr(line, '~');
    if (!tilde || tilde == line || !tilde[1]) return IndexLoad::kDamaged;
    *tilde = 0;
    const char* name = line;
    const char* keyword = tilde + 1;
    if (std::strchr(keyword, '~') || std::strchr(name, '/') ||
        std::strlen(keyword) > kMaxKeywordLength)
      return IndexLoad::kDamaged;
    KeywordEntry& e = index.table[index.keywordCount];
    if (!e.fileName.Assign(name) || !e.keyword.Assign(keyword)) {
      e.fileName.Reset();
      e.keyword.Reset();
      result.Add("Geheugenprobleem!");
      return IndexLoad::kFailed;
    }
    // Counted at once, so that Clear releases the strings of an entry whose number is bad.
    ++index.keywordCount;
    long number = 0;
    if (!ReadLine(line, sizeof line, file) || !ParseNumber(line, INT16_MAX, number))
      return IndexLoad::kDamaged;
    e.line = static_cast<int16_t>(number);
  }
  // More records than the header counts, or a read error, is not the index Build wrote.
  if (ReadLine(line, sizeof line, file) || file.Failed()) return IndexLoad::kDamaged;
  file.Close();
  return MakeListLines(index, result) ? IndexLoad::kLoaded : IndexLoad::kFailed;
}

namespace {

bool Refresh(KeywordTable& index, ReadResult& result) {
  index.Clear();
  // No stamp of an index that was not made: the form must not show the one before.
  index.indexStampText[0] = 0;
  if (!index.Reserve()) {
    result.Add("Geheugenprobleem!");
    return false;
  }

  if (!dos::Exists(kIndexName)) {
    if (!Build(index, result)) return false;
  } else {
    dos::DosStamp stamp;
    int64_t indexTime = 0;
    bool stale = !dos::GetStamp(kIndexName, stamp, indexTime);
    // Full-precision times: a note saved in the same two-second DOS step is still newer.
    std::vector<dos::DirEntry> notes = dos::FindFiles("*.VBK", 0);
    for (const dos::DirEntry& note : notes) {
      if (note.mtimeNs > indexTime) stale = true;
    }
    if (stale) {
      if (!Rebuild(index, result)) return false;
    } else {
      IndexLoad loaded = LoadIndex(index, result);
      if (loaded == IndexLoad::kFailed) return false;
      if (loaded == IndexLoad::kDamaged || static_cast<size_t>(index.fileCount) != notes.size()) {
        if (!Rebuild(index, result)) return false;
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

ReadResult UpdateIndex(KeywordTable& index) {
  ReadResult result;
  result.ok = Refresh(index, result);
  return result;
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

std::string FormatDosStamp(uint16_t date, uint16_t time) {
  char text[21];
  unsigned d = date, t = time;
  std::snprintf(text, sizeof text, "%02u.%02u.%02u %02u:%02u:%02u", d & 0x1Fu, (d >> 5) & 0x0Fu,
                (d >> 9) + 80u, t >> 11, (t >> 5) & 0x3Fu, (t & 0x1Fu) * 2u);
  return text;
}
