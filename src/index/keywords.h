#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "index/keyword_table.h"
#include "platform/disk_path.h"
#include "platform/read_result.h"

// Lines of a note are read as the viewer reads them (up to 159 characters per display line), so
// that a keyword's line number opens the viewer at that keyword.
constexpr int kNoteLineSize = 160;
// A keyword longer than this is cut when it is read, so that its display line fits 80 columns for
// a DOS name and its record reads back whole.
constexpr size_t kMaxKeywordLength = 62;

// Appends the keywords of one note (a path, in its folder) to the table; ok when the whole file
// was read.
ReadResult ReadKeywords(KeywordTable& table, const dos::DiskPath& fileName);

// What one note holds for the index, read without the table or the program's allocator: its
// keywords in order of their lines, and how the reading ended.
struct NoteKeywords {
  enum class Ending : uint8_t { kRead, kNotOpened, kReadFailed, kOutOfMemory };
  // The keywords one after the other in one text, each found by where it stands.
  struct Found {
    uint32_t start = 0, length = 0;  // in text; the keyword cut to kMaxKeywordLength
    int16_t line = 0;
  };
  Ending ending = Ending::kRead;
  int64_t modifiedNs = 0;  // the note's modification time as it was opened
  std::string text;
  std::vector<Found> found;
  std::string_view Keyword(const Found& f) const {
    return std::string_view(text).substr(f.start, f.length);
  }
};

// Reads the keywords of one note (a path, in its folder). Touches nothing shared, so that
// several notes can be read at once.
void ScanNote(const dos::DiskPath& fileName, NoteKeywords& note);
// Appends what ScanNote found to the table as ReadKeywords does: the same entries, the same
// messages in the same order, the same allocations.
ReadResult StoreKeywords(KeywordTable& table, const dos::DiskPath& fileName,
                         const NoteKeywords& note);

// Reads the notes of a folder ahead of the index, a few at a time in threads of its
// own (none for a handful of notes) and in the caller's while it waits, while the caller stores
// them in their order with Take.
class KeywordScanner {
 public:
  static constexpr size_t kNotesPerThread = 16;
  static constexpr size_t kMaxThreads = 5;
  // One name per note in the order they are taken; nullptr for a note that is not read.
  explicit KeywordScanner(std::vector<const dos::DiskPath*> names);
  KeywordScanner(const KeywordScanner&) = delete;
  KeywordScanner& operator=(const KeywordScanner&) = delete;
  // Stops the threads (the notes not taken yet are left unread) and waits for them.
  ~KeywordScanner();
  // Note i as read, once it has been; notes are taken in their order.
  const NoteKeywords& Take(size_t i);

 private:
  void Work();
  // Reads the next note no thread has taken; false when there is none.
  bool ReadNext();
  std::vector<const dos::DiskPath*> names_;
  std::vector<NoteKeywords> notes_;
  std::unique_ptr<std::atomic<uint8_t>[]> ready_;  // note i is in notes_[i]
  std::atomic<size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};
