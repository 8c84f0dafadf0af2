// The keyword index of the subdirectory being shown.
#pragma once
#include <array>
#include <cstdint>

#include "platform/heap.h"

struct KeywordEntry {
  HeapString keyword;   // the text between the tildes, unchanged
  HeapString fileName;  // the note's name without directory
  int16_t line = 0;     // 0-based line number, as the viewer counts lines
};

struct KeywordTable {
  static constexpr int kMaxKeywords = 3000;
  std::array<KeywordEntry, kMaxKeywords> table;
  int16_t keywordCount = 0;
  int16_t fileCount = 0;
  // One display line " %-12s ; %s " per entry, in the same order.
  std::array<HeapString, kMaxKeywords> listLines;
  char indexStampText[21] = {};

  // Releases every entry and display line; counts become 0.
  void Clear() {
    for (int i = 0; i < keywordCount; ++i) {
      table[i].keyword.Reset();
      table[i].fileName.Reset();
      table[i].line = 0;
    }
    for (auto& l : listLines) l.Reset();
    keywordCount = 0;
    fileCount = 0;
  }
};
