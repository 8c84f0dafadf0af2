// File::ReadToLineFeed, the run reader under ReadLine: it must give exactly what GetChar gives,
// a character at a time, however the runs fall on the read buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/temp_dir.h"

namespace {

// What GetChar gives up to the next line feed, at most max characters, and why it stopped.
std::string ByCharacters(dos::File& f, size_t max, int& stop) {
  std::string out;
  for (;;) {
    if (out.size() >= max) {
      stop = 0;
      return out;
    }
    int c = f.GetChar();
    if (c == EOF || c == '\n') {
      stop = c;
      return out;
    }
    out.push_back(static_cast<char>(c));
  }
}

TEST(ReadToLineFeed, GivesWhatGetCharGives) {
  const std::string longLine(70000, 'x');  // longer than the read buffer
  struct Case {
    const char* what;
    std::string bytes;
    const char* mode;
    size_t max;
  } cases[] = {
      {"CR LF lines", "een\r\ntwee\r\n\r\ndrie", "rt", 100},
      {"a CR inside a line is dropped", "a\rb\r\r\nc", "rt", 100},
      {"0x1A ends the text",
       "voor\x1A"
       "na\r\nmeer",
       "rt", 100},
      {"binary keeps CR and 0x1A",
       "a\r\nb\x1A"
       "c\n",
       "rb", 100},
      {"cut at max, the rest follows", "abcdefghij\r\nk", "rt", 4},
      {"a line across the read buffer", longLine + "\r\n" + longLine + "y\r\n", "rt", 200000},
      {"pieces across the read buffer", std::string(65534, 'p') + "\r\nq\r\n", "rt", 999},
      {"no line feed at the end", "laatste", "rt", 100},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("t.vbk", c.bytes);
    dos::File runs, chars;
    ASSERT_TRUE(runs.Open(dos::Resolve("t.vbk"), c.mode)) << c.what;
    ASSERT_TRUE(chars.Open(dos::Resolve("t.vbk"), c.mode)) << c.what;
    std::vector<char> out(c.max + 1);
    for (int piece = 0; piece < 100000; ++piece) {
      int stopRuns = 1, stopChars = 1;
      size_t n = runs.ReadToLineFeed(out.data(), c.max, stopRuns);
      std::string want = ByCharacters(chars, c.max, stopChars);
      ASSERT_EQ(std::string(out.data(), n), want) << c.what << ", piece " << piece;
      ASSERT_EQ(stopRuns, stopChars) << c.what << ", piece " << piece;
      if (stopRuns == EOF) break;
    }
    EXPECT_EQ(runs.GetChar(), EOF) << c.what;
    EXPECT_FALSE(runs.Failed()) << c.what;
  }
}

// A reader stops at the size the file had when it was opened, and a rewind reads it again.
TEST(ReadToLineFeed, RewindAfterTheEndReadsAgain) {
  TempDir dir;
  dir.Write("t.vbk", "een\r\ntwee\r\n");
  dos::File f;
  ASSERT_TRUE(f.Open(dos::Resolve("t.vbk"), "rt"));
  char out[16];
  int stop = 0;
  std::vector<std::string> lines;
  for (int pass = 0; pass < 2; ++pass) {
    for (;;) {
      size_t n = f.ReadToLineFeed(out, sizeof out, stop);
      if (stop == EOF && n == 0) break;
      lines.emplace_back(out, n);
    }
    ASSERT_TRUE(f.Seek(0));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"een", "twee", "een", "twee"}));
}

}  // namespace
