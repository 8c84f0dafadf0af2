// Keyword extraction: the first word or phrase between tildes on each line of a note.
#include "index/keywords.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/dos_files.h"
#include "platform/note_text.h"
#include "ui/kit.h"
#include "ui/names.h"

namespace {

// The keyword of a line: the text behind its first tilde up to the next tilde (or the end of the
// line), cut to kMaxKeywordLength. False when the line holds none or the text is empty.
bool FindKeyword(const char* line, const char*& start, size_t& length) {
  const char* open = std::strchr(line, '~');
  if (!open) return false;
  start = open + 1;
  const char* close = std::strchr(start, '~');
  length = close ? static_cast<size_t>(close - start) : std::strlen(start);
  if (length > kMaxKeywordLength) length = kMaxKeywordLength;
  return length > 0;
}

}  // namespace

ReadResult ReadKeywords(KeywordTable& index, const char* fileName) {
  ReadResult result;
  // The message goes with the failure that ends the reading.
  auto fail = [&result](const char* text) {
    result.Add("%s", text);
    result.ok = false;
    return result;
  };
  if (!index.Reserve()) return fail("Geheugenprobleeem!");
  char message[ReadResult::kMessageSize];
  notetext::NoteFile file;
  if (!file.Open(fileName)) {
    std::snprintf(message, sizeof message, "Bestand %s is niet te openen!", FileNamePart(fileName));
    return fail(message);
  }
  char line[kNoteLineSize];
  long lineNumber = 0;  // wider than a line field: lines past its range carry no keyword
  while (ReadLine(line, sizeof line, file)) {
    const char* keyword;
    size_t length;
    if (FindKeyword(line, keyword, length) && lineNumber <= INT16_MAX) {
      if (index.keywordCount >= KeywordTable::kMaxKeywords) {
        std::snprintf(message, sizeof message, "Er zijn niet meer dan %d zoekwoorden toegestaan!",
                      KeywordTable::kMaxKeywords);
        return fail(message);
      }
      KeywordEntry& entry = index.table[index.keywordCount];
      if (!entry.keyword.Assign(keyword, length) || !entry.fileName.Assign(fileName)) {
        entry.keyword.Reset();
        entry.fileName.Reset();
        return fail("Geheugenprobleeem!");
      }
      entry.line = static_cast<int16_t>(lineNumber);
      ++index.keywordCount;
    }
    ++lineNumber;
  }
  // A read error is not the end of the note: what follows it was never searched.
  if (file.Failed()) {
    std::snprintf(message, sizeof message, "Bestand %s is niet te openen!", FileNamePart(fileName));
    return fail(message);
  }
  return result;
}
