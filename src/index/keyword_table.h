// The keyword index of the subdirectory being shown.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/disk_path.h"
#include "platform/heap.h"

struct KeywordEntry {
  HeapString keyword;   // the text between the tildes, unchanged
  HeapString fileName;  // the note's name without directory, as the index records it
  // The name as it is on disk, which opens this note and no other (fileName may be capitalised).
  HeapString diskName;
  int16_t line = 0;  // 0-based line number, as the viewer counts lines
};

struct KeywordTable {
  // The DOS program's table held what its memory allowed; here the limit lies far beyond any
  // personal collection, and the table grows towards it only as a folder needs.
  static constexpr int kMaxKeywords = 100000;
  // The room made on the first entry into a subdirectory: a folder of the classic size never
  // needs more.
  static constexpr int kFirstRoom = 3000;
  // The entries, and one display line " %-12s ; %s " per entry in the same order. Both are
  // allocated when a subdirectory is first entered (Reserve), grown by MakeRoom, and stay for the
  // rest of the run: the program starts, and shows its main menu, without them.
  HeapArray<KeywordEntry> table;
  int32_t keywordCount = 0;
  // A folder may hold more notes than a 16-bit count.
  int32_t fileCount = 0;
  HeapArray<HeapString> listLines;
  char indexStampText[21] = {};
  // The folder whose notes it holds, open from the entry into it to the leaving (none: the
  // working directory): every name in the table is looked up there.
  dos::Folder folder;

  // What VINDBAK.DAT holds besides its records (in lines every reader passes over), as last
  // built or loaded: the notes it left out because they could not be read, whether keywords were
  // left out because the table was full, and the newest modification time of a note it was made
  // from where that lies after the index's own (a note dated in the future).
  std::vector<std::string> unreadable;
  bool full = false;
  int64_t newestNoteNs = 0;
  // The index file as it was when the table was filled from it or wrote it: a file changed since
  // (by another run of the program) is loaded again.
  int64_t indexModifiedNs = 0, indexChangedNs = 0;
  // The table holds what the notes of its folder held at those times: written to
  // VINDBAK.DAT, or (indexWritten false) in a folder that takes no index file.
  bool held = false, indexWritten = false;
  // The unreadable notes already told of since the subdirectory was entered: each is told once
  // per entry, not at every update.
  std::vector<std::string> told;

  // Makes the first room for entries and lines, once; false when memory ran out.
  bool Reserve() {
    if (!table.Empty()) return true;
    if (table.Allocate(kFirstRoom) && listLines.Allocate(kFirstRoom)) return true;
    table.Reset();
    return false;
  }
  // Room for at least count entries and lines (count at most kMaxKeywords): doubled as needed.
  // false when memory ran out; the entries held stay as they are.
  bool MakeRoom(size_t count) {
    if (!Reserve()) return false;
    if (count <= table.size() && count <= listLines.size()) return true;
    size_t room = table.size();
    while (room < count) room *= 2;
    if (room > static_cast<size_t>(kMaxKeywords)) room = kMaxKeywords;
    if (room < count) return false;
    if (room > table.size() && !table.Grow(room)) return false;
    return room <= listLines.size() || listLines.Grow(room);
  }

  // Releases every entry and display line; counts become 0 and nothing is held.
  void Clear() {
    for (int i = 0; i < keywordCount; ++i) {
      table[i].keyword.Reset();
      table[i].fileName.Reset();
      table[i].diskName.Reset();
      table[i].line = 0;
    }
    for (size_t i = 0; i < listLines.size(); ++i) listLines[i].Reset();
    keywordCount = 0;
    fileCount = 0;
    unreadable.clear();
    full = false;
    newestNoteNs = 0;
    held = indexWritten = false;
  }
  // Leaving the subdirectory: the table emptied, and what was told forgotten.
  void Leave() {
    Clear();
    told.clear();
    folder = dos::Folder();
  }
  // The note an entry names, in the table's folder.
  dos::DiskPath NotePath(const KeywordEntry& e) const {
    return folder / dos::DiskPath::FromDisk(std::string(e.diskName.c_str(), e.diskName.size()));
  }
};
