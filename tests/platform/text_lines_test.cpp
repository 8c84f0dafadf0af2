#include "platform/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/note_text.h"
#include "platform/text_lines.h"
#include "support/temp_dir.h"

namespace {

TEST(Trim, WhiteSpaceAtBothEnds) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  Personeel \t\r\n", "Personeel"},
      {"\v\fa b\f\v", "a b"},
      {"   ", ""},
      {"", ""},
      {"x", "x"},
      {"\tin het midden\tblijft ", "in het midden\tblijft"},
      {"Financi\x89n\r", "Financi\x89n"},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s", c.in);
    Trim(buffer);
    EXPECT_STREQ(buffer, c.out) << '"' << c.in << '"';
  }
}

TEST(ExpandTabs, TabStopsAndTheColumnLimit) {
  struct Case {
    const char* in;
    int max, tab;
    const char* out;
  } cases[] = {
      {"a\tb", 80, 4, "a   b"},
      {"\tx", 80, 2, "  x"},
      {"ab\tc", 80, 2, "ab  c"},  // a tab at a stop still moves a whole stop
      {"no tabs", 80, 8, "no tabs"},
      {"abcdef", 3, 4, "abcd"},     // stops once more than 3 columns are written
      {"ab\tc", 2, 8, "ab      "},  // the tab that passes max is written whole
      {"abc", 3, 4, "abc"},         // exactly max: all of it
      {"\t\t", 160, 2, "    "},
  };
  for (const Case& c : cases) {
    std::vector<char> out(static_cast<size_t>(c.max + c.tab + 1) + 16, '#');
    ExpandTabs(c.in, out.data(), c.max, c.tab);
    EXPECT_STREQ(out.data(), c.out) << '"' << c.in << "\" max " << c.max;
    // Nothing beyond max + tab + 1 bytes is touched.
    for (size_t i = static_cast<size_t>(c.max + c.tab + 1); i < out.size(); ++i)
      EXPECT_EQ(out[i], '#') << c.in;
  }
}

std::vector<std::string> ReadAll(const char* name, int size) {
  dos::File f;
  EXPECT_TRUE(f.Open(dos::Resolve(name), "rt"));
  std::vector<std::string> lines;
  std::vector<char> buffer(static_cast<size_t>(size) + 8, '#');
  while (ReadLine(buffer.data(), size, f)) {
    EXPECT_LE(std::strlen(buffer.data()), static_cast<size_t>(size - 1));
    lines.emplace_back(buffer.data());
    if (lines.size() > 1000) break;
  }
  EXPECT_EQ(buffer[0], 0) << "the buffer is empty at the end";
  EXPECT_EQ(buffer[static_cast<size_t>(size)], '#') << "nothing written past size";
  return lines;
}

