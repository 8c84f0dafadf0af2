/*
 * Finds the notes of a folder that hold all terms of a parsed query and reports their matching
 * lines. Typed text and note lines go through the same folding, into units of a base character and
 * its marks; a line's units also remember their bytes, so that a match among units comes out as
 * byte spans. Query::Parse builds the terms, Matcher::Find looks for them in one line, and
 * SearchNote runs it over a note and passes the hits on only once every term has turned up.
 * SearchNotes repeats that over a list, which SearchFolder gets sorted from FolderNotes. A Matcher
 * reuses its buffers, so what Find returns holds only until its next call.
 */
#include "search/search.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/text_lines.h"

namespace search {
namespace {

// The folded form of one character: count characters of kFoldPool from index at. FoldOf uses a
// binary search, so the entries must stand in rising order of from.
struct FoldEntry {
  char32_t from;
  uint16_t at;
  uint8_t count;
};
// Both ends are included. The ranges must rise and not overlap, because IsMark tests a single
// candidate.
struct MarkRange {
  char32_t first, last;
};
#include "search/fold_table.inc"

// The viewer's lines: of a note in DOS form at most 159 characters, in its own form whole.
constexpr int kDosLineSize = 160;
// One more than the longest line, since TextLines hands out at most size - 1 characters.
constexpr int kOwnLineSize = notetext::kLongLineMax + 1;
constexpr int kTabWidth = 2;

bool IsMark(char32_t cp) {
  if (cp < 0x300) return false;
  const MarkRange* end = kMarkRanges + std::size(kMarkRanges);
  // This is the first range that starts after cp, so only the one before it can hold cp.
  const MarkRange* r = std::upper_bound(kMarkRanges, end, cp,
                                        [](char32_t c, const MarkRange& m) { return c < m.first; });
  return r != kMarkRanges && cp <= (r - 1)->last;
}

// The folded form of cp: a view of the pool, or of the one character in own.
std::u32string_view FoldOf(char32_t cp, char32_t& own) {
  if (cp < 0x80) {
    own = (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return {&own, 1};
  }
  const FoldEntry* end = kFoldEntries + std::size(kFoldEntries);
  const FoldEntry* e = std::lower_bound(kFoldEntries, end, cp,
                                        [](const FoldEntry& f, char32_t c) { return f.from < c; });
  if (e != end && e->from == cp) return {kFoldPool + e->at, e->count};
  // A character without an entry folds to itself. The view then points into the caller's own,
  // which must live as long as the view is used.
  own = cp;
  return {&own, 1};
}

// Up to three marks, each in 21 bits, kept in rising order so that the set compares as a number.
uint64_t AddMark(uint64_t marks, char32_t mark) {
  std::array<uint32_t, 4> m{};
  size_t n = 0;
  for (; n < 3 && (marks >> (21 * n)) & 0x1FFFFF; ++n)
    m[n] = static_cast<uint32_t>((marks >> (21 * n)) & 0x1FFFFF);
  // A fourth mark is dropped: three times 21 bits already fill 63 of the 64.
  if (n == 3) return marks;
  m[n++] = mark;
  // Sorting makes the order of typing irrelevant: U+0323 then U+0301, or the reverse, both pack to
  // 0x301 | 0x323 << 21.
  std::sort(m.begin(), m.begin() + static_cast<long>(n));
  uint64_t packed = 0;
  for (size_t i = 0; i < n; ++i) packed |= static_cast<uint64_t>(m[i]) << (21 * i);
  return packed;
}

constexpr bool IsBlank(char32_t cp) {
  return cp == ' ' || cp == '\t';
}

// Appends the folded units of one character that stood at bytes [begin, end) of its text.
template <typename Out>
void FoldChar(char32_t cp, uint32_t begin, uint32_t end, Out& out) {
  if (cp == '~') return;  // the marks of a keyword are not part of the text
  // Letter and accent are folded separately but keep the same bytes, so a match on either one
  // covers the whole character.
  if (notetext::IsLetterWithAccent(cp)) {
    FoldChar(notetext::LetterOf(cp), begin, end, out);
    FoldChar(notetext::AccentOf(cp), begin, end, out);
    return;
  }
  char32_t own;
  for (char32_t c : FoldOf(cp, own)) {
    if (IsBlank(c)) {
      // A run of blanks is one blank.
      if (!out.empty() && out.back().unit.base == ' ') {
        // The single blank unit grows over the run, so a span that ends in it covers all the
        // blanks.
        out.back().end = end;
        continue;
      }
      out.push_back({Unit{' ', 0}, begin, end});
    } else if (IsMark(c) && !out.empty() && out.back().unit.base != ' ') {
      // A mark joins the letter before it and adds its bytes to that letter's span. At the start
      // of the text or after a blank there is no letter to carry it, and it becomes a unit of its
      // own below.
      out.back().unit.marks = AddMark(out.back().unit.marks, c);
      out.back().end = end;
    } else {
      out.push_back({Unit{c, 0}, begin, end});
    }
  }
}

// The character byte i of a CP437 text stands for: its glyph, but a tab is a tab; in a UTF-8
// note's text an ambiguous byte stands for the next kept code point.
char32_t CharOf(uint8_t b, notetext::Encoding encoding, std::u32string_view codes, size_t& next) {
  // This comes before the test for ambiguous bytes, so that a tab never uses up a kept code and
  // shifts the ones after it. Matcher::Fold makes the same exception.
  if (b == '\t') return '\t';
  if (encoding == notetext::Encoding::kUtf8 && notetext::IsAmbiguous(b) && next < codes.size())
    return codes[next++];
  return cp437::ToUnicode(b);
}

// What each CP437 byte folds to, worked out once: the common case of a line.
struct ByteFolds {
  struct Entry {
    uint8_t count = 0;  // 0: a tilde, 1 or 2 units (ß, æ)
    bool blank = false;
    Unit units[2];
  };
  std::array<Entry, 256> byte;
  ByteFolds() {
    struct Folded {
      Unit unit;
      uint32_t begin, end;
    };
    for (int b = 0; b < 256; ++b) {
      std::vector<Folded> units;
      size_t next = 0;
      FoldChar(CharOf(static_cast<uint8_t>(b), notetext::Encoding::kCp437, {}, next), 0, 1, units);
      Entry& e = byte[static_cast<size_t>(b)];
      e.count = static_cast<uint8_t>(std::min<size_t>(units.size(), 2));
      for (size_t i = 0; i < e.count; ++i) e.units[i] = units[i].unit;
      // Blanks are flagged because their folding depends on the unit before them, which a table
      // built byte by byte cannot know.
      e.blank = e.count == 1 && e.units[0].base == ' ';
    }
  }
};
const ByteFolds& Bytes() {
  static const ByteFolds folds;
  return folds;
}

// The arguments are not interchangeable. A typed letter without marks finds the letter with any
// marks; one typed with marks needs exactly the same set, so "e" finds "é" but "é" does not find
// "e".
bool Equal(const Unit& text, const Unit& typed) {
  return text.base == typed.base && (typed.marks == 0 || typed.marks == text.marks);
}

}  // namespace

Query Query::Parse(std::string_view text, notetext::Encoding encoding) {
  Query q;
  std::string cp437;
  notetext::Kept kept;
  if (encoding == notetext::Encoding::kUtf8) {
    cp437 = notetext::Decode(text, kept);
    text = cp437;
  }
  struct Folded {
    Unit unit;
    uint32_t begin, end;
  };
  std::vector<Folded> units;
  bool inQuotes = false;
  auto finish = [&](bool phrase) {
    // A term of blanks alone would match every gap between words.
    bool letters =
        std::any_of(units.begin(), units.end(), [](const Folded& f) { return f.unit.base != ' '; });
    // Terms beyond kMaxTerms are dropped without notice. Find gives each term one bit of a 64-bit
    // word, so that limit must not exceed 64.
    if (letters && q.terms_.size() < kMaxTerms) {
      Term t;
      t.phrase = phrase;
      for (const Folded& f : units) t.units.push_back(f.unit);
      q.terms_.push_back(std::move(t));
    }
    units.clear();
  };
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = CharOf(static_cast<uint8_t>(text[i]), encoding, kept.codes, next);
    if (cp == '"') {
      // A quote ends the term before it even without a blank: ab"c d" gives the word ab and the
      // phrase "c d".
      finish(inQuotes);
      inQuotes = !inQuotes;
    } else if (IsBlank(cp) && !inQuotes) {
      finish(false);
    } else {
      FoldChar(cp, static_cast<uint32_t>(i), static_cast<uint32_t>(i + 1), units);
    }
  }
  // The last term has no delimiter after it; a quote left open still makes a phrase.
  finish(inQuotes);
  return q;
}

void Matcher::Fold(std::string_view line, notetext::Encoding encoding, std::u32string_view codes) {
  text_.clear();
  const ByteFolds& folds = Bytes();
  const bool utf8 = encoding == notetext::Encoding::kUtf8;
  size_t next = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(line[i]);
    const uint32_t at = static_cast<uint32_t>(i);
    // Only these bytes need the slow way, as their character depends on the next kept code and not
    // on the byte alone.
    if (utf8 && notetext::IsAmbiguous(b) && b != '\t') {
      FoldChar(CharOf(b, encoding, codes, next), at, at + 1, text_);
      continue;
    }
    const ByteFolds::Entry& e = folds.byte[b];
    if (e.blank) {
      if (!text_.empty() && text_.back().unit.base == ' ')
        text_.back().end = at + 1;
      else
        text_.push_back({e.units[0], at, at + 1});
      continue;
    }
    // Two units from one byte share its span, so finding one "s" of "ß" marks the whole character.
    for (uint8_t k = 0; k < e.count; ++k) text_.push_back({e.units[k], at, at + 1});
  }
}

