// The text search: its matching rules in both encodings, and the walk over a folder's notes.
#include "search/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/note_text.h"
#include "support/temp_dir.h"

namespace {

using notetext::Encoding;

// The line as shown (a UTF-8 line decoded, its decomposed letters composed where CP437 has them),
// every span put between brackets: the same picture for a CP437 line and a UTF-8 one.
std::string Marked(std::string_view utf8Line, const std::vector<search::Span>& spans) {
  std::u32string cps;
  notetext::Kept kept;
  std::string cp437 = notetext::Decode(utf8Line, kept);
  size_t next = 0;
  for (unsigned char b : cp437)
    cps.push_back(b == '\t'                                              ? U'\t'
                  : notetext::IsAmbiguous(b) && next < kept.codes.size() ? kept.codes[next++]
                                                                         : cp437::ToUnicode(b));
  std::string out;
  auto put = [&](char32_t c) {
    std::u32string one(1, c);
    std::u32string_view v = one;
    std::string piece(1, static_cast<char>(0xFE));
    notetext::Encode(piece, v, out);
  };
  size_t s = 0;
  for (size_t i = 0; i <= cps.size(); ++i) {
    if (s < spans.size() && spans[s].end == i) {
      out += ']';
      ++s;
    }
    if (s < spans.size() && spans[s].begin == i) out += '[';
    if (i < cps.size()) put(cps[i]);
  }
  return out;
}

struct Case {
  const char* query;   // UTF-8
  const char* line;    // UTF-8; tried as a CP437 line too where CP437 holds all of it
  const char* marked;  // the line with its matches between brackets
};

// Every rule of the search, each shown by a line that holds it and one that must not match.
const Case kCases[] = {
    // case, for every letter
    {"wendlex", "De WENDLEX motor", "De [WENDLEX] motor"},
    {"ËN", "ideeën", "idee[ën]"},
    {"ç", "Ça va, ça va", "[Ç]a va, [ç]a va"},
    // an unmarked letter matches it with any mark, a marked one only that mark
    {"een", "één Een EEN", "[één] [Een] [EEN]"},
    {"ideeen", "twee ideeën", "twee [ideeën]"},
    {"cafe", "Café", "[Café]"},
    {"één", "één ÉÉN een", "[één] [ÉÉN] een"},
    {"ideeën", "ideeen", "ideeen"},
    {"é", "è ë e", "è ë e"},
    // ligatures and sharp s, both ways
    {"ij", "Ĳs en ĳzer", "[Ĳ]s en [ĳ]zer"},
    {"ĳs", "IJs", "[IJs]"},
    {"strasse", "Straße", "[Straße]"},
    {"ß", "Strasse", "Stra[ss]e"},
    {"aeneas", "Æneas", "[Æneas]"},
    // a keyword's tildes are no part of the text; a phrase runs through them
    {"wendlex", "de ~Wendlex~ motor", "de ~[Wendlex]~ motor"},
    {"\"de wendlex motor\"", "de ~Wendlex~ motor", "[de ~Wendlex~ motor]"},
    {"wend~lex", "Wendlex", "[Wendlex]"},
    {"\"de wendlex\"", "de  \tWendlex", "[de  \tWendlex]"},
    {"\"wendlex motor\"", "wendlex, motor", "wendlex, motor"},
    // several words: every occurrence of each is a span, in the order of the line
    {"motor de", "de motor van de", "[de] [motor] van [de]"},
    {"oo o", "voor", "v[oo]r"},
    {"\"\" \"  \"", "a b", "a b"},
    // decomposed text counts as its composed letter (UTF-8 only; the line is shown composed)
    {"één",
     "e\xCC\x81"
     "e\xCC\x81n",
     "[één]"},
    {"een",
     "E\xCC\x81"
     "en",
     "[Éen]"},
    {"én", "e\xCC\x88n", "ën"},
    {"ēn", "e\xCC\x84n", "[e\xCC\x84n]"},
    // a capital CP437 lacks, written decomposed: one character, found by its letter and its mark
    {"emile", "E\xCC\x88mile", "[E\xCC\x88mile]"},
    {"ëmile", "E\xCC\x88mile", "[E\xCC\x88mile]"},
    {"émile", "E\xCC\x88mile", "E\xCC\x88mile"},
    // letters code page 437 lacks (UTF-8 only)
    {"ó", "Ó en ó", "[Ó] en [ó]"},
    {"oe", "Œuvre", "[Œ]uvre"},
    {"ēn", "Ēn", "[Ēn]"},
};

TEST(SearchMatching, TheRulesInBothEncodings) {
  for (const Case& c : kCases) {
    const search::Query q = search::Query::Parse(c.query, Encoding::kUtf8);
    search::Matcher m(q);
    // As a UTF-8 note holds it.
    notetext::Kept kept;
    const std::string decoded = notetext::Decode(c.line, kept);
    const search::LineMatches& u = m.Find(decoded, Encoding::kUtf8, kept.codes);
    EXPECT_EQ(Marked(c.line, u.spans), c.marked) << "UTF-8 line, query " << c.query;
    // As a CP437 note holds it, typed in the program in CP437.
    bool lineWhole = true, queryWhole = true;
    const std::string line = cp437::FromUtf8(c.line, &lineWhole);
    const std::string typed = cp437::FromUtf8(c.query, &queryWhole);
    if (!lineWhole || !queryWhole ||
        std::string_view(c.line).find("\xCC") != std::string_view::npos)
      continue;
    search::Matcher m437(search::Query::Parse(typed));
    const search::LineMatches& b = m437.Find(line);
    EXPECT_EQ(Marked(c.line, b.spans), c.marked) << "CP437 line, query " << c.query;
  }
}

TEST(SearchMatching, WhichTermsALineHolds) {
  search::Matcher m(search::Query::Parse("motor \"de wendlex\" kap", Encoding::kUtf8));
  ASSERT_EQ(m.query().terms().size(), 3u);
  EXPECT_TRUE(m.query().terms()[1].phrase);
  EXPECT_EQ(m.Find("De ~Wendlex~ motor").terms, 0b011u);
  EXPECT_EQ(m.Find("kap").terms, 0b100u);
  EXPECT_EQ(m.Find("wendlex").terms, 0u);
  EXPECT_EQ(m.query().AllTerms(), 0b111u);
  // Blanks alone and an unclosed quote.
  EXPECT_TRUE(search::Query::Parse("   \"  \"  ").Empty());
  search::Query open = search::Query::Parse("\"de motor");
  ASSERT_EQ(open.terms().size(), 1u);
  EXPECT_EQ(open.terms()[0].units.size(), 8u);
}

TEST(SearchMatching, ShownColumnsCountTabsToTheNextEvenColumn) {
  EXPECT_EQ(search::ShownColumn("a\tb", 2), 2);
  EXPECT_EQ(search::ShownColumn("\t\tb", 2), 4);
  EXPECT_EQ(search::ShownColumn("ab\tc", 3), 4);
  EXPECT_EQ(search::ShownColumn("abc", 9), 3);
}

// ---- the walk ----

struct Found {
  std::string note;
  int viewerLine;
  long fileLine;
  std::string text;
  size_t spans;
  bool piece = false;
  bool operator==(const Found&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Found& f) {
  return os << f.note << ":" << f.viewerLine << "/" << f.fileLine << " \"" << f.text << "\" "
            << f.spans << (f.piece ? " piece" : "");
}

struct Walk {
  std::vector<Found> found;
  search::HitSink Sink() {
    return [this](const search::Hit& h) {
      found.push_back(Found{std::string(h.note), h.viewerLine, h.fileLine, std::string(h.text),
                            h.spans->size(), h.piece});
    };
  }
};

TEST(SearchWalk, LinesAreCountedAsTheViewerAndAsAnEditorCountsThem) {
  TempDir dir;
  // Comment lines are not searched and not counted by the viewer; a line of 200 characters is two
  // lines in the viewer and one in the file.
  const std::string longLine = std::string(159, 'x') + "motor" + std::string(36, 'x');
  dir.Write("A.VBK", ";motor\r\nde motor\r\n" + longLine + "\r\n\r\nmotor\r\n");
  search::Matcher m(search::Query::Parse("motor"));
  Walk w;
  EXPECT_EQ(search::SearchNote(m, dos::Resolve("A.VBK"), "A.VBK", w.Sink()),
            search::NoteResult::kFound);
  std::vector<Found> want = {
      {"A.VBK", 0, 2, "de motor", 1},
      {"A.VBK", 2, 3, "motor" + std::string(36, 'x'), 1, true},
      {"A.VBK", 4, 5, "motor", 1},
  };
  EXPECT_EQ(w.found, want);
  // A note in its own form (LF line ends) shows the long line whole: one line of both counts.
  dir.Write("B.VBK", "de motor\n" + longLine + "\n;x\nmotor\n");
  w.found.clear();
  EXPECT_EQ(search::SearchNote(m, dos::Resolve("B.VBK"), "B.VBK", w.Sink()),
            search::NoteResult::kFound);
  want = {
      {"B.VBK", 0, 1, "de motor", 1}, {"B.VBK", 1, 2, longLine, 1}, {"B.VBK", 2, 4, "motor", 1}};
  EXPECT_EQ(w.found, want);
}

TEST(SearchWalk, ANoteIsFoundOnlyWhenItHoldsEveryTerm) {
  TempDir dir;
  dir.Write("map/b.vbk", "de motor\r\nde kap\r\n");
  dir.Write("map/A.VBK", "alleen de motor\r\n");
  // A UTF-8 note: its Ó is found though code page 437 lacks it, and the line shows the stand-in.
  dir.Write("map/C.VBK", "kap\nMÓTOR\n");
  dir.Write("map/NOTE.TXT", "motor kap\r\n");
  search::Matcher m(search::Query::Parse("kap motor"));
  Walk w;
  search::FolderResult r = search::SearchFolder(m, dos::Resolve("map"), "Map/", w.Sink());
  std::vector<Found> want = {
      {"Map/b.vbk", 0, 1, "de motor", 1},
      {"Map/b.vbk", 1, 2, "de kap", 1},
      {"Map/C.VBK", 0, 1, "kap", 1},
  };
  ASSERT_GE(w.found.size(), 3u);
  EXPECT_EQ(std::vector<Found>(w.found.begin(), w.found.begin() + 3), want);
  ASSERT_EQ(w.found.size(), 4u);
  EXPECT_EQ(w.found[3].text, "M\xFETOR");
  EXPECT_EQ(w.found[3].fileLine, 2);
  EXPECT_EQ(r.notesTotal, 3);
  EXPECT_EQ(r.notesSearched, 3);
  EXPECT_EQ(r.notesFound, 2);
  EXPECT_EQ(r.hits, 4);
  EXPECT_FALSE(r.stopped);
  // Nothing was written beside the notes.
  EXPECT_FALSE(dir.Exists("map/VINDBAK.DAT"));
}

TEST(SearchWalk, AStopEndsTheWalkWithWhatWasFound) {
  TempDir dir;
  for (char c = 'A'; c <= 'E'; ++c) dir.Write(std::string(1, c) + ".VBK", "motor\r\n");
  search::Matcher m(search::Query::Parse("motor"));
  Walk w;
  std::vector<int> asked;
  search::FolderResult r =
      search::SearchFolder(m, dos::DiskPath(), "", w.Sink(), [&](int done, int total) {
        asked.push_back(done);
        EXPECT_EQ(total, 5);
        return done < 2;
      });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.notesSearched, 2);
  EXPECT_EQ(w.found.size(), 2u);
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(search::SearchNote(m, dos::Resolve("MISSING.VBK"), "x", w.Sink()),
            search::NoteResult::kUnreadable);
}

}  // namespace
