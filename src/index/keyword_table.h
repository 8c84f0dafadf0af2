// The keyword index of the subdirectory being shown.
#pragma once
#include <cstdint>

#include "platform/heap.h"

struct KeywordEntry {
  HeapString keyword;   // the text between the tildes, unchanged
  HeapString fileName;  // the note's name without directory, as the index records it
  // The name as it is on disk, which opens this note and no other (fileName may be capitalised).
  HeapString diskName;
  int16_t line = 0;  // 0-based line number, as the viewer counts lines
};

struct KeywordTable {
  static constexpr int kMaxKeywords = 3000;
  // kMaxKeywords entries, and one display line " %-12s ; %s " per entry in the same order. Both
  // are allocated when a subdirectory is first entered (Reserve) and stay for the rest of the
  // run: the program starts, and shows its main menu, without them.
  HeapArray<KeywordEntry> table;
  int16_t keywordCount = 0;
  // A folder may hold more notes than a 16-bit count.
  int32_t fileCount = 0;
  HeapArray<HeapString> listLines;
  char indexStampText[21] = {};

  // Makes room for kMaxKeywords entries and lines, once; false when memory ran out.
  bool Reserve() {
    if (!table.Empty()) return true;
    if (table.Allocate(kMaxKeywords) && listLines.Allocate(kMaxKeywords)) return true;
    table.Reset();
    return false;
  }

  // Releases every entry and display line; counts become 0.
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
  }
};