TEST(ReadLine, PiecesCommentsAndTheEnd) {
  const std::string l79(79, 'x'), l80(80, 'y'), l200(200, 'z');
  struct Case {
    const char* what;
    std::string bytes;
    int size;
    std::vector<std::string> lines;
  } cases[] = {
      {"plain lines, CR LF on disk", "een\r\ntwee\r\n", 80, {"een", "twee"}},
      {"last line without a line end", "een\r\ntwee", 80, {"een", "twee"}},
      {"empty lines are lines", "\r\n\r\nx\r\n", 80, {"", "", "x"}},
      {"comment lines are skipped",
       "; 01.02.95\r\n1\r\n;x\r\nFinanci\x89n\r\n",
       80,
       {"1", "Financi\x89n"}},
      {"only a ';' at the start makes a comment", " ;niet\r\na;b\r\n", 80, {" ;niet", "a;b"}},
      {"a line of exactly size - 1 is one line", l79 + "\r\nnext\r\n", 80, {l79, "next"}},
      {"a longer line comes in pieces", l80 + "\r\n", 80, {std::string(79, 'y'), "y"}},
      {"long line in three pieces",
       l200 + "\r\n",
       80,
       {std::string(79, 'z'), std::string(79, 'z'), std::string(42, 'z')}},
      {"a piece starting with ';' is no comment", "abcd;efg\r\nh\r\n", 5, {"abcd", ";efg", "h"}},
      {"a long comment line is skipped whole", ";" + l200 + "\r\nok\r\n", 80, {"ok"}},
      {"a comment as the last line", "a\r\n;end", 80, {"a"}},
      {"the end of a text file at 0x1A",
       "a\r\nb\r\n\x1A"
       "c\r\n",
       80,
       {"a", "b"}},
      {"empty file", "", 80, {}},
      {"only comments", ";a\r\n;b\r\n", 80, {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("T.VBK", c.bytes);
    EXPECT_EQ(ReadAll("T.VBK", c.size), c.lines) << c.what;
  }
}

TEST(ReadLine, RewindingStartsAtALineAgain) {
  TempDir dir;
  dir.Write("T.VBK", "abcd;ef\r\n;skip\r\nxy\r\n");
  dos::File f;
  ASSERT_TRUE(f.Open(dos::Resolve("T.VBK"), "rt"));
  char buffer[5];
  std::vector<std::string> first, second;
  while (ReadLine(buffer, 5, f)) first.emplace_back(buffer);
  ASSERT_TRUE(f.Seek(0));
  while (ReadLine(buffer, 5, f)) second.emplace_back(buffer);
  EXPECT_EQ(first, (std::vector<std::string>{"abcd", ";ef", "xy"}));
  EXPECT_EQ(second, first);

  // Stopping inside a long line, then reading another file does not carry the state over.
  ASSERT_TRUE(f.Seek(0));
  ASSERT_TRUE(ReadLine(buffer, 5, f));  // "abcd", the line goes on
  f.Close();
  dos::File g;
  dir.Write("U.VBK", ";comment\r\nz\r\n");
  ASSERT_TRUE(g.Open(dos::Resolve("U.VBK"), "rt"));
  ASSERT_TRUE(ReadLine(buffer, 5, g));
  EXPECT_STREQ(buffer, "z");
}

TEST(ReadLine, EveryOpenFileKeepsItsOwnCutLine) {
  // Many files each stopped inside a long line: each goes on with the rest of its own line, as
  // many as are open at once. A cut line's end is no line, and a ';' behind the cut no comment.
  TempDir dir;
  constexpr int kFiles = 40;
  std::vector<std::unique_ptr<dos::File>> files;
  char buffer[5];
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "T" + std::to_string(i) + ".VBK";
    dir.Write(name, i % 2 ? "abcd\r\nz\r\n" : "abcd;x\r\nz\r\n");
    files.push_back(std::make_unique<dos::File>());
    ASSERT_TRUE(files.back()->Open(dos::Resolve(name), "rt"));
    ASSERT_TRUE(ReadLine(buffer, 5, *files.back()));
    EXPECT_STREQ(buffer, "abcd");
  }
  for (int i = 0; i < kFiles; ++i) {
    ASSERT_TRUE(ReadLine(buffer, 5, *files[i])) << i;
    EXPECT_STREQ(buffer, i % 2 ? "z" : ";x") << i;
  }

  // Reading by character behind a cut moves the file off it: what follows is a line of its own.
  dir.Write("C.VBK", "abcde\r\n;gh\r\nij\r\n");
  dos::File c;
  ASSERT_TRUE(c.Open(dos::Resolve("C.VBK"), "rt"));
  ASSERT_TRUE(ReadLine(buffer, 5, c));
  EXPECT_EQ(c.GetChar(), 'e');
  ASSERT_TRUE(ReadLine(buffer, 5, c));
  EXPECT_STREQ(buffer, "");
  ASSERT_TRUE(ReadLine(buffer, 5, c));  // ";gh" is a comment
  EXPECT_STREQ(buffer, "ij");
}

struct Line {
  std::string text;
  long fileLine;
  size_t offset;
  bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "\"" << l.text << "\" line " << l.fileLine << " at " << l.offset;
}

TEST(TextLines, EachLineKnowsTheLineOfTheFileAndTheOffsetItStartsAt) {
  const std::string x5 = "xxxxx";
  struct Case {
    std::string bytes;
    std::vector<Line> lines;
  } cases[] = {
      {"een\r\ntwee\r\n", {{"een", 1, 0}, {"twee", 2, 5}}},
      // lines passed over still count in the file
      {";c\r\n\r\n;d\nb", {{"", 2, 5}, {"b", 4, 9}}},
      // a line longer than a piece is several lines of one file line; one exactly a piece long
      // is one line, and its line feed is no line of its own
      {x5 + "x\n" + x5 + "\nz", {{x5, 1, 0}, {"x", 1, 5}, {x5, 2, 7}, {"z", 3, 13}}},
      // a continued piece that begins with ';' is text
      {x5 + ";x\n", {{x5, 1, 0}, {";x", 1, 5}}},
      // carriage returns inside a line and the end mark
      {"a\rb\r\nc\x1A"
       "d\n",
       {{"ab", 1, 0}, {"c", 2, 5}}},
  };
  for (const Case& c : cases) {
    TextLines lines(c.bytes, 6);
    std::vector<Line> got;
    std::string_view line;
    while (got.size() < 20 && lines.Next(line))
      got.push_back(Line{std::string(line), lines.FileLine(), lines.LineStart()});
    EXPECT_EQ(got, c.lines) << "bytes: " << c.bytes;
  }
}

}  // namespace

