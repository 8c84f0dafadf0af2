// The reading of a note's bytes: the rule, decoding for the screen and for the printer, and
// encoding back. Any input decodes to one CP437 byte per character with one kept code point per
// ambiguous byte; what the rule calls UTF-8 encodes back to exactly its bytes, or, where it writes
// letters decomposed, to bytes that decode to the same text.
#include "fuzz_support.h"
#include "platform/note_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (notetext::Reader reader : {notetext::Reader::kScreen, notetext::Reader::kPrinter}) {
    notetext::Kept kept;
    std::string text = notetext::Decode(bytes, kept, reader);
    if (text.size() > size) __builtin_trap();
    if (notetext::CountAmbiguous(text) != kept.codes.size()) __builtin_trap();
    if (kept.offsets.size() != kept.codes.size()) __builtin_trap();
    for (size_t i = 0; i < kept.offsets.size(); ++i)
      if (kept.offsets[i] >= text.size() || (i > 0 && kept.offsets[i] <= kept.offsets[i - 1]))
        __builtin_trap();
    if (reader == notetext::Reader::kPrinter ||
        notetext::Detect(bytes) != notetext::Encoding::kUtf8)
      continue;
    std::string back = kept.byteOrderMark ? "\xEF\xBB\xBF" : "";
    std::u32string_view codes = kept.codes;
    notetext::Encode(text, codes, back, kept.decomposed);
    if (!codes.empty()) __builtin_trap();
    if (!kept.decomposed) {
      if (back != bytes) __builtin_trap();
      continue;
    }
    notetext::Kept again;
    if (notetext::Decode(back, again, reader) != text || again.codes != kept.codes) __builtin_trap();
  }
  return 0;
}
