// Keyword extraction: the first word or phrase between tildes on each line of a note.
#include "index/keywords.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos_files.h"
#include "platform/names.h"
#include "platform/note_text.h"
#include "platform/text_lines.h"
#include "ui/kit.h"

namespace {

// The keyword of a line: the text behind its first tilde up to the next tilde (or the end of the
// line), cut to kMaxKeywordLength. False when the line holds none or the text is empty. The line
// ends at a NUL byte, as it does for the readers that hold it as a C string.
bool FindKeyword(std::string_view line, const char*& start, size_t& length) {
  const char* text = line.data();
  const char* open = static_cast<const char*>(std::memchr(text, '~', line.size()));
  if (!open || std::memchr(text, 0, static_cast<size_t>(open - text))) return false;
  start = open + 1;
  const size_t rest = line.size() - static_cast<size_t>(start - text);
  const char* close = static_cast<const char*>(std::memchr(start, '~', rest));
  length = close ? static_cast<size_t>(close - start) : rest;
  if (const void* nul = std::memchr(start, 0, length))
    length = static_cast<size_t>(static_cast<const char*>(nul) - start);
  if (length > kMaxKeywordLength) length = kMaxKeywordLength;
  return length > 0;
}

}  // namespace

void ScanKeywords(const dos::DiskPath& fileName, NoteKeywords& note) {
  note.found.clear();
  note.text.clear();
  note.ending = NoteKeywords::Ending::kRead;
  note.modifiedNs = 0;
  notetext::NoteFile file;
  // Held whole: one read, and the lines taken from memory.
  if (!file.OpenHeld(fileName)) {
    note.ending = NoteKeywords::Ending::kNotOpened;
    return;
  }
  note.modifiedNs = file.OpenedModifiedNs();
  long lineNumber = 0;  // wider than a line field: lines past its range carry no keyword
  auto take = [&](std::string_view line) {
    const char* keyword;
    size_t length;
    if (lineNumber <= INT16_MAX && FindKeyword(line, keyword, length)) {
      note.found.push_back({static_cast<uint32_t>(note.text.size()), static_cast<uint32_t>(length),
                            static_cast<int16_t>(lineNumber)});
      note.text.append(keyword, length);
    }
    ++lineNumber;
  };
  if (file.IsHeld()) {
    // Most lines hold no tilde: the next one in the text is looked up once, and a line that lies
    // in the text before it is passed over. A line the reader copied is searched itself.
    const std::string_view text = file.HeldBytes();
    const char* end = text.data() + text.size();
    const char* tilde = static_cast<const char*>(std::memchr(text.data(), '~', text.size()));
    // A note in its own form has its lines whole, as the viewer shows them: the line numbers
    // are the viewer's.
    TextLines lines(text, file.DosForm() ? kNoteLineSize : notetext::kLongLineMax + 1,
                    file.CrOnlyBeforeLf());
    std::string_view line;
    while (lines.Next(line)) {
      const char* after = line.data() + line.size();
      const bool inText = std::less_equal<const char*>()(text.data(), line.data()) &&
                          std::less_equal<const char*>()(after, end);
      if (inText && (!tilde || tilde >= after)) {
        ++lineNumber;
        continue;
      }
      take(line);
      if (inText && tilde && tilde < after)
        tilde = static_cast<const char*>(std::memchr(after, '~', static_cast<size_t>(end - after)));
    }
    return;
  }
  char line[kNoteLineSize];
  while (ReadLine(line, sizeof line, file)) take(line);
  // A read error is not the end of the note: what follows it was never searched.
  if (file.Failed()) note.ending = NoteKeywords::Ending::kReadFailed;
}