// Every piece ReadLine reads from bytes on disk, NUL bytes included: the buffer is filled with a
// byte the text does not hold before each line, so the piece ends at the last NUL before it.
std::vector<std::string> PiecesOnDisk(const std::string& bytes, int size) {
  constexpr char kUnused = '\x7F';
  TempDir dir;
  dir.Write("T.VBK", bytes);
  dos::File f;
  EXPECT_TRUE(f.Open(dos::Resolve("T.VBK"), "rt"));
  std::vector<std::string> pieces;
  std::vector<char> buffer(static_cast<size_t>(size), kUnused);
  while (ReadLine(buffer.data(), size, f)) {
    size_t end = 0;
    while (end < buffer.size() && buffer[end] != kUnused) ++end;
    EXPECT_GT(end, 0u);
    pieces.emplace_back(buffer.data(), end > 0 ? end - 1 : 0);
    std::fill(buffer.begin(), buffer.end(), kUnused);
  }
  return pieces;
}

std::vector<std::string> PiecesInMemory(const std::string& bytes, int size,
                                        bool crOnlyBeforeLf = false) {
  TextLines lines(bytes, size, crOnlyBeforeLf);
  std::vector<std::string> pieces;
  std::string_view line;
  while (lines.Next(line) && pieces.size() <= bytes.size()) pieces.emplace_back(line);
  return pieces;
}

TEST(TextLines, TheLinesReadLineReadsFromTheSameBytes) {
  const std::string x(300, 'x');
  auto xs = [&x](size_t n) { return x.substr(0, n); };
  const std::string cases[] = {
      "een\r\ntwee\r\n",
      "een\r\ntwee",
      "\r\n\r\nx\r\n",
      "; c\r\n1\r\n;x\r\nFinanci\x89n\r\n",
      " ;niet\r\na;b\r\n",
      "a\r\nb\r\n\x1A"
      "c\r\n",
      "",
      ";a\r\n;b",
      "\n\n",
      "a\nb\n",
      // carriage returns inside a line, alone, at the end, doubled
      "a\rb\r\n",
      "\r\r\n",
      "abc\r",
      "\r",
      "\r;comment\r\nx",
      "a\r\r\r\nb",
      ";\r\n\r\r\n",
      // around the cut at 159 characters
      xs(158) + "\r\n;c\r\n",
      xs(159) + "\r\n;c\r\n",
      xs(159) + "\n;c\n",
      xs(160) + "\r\n",
      xs(159),
      xs(160),
      xs(158) + "\r" + "y\r\n",
      xs(159) + "\r\r\n;d\r\n",
      xs(157) + "\r\r\n",
      xs(159) + "\r" + xs(159) + "\r\n",
      xs(300) + "\r\n" + xs(3),
      xs(159) + ";d\r\n",
      // a NUL is a character like another to the reader
      std::string("a\0b\r\n\0\r\n", 8),
      std::string("~\0~\r", 4),
      // the end mark between a CR and its LF
      "ab\r\x1A\n",
  };
  // A reader told that no CR stands alone (as the note's line count says) reads the same.
  auto noCrAlone = [](const std::string& bytes) { return notetext::CountLineEnds(bytes).cr == 0; };
  for (const std::string& bytes : cases)
    for (int size : {160, 2, 3, 5}) {
      SCOPED_TRACE(testing::Message() << size << ": " << testing::PrintToString(bytes));
      EXPECT_EQ(PiecesInMemory(bytes, size), PiecesOnDisk(bytes, size));
      if (noCrAlone(bytes)) {
        EXPECT_EQ(PiecesInMemory(bytes, size, true), PiecesOnDisk(bytes, size));
      }
    }

  // And texts made of the bytes that decide, at random (the same on every run).
  std::mt19937 random(19950203);
  const char alphabet[] = {'a', 'a', 'a', 'a', '~', ';', '\r', '\r', '\n', '\n', '\x1A', '\0'};
  for (int n = 0; n < 400; ++n) {
    std::string bytes(random() % 700, 'a');
    const bool rareEnd = n % 4 != 0;  // most texts run on past the first 0x1A or have none
    for (char& c : bytes) {
      c = alphabet[random() % sizeof alphabet];
      if (rareEnd && c == '\x1A' && random() % 8 != 0) c = 'b';
    }
    for (int size : {160, 3, 7}) {
      SCOPED_TRACE(testing::Message() << size << ": " << testing::PrintToString(bytes));
      ASSERT_EQ(PiecesInMemory(bytes, size), PiecesOnDisk(bytes, size));
      if (noCrAlone(bytes)) {
        ASSERT_EQ(PiecesInMemory(bytes, size, true), PiecesOnDisk(bytes, size));
      }
    }
  }
}
