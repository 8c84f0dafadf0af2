// A search text and a note, both any bytes: the first byte gives the search text's length.
// Every span handed over lies in its line, in order and apart, and really holds a term (the span
// alone, searched again, matches); a note is found only when its hits hold every term.
#include <algorithm>

#include "fuzz_support.h"
#include "platform/note_text.h"
#include "search/search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::FreshDir();
  const size_t queryLength = std::min<size_t>(data[0], size - 1);
  const std::string_view typed(reinterpret_cast<const char*>(data + 1), queryLength);
  const std::string_view note(reinterpret_cast<const char*>(data + 1 + queryLength),
                              size - 1 - queryLength);
  fuzz::WriteFile("NOTITIE.VBK", note.data(), note.size());

  const notetext::Encoding typedIn = notetext::Detect(typed);
  search::Matcher matcher(search::Query::Parse(typed, typedIn));
  search::Matcher again(matcher.query());
  if (matcher.query().terms().size() > search::Query::kMaxTerms) __builtin_trap();
  for (const search::Term& t : matcher.query().terms())
    if (t.units.empty()) __builtin_trap();

  uint64_t seen = 0;
  int lastLine = -1;
  search::NoteResult r = search::SearchNote(
      matcher, dos::DiskPath::Spelled("NOTITIE.VBK"), "n", [&](const search::Hit& h) {
        if (h.viewerLine <= lastLine || h.fileLine < 1) __builtin_trap();
        lastLine = h.viewerLine;
        if (h.spans->empty()) __builtin_trap();
        uint32_t after = 0;
        for (const search::Span& s : *h.spans) {
          if (s.begin < after || s.end <= s.begin || s.end > h.text.size()) __builtin_trap();
          after = s.end;
          // The span by itself, with the code points of its own ambiguous bytes.
          const std::string_view piece = h.text.substr(s.begin, s.end - s.begin);
          const size_t before = notetext::CountAmbiguous(h.text.substr(0, s.begin));
          const std::u32string_view codes = h.codes.substr(std::min(before, h.codes.size()));
          const search::LineMatches& m = again.Find(piece, h.encoding, codes);
          if (m.terms == 0) __builtin_trap();
          seen |= m.terms;
        }
      });
  if (r == search::NoteResult::kFound && seen != matcher.query().AllTerms()) __builtin_trap();
  if (r == search::NoteResult::kFound && matcher.query().Empty()) __builtin_trap();
  return 0;
}