ReadResult StoreKeywords(KeywordTable& index, const dos::DiskPath& fileName,
                         const NoteKeywords& note) {
  ReadResult result;
  // The message goes with the failure that ends the reading.
  auto fail = [&result](const char* text) {
    result.Add("%s", text);
    result.ok = false;
    return result;
  };
  if (!index.Reserve()) return fail("Geheugenprobleeem!");
  // A long name is cut, never the end of the message (the box holds 64 characters).
  char message[ReadResult::kMessageSize];
  if (note.ending == NoteKeywords::Ending::kNotOpened) {
    std::snprintf(message, sizeof message, "Bestand %.37s is niet te openen!",
                  dos::Shown(fileName.Name()).c_str());
    return fail(message);
  }
  for (const NoteKeywords::Found& found : note.found) {
    if (index.keywordCount >= KeywordTable::kMaxKeywords) {
      std::snprintf(message, sizeof message, "Er zijn niet meer dan %d zoekwoorden toegestaan!",
                    KeywordTable::kMaxKeywords);
      return fail(message);
    }
    if (!index.MakeRoom(static_cast<size_t>(index.keywordCount) + 1))
      return fail("Geheugenprobleeem!");
    KeywordEntry& entry = index.table[index.keywordCount];
    const std::string_view keyword = note.Keyword(found);
    if (!entry.keyword.Assign(keyword.data(), keyword.size()) ||
        !entry.fileName.Assign(fileName.c_str())) {
      entry.keyword.Reset();
      entry.fileName.Reset();
      return fail("Geheugenprobleeem!");
    }
    entry.line = found.line;
    ++index.keywordCount;
  }
  // Scanning ran out of memory, of the C++ kind: what the note holds past it is not known.
  if (note.ending == NoteKeywords::Ending::kOutOfMemory) return fail("Geheugenprobleeem!");
  if (note.ending == NoteKeywords::Ending::kReadFailed) {
    std::snprintf(message, sizeof message, "Bestand %.37s is niet te openen!",
                  dos::Shown(fileName.Name()).c_str());
    return fail(message);
  }
  return result;
}

ReadResult ReadKeywords(KeywordTable& index, const dos::DiskPath& fileName) {
  NoteKeywords note;
  ScanNote(fileName, note);
  return StoreKeywords(index, fileName, note);
}

// ---- notes read side by side ----------------------------------------------------------------

void ScanNote(const dos::DiskPath& fileName, NoteKeywords& note) {
  try {
    ScanKeywords(fileName, note);
  } catch (const std::bad_alloc&) {
    note.ending = NoteKeywords::Ending::kOutOfMemory;
  }
}

KeywordScanner::KeywordScanner(std::vector<const dos::DiskPath*> names)
    : names_(std::move(names)),
      notes_(names_.size()),
      ready_(std::make_unique<std::atomic<uint8_t>[]>(names_.size())) {
  size_t toRead = 0;
  for (const dos::DiskPath* name : names_) toRead += name != nullptr;
  // A thread costs about as much to start as a few notes cost to read.
  unsigned cores = std::thread::hardware_concurrency();
  int threads = toRead < kNotesPerThread
                    ? 0
                    : static_cast<int>(std::min<size_t>(kMaxThreads, toRead / kNotesPerThread));
  if (cores > 0 && static_cast<unsigned>(threads) >= cores) threads = static_cast<int>(cores) - 1;
  for (int t = 0; t < threads; ++t) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
      break;  // fewer threads, or none: Take reads what no thread has taken
    }
  }
}

KeywordScanner::~KeywordScanner() {
  stop_ = true;
  for (std::thread& t : threads_) t.join();
}

void KeywordScanner::Work() {
  while (!stop_.load(std::memory_order_relaxed) && ReadNext()) {
  }
}

bool KeywordScanner::ReadNext() {
  size_t i = next_.fetch_add(1, std::memory_order_relaxed);
  if (i >= names_.size()) return false;
  if (names_[i]) ScanNote(*names_[i], notes_[i]);
  ready_[i].store(1, std::memory_order_release);
  return true;
}

const NoteKeywords& KeywordScanner::Take(size_t i) {
  // Waiting is reading: while note i is not in, this thread reads the next one nobody has
  // taken, and yields only once every note is being read.
  while (!ready_[i].load(std::memory_order_acquire))
    if (!ReadNext()) std::this_thread::yield();
  return notes_[i];
}
