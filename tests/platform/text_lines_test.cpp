// The lines of a note in memory: which line of the file each one stands in, and where.
#include "platform/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
      got.push_back(Line{std::string(line), lines.FileLine(), lines.Offset()});
    EXPECT_EQ(got, c.lines) << "bytes: " << c.bytes;
  }
}

}  // namespace