const LineMatches& Matcher::Find(std::string_view line, notetext::Encoding encoding,
                                 std::u32string_view codes) {
  found_.terms = 0;
  found_.spans.clear();
  Fold(line, encoding, codes);
  const auto& terms = query_.terms();
  const size_t n = text_.size();
  for (size_t t = 0; t < terms.size(); ++t) {
    const std::vector<Unit>& u = terms[t].units;
    const size_t len = u.size();
    // A term longer than the line cannot occur in it.
    if (len == 0 || len > n) continue;
    for (size_t i = 0; i + len <= n;) {
      if (!Equal(text_[i].unit, u[0])) {
        ++i;
        continue;
      }
      size_t k = 1;
      while (k < len && Equal(text_[i + k].unit, u[k])) ++k;
      if (k < len) {
        ++i;
        continue;
      }
      found_.terms |= 1ull << t;
      found_.spans.push_back(Span{text_[i].begin, text_[i + len - 1].end});
      // Occurrences of one term do not overlap: "aa" is found in "aaaa" at 0 and 2.
      i += len;
    }
  }
  // One span where occurrences of several terms overlap or meet inside a character.
  std::sort(found_.spans.begin(), found_.spans.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  // The merge works in place, as out never passes the span being read. [0,3) [2,5) [5,6) become
  // [0,5) [5,6): spans that merely touch stay apart.
  size_t out = 0;
  for (const Span& s : found_.spans) {
    if (out > 0 && s.begin < found_.spans[out - 1].end)
      found_.spans[out - 1].end = std::max(found_.spans[out - 1].end, s.end);
    else
      found_.spans[out++] = s;
  }
  found_.spans.resize(out);
  return found_;
}

int ShownColumn(std::string_view line, size_t offset) {
  int column = 0;
  // A tab leads to the next multiple of kTabWidth: in "a\tb" the a ends at column 1 and the tab at
  // (1 / 2 + 1) * 2 = 2, where b is shown.
  for (size_t i = 0; i < offset && i < line.size(); ++i)
    column = line[i] == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
  return column;
}

NoteResult SearchNote(Matcher& matcher, const dos::DiskPath& path, std::string_view name,
                      const HitSink& sink) {
  notetext::NoteFile file;
  if (!file.OpenHeld(path, "rt")) return NoteResult::kUnreadable;
  if (!file.IsHeld()) return NoteResult::kUnreadable;
  const std::string_view bytes = file.HeldBytes();
  const notetext::Encoding encoding = file.encoding();
  const notetext::Kept& kept = file.kept();
  const uint64_t all = matcher.query().AllTerms();
  // Without this, a query with no terms would pass the test after the loop and every readable note
  // would count as found.
  if (all == 0) return NoteResult::kNotFound;

  // The hits are kept until the note is known to hold every term.
  struct Held {
    int viewerLine;
    long fileLine;
    // Positions and not views, because texts, heldCodes and spans may move in memory as they grow.
    size_t textAt, textLength, spansAt, spanCount, codesAt, codeCount;
    bool piece;
  };
  std::vector<Held> held;
  std::string texts;
  std::u32string heldCodes;
  std::vector<Span> spans;
  uint64_t seen = 0;
  TextLines lines(bytes, file.DosForm() ? kDosLineSize : kOwnLineSize);
  std::string_view line;
  int viewerLine = 0;
  bool afterCut = false;  // the line before was cut at the size
  long cutLine = 0;       // and stood in this line of the file
  for (; lines.Next(line); ++viewerLine) {
    // A line exactly as long as the size is cut too, and is whole all the same.
    const bool piece = (afterCut && lines.FileLine() == cutLine) || lines.Cut();
    afterCut = lines.Cut();
    cutLine = lines.FileLine();
    std::u32string_view codes;
    if (encoding == notetext::Encoding::kUtf8) {
      // The codes are found by position and not by a running count, since TextLines passes over
      // lines whose codes would otherwise be left in the queue.
      const size_t first = static_cast<size_t>(
          std::lower_bound(kept.offsets.begin(), kept.offsets.end(), lines.LineStart()) -
          kept.offsets.begin());
      codes = std::u32string_view(kept.codes).substr(first);
    }
    const LineMatches& m = matcher.Find(line, encoding, codes);
    if (m.terms == 0) continue;
    seen |= m.terms;
    const size_t codeCount = encoding == notetext::Encoding::kUtf8
                                 ? std::min(notetext::CountAmbiguous(line), codes.size())
                                 : 0;
    // The sizes are taken before the appends below, so they are the places where this line's data
    // will begin.
    held.push_back(Held{viewerLine, lines.FileLine(), texts.size(), line.size(), spans.size(),
                        m.spans.size(), heldCodes.size(), codeCount, piece});
    texts.append(line);
    heldCodes.append(codes.substr(0, codeCount));
    spans.insert(spans.end(), m.spans.begin(), m.spans.end());
  }
  // The terms may be spread over different lines; the note as a whole must hold them all.
  if ((seen & all) != all) return NoteResult::kNotFound;
  std::vector<Span> lineSpans;
  for (const Held& h : held) {
    lineSpans.assign(spans.begin() + static_cast<long>(h.spansAt),
                     spans.begin() + static_cast<long>(h.spansAt + h.spanCount));
    // The hit points into locals of this function, and lineSpans is refilled for the next hit, so
    // a sink must copy what it wants to keep.
    sink(Hit{name, h.viewerLine, h.fileLine, std::string_view(texts).substr(h.textAt, h.textLength),
             &lineSpans, encoding, std::u32string_view(heldCodes).substr(h.codesAt, h.codeCount),
             h.piece, &path});
  }
  return NoteResult::kFound;
}

std::vector<dos::DirEntry> FolderNotes(const dos::DiskPath& folder) {
  std::vector<dos::DirEntry> notes = dos::FindFilesIn(folder, "*.VBK", 0, dos::Look::kNamesOnly);
  // Names compare without regard to case, a shorter name before a longer one it begins. Names
  // equal that way are settled by their bytes and then by diskName, so the order does not depend
  // on how the folder was read.
  std::sort(notes.begin(), notes.end(), [](const dos::DirEntry& da, const dos::DirEntry& db) {
    const std::string& a = da.name;
    const std::string& b = db.name;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      uint8_t x = cp437::FoldCase(static_cast<uint8_t>(a[i]));
      uint8_t y = cp437::FoldCase(static_cast<uint8_t>(b[i]));
      if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a != b ? a < b : da.diskName < db.diskName;
  });
  return notes;
}

FolderResult SearchNotes(Matcher& matcher, const dos::DiskPath& folder,
                         const std::vector<dos::DirEntry>& notes, std::string_view prefix,
                         const HitSink& sink, const std::function<bool(int, int)>& progress) {
  FolderResult result;
  result.notesTotal = static_cast<int>(notes.size());
  std::string name;
  for (const dos::DirEntry& e : notes) {
    // Asked before each note with the number already done; false stops the search and keeps the
    // results so far.
    if (progress && !progress(result.notesSearched, result.notesTotal)) {
      result.stopped = true;
      return result;
    }
    name.assign(prefix);
    name += e.name;
    // The file is opened by its diskName, while hits carry the prefixed name.
    NoteResult r = SearchNote(matcher, folder / e.diskName, name, [&](const Hit& h) {
      ++result.hits;
      sink(h);
    });
    // Unreadable notes count as searched too, so the count reaches notesTotal.
    ++result.notesSearched;
    if (r == NoteResult::kFound) ++result.notesFound;
    if (r == NoteResult::kUnreadable) {
      result.unreadable.push_back(name);
      result.unreadablePaths.push_back(folder / e.diskName);
    }
  }
  // Reports the final count; the answer is ignored, as nothing is left to stop.
  if (progress) progress(result.notesSearched, result.notesTotal);
  return result;
}

FolderResult SearchFolder(Matcher& matcher, const dos::DiskPath& folder, std::string_view prefix,
                          const HitSink& sink, const std::function<bool(int, int)>& progress) {
  return SearchNotes(matcher, folder, FolderNotes(folder), prefix, sink, progress);
}

}  // namespace search
