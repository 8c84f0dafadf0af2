// The editor's load in its parts: the lines of a note in its own form found in its bytes, and a
// DOS-form piece's tabs expanded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text_buffer.h"

namespace {

using notetext::LineEnd;

// The lines as "text|end" with the end as CRLF, LF, CR or - for none.
std::vector<std::string> Split(std::string_view text, size_t from, bool crEndsLine) {
  std::vector<std::string> out;
  // The callback returns true for each line, so the split runs on to the end of the text.
  SplitNoteLines(text, from, crEndsLine, [&](const NoteLine& l) {
    const char* end = l.end == LineEnd::kCrLf ? "CRLF"
                      : l.end == LineEnd::kLf ? "LF"
                      : l.end == LineEnd::kCr ? "CR"
                                              : "-";
    // l.begin counts from the start of the whole text, not from `from`, so it indexes text
    // directly even when a mark was skipped.
    out.push_back(std::string(text.substr(l.begin, l.length)) + "|" + end);
    return true;
  });
  return out;
}

TEST(SplitNoteLines, EachLineWithItsEnd) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string text;
    size_t from;
    // Decides only about a lone CR: "a\rb\n" is one line when false, while a CR LF is a single end
    // either way.
    bool crEndsLine;
    Lines lines;
  } cases[] = {
      {"every kind of end", "a\r\nb\nc", 0, false, {"a|CRLF", "b|LF", "c|-"}},
      {"a lone CR is a character", "a\rb\n", 0, false, {"a\rb|LF"}},
      {"a lone CR ends a line where CR does", "a\rb\r\nc\r", 0, true, {"a|CR", "b|CRLF", "c|CR"}},
      {"a CR LF is one end even where CR ends lines", "a\r\n\r\n", 0, true, {"a|CRLF", "|CRLF"}},
      {"a last line ended adds no empty one", "a\n", 0, false, {"a|LF"}},
      {"empty lines", "\n\n", 0, false, {"|LF", "|LF"}},
      {"no bytes: one empty line", "", 0, false, {"|-"}},
      {"from past a mark", "\xEF\xBB\xBFx\ny", 3, false, {"x|LF", "y|-"}},
      {"only a mark: one empty line", "\xEF\xBB\xBF", 3, false, {"|-"}},
      {"a CR at the very end where it is a character", "a\r", 0, false, {"a\r|-"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.text, c.from, c.crEndsLine), c.lines) << c.what;
}

TEST(SplitNoteLines, OffsetsAreTheNotesAndTakingStopsWhenAsked) {
  // The literal is in two pieces because the e's of "een" are hex digits and would otherwise be
  // read as part of the \xBF escape.
  const std::string text =
      "\xEF\xBB\xBF"
      "een\r\ntwee\ndrie";
  std::vector<NoteLine> taken;
  SplitNoteLines(text, 3, false, [&](const NoteLine& l) {
    taken.push_back(l);
    // The line is stored before the answer, so the second one is kept although it returns false.
    return taken.size() < 2;
  });
  // Must hold before taken[0] and taken[1] are read below.
  ASSERT_EQ(taken.size(), 2u) << "no line after the one refused, nor the last";
  EXPECT_EQ(taken[0].begin, 3u);
  EXPECT_EQ(taken[0].length, 3u);
  // 3 bytes of mark, 3 of "een" and 2 of CR LF put "twee" at 8.
  EXPECT_EQ(taken[1].begin, 8u);
  EXPECT_EQ(taken[1].length, 4u);
  EXPECT_EQ(taken[1].end, LineEnd::kLf);
}

TEST(ExpandPieceTabs, AsWideAsItsTabsMakeIt) {
  // The stops themselves are ExpandTabs's; the piece is never cut, however far its tabs reach.
  struct Case {
    std::string piece;
    // The distance between stops: with 4, a tab at column 4 fills up to column 8, giving four
    // spaces; with 1 it is one space.
    int tab;
    std::string expanded;
  } cases[] = {
      {"ABCD\tE", 4, "ABCD    E"},
      {"x\ty", 1, "x y"},
      {std::string(50, '\t') + "z", 8, std::string(400, ' ') + "z"},
  };
  for (const Case& c : cases) {
    std::vector<char> expanded;
    const size_t width = ExpandPieceTabs(c.piece, c.tab, expanded);
    EXPECT_EQ(width, c.expanded.size()) << c.piece;
    // Only the first width characters are compared, the returned width being what says how much of
    // the buffer is text.
    EXPECT_EQ(std::string(expanded.data(), width), c.expanded) << c.piece;
  }
}

}  // namespace
