// A note read for its keywords: every entry names the note and a line that exists.
#include <cstring>

#include "fuzz_support.h"
#include "index/keywords.h"

using namespace dos::literals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshDir();
  fuzz::WriteFile("NOTITIE.VBK", data, size);
  // Made once: the table is large; it is emptied after each input.
  static KeywordTable& index = *new KeywordTable;
  ReadResult result = ReadKeywords(index, "NOTITIE.VBK"_disk);
  if (!result.ok && result.count != 1) __builtin_trap();
  if (index.keywordCount < 0 || index.keywordCount > KeywordTable::kMaxKeywords) __builtin_trap();
  for (int i = 0; i < index.keywordCount; ++i) {
    const KeywordEntry& e = index.table[i];
    if (std::strcmp(e.fileName.c_str(), "NOTITIE.VBK") != 0) __builtin_trap();
    if (e.line < 0 || static_cast<size_t>(e.line) > size) __builtin_trap();
    if (e.keyword.size() > kMaxKeywordLength) __builtin_trap();
  }
  index.Clear();
  return 0;
}
