// VINDBAK.DAT as found beside two notes and newer than both, so that the program trusts it and
// loads it: every record it accepts must be one the program could have written, and a damaged
// index must be rebuilt from the notes.
#include <cstring>

#include "fuzz_support.h"
#include "index/index_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshDir();
  fuzz::WriteFile("EEN.VBK", "Over ~Wendlex~ en meer\r\nTweede regel ~Budget~\r\n");
  fuzz::WriteFile("TWEE.VBK", "~Rooster~\r\n");
  fuzz::Age("EEN.VBK", -100);
  fuzz::Age("TWEE.VBK", -100);
  fuzz::WriteFile("VINDBAK.DAT", data, size);
  // Made once: the table is large, and every update starts by emptying it.
  static KeywordTable& index = *new KeywordTable;
  if (UpdateIndex(index).ok) {
    if (index.keywordCount < 0 || index.keywordCount > KeywordTable::kMaxKeywords) __builtin_trap();
    for (int i = 0; i < index.keywordCount; ++i) {
      const KeywordEntry& e = index.table[i];
      if (e.keyword.Empty() || e.fileName.Empty() || index.listLines[i].Empty()) __builtin_trap();
      if (std::strchr(e.keyword.c_str(), '~')) __builtin_trap();
    }
  }
  index.Leave();
  return 0;
}
