// The viewer's lines against the file's: each shown line's number in the file, as the viewer
// reads the note (comment lines passed over, long lines in pieces, carriage returns dropped, the
// text ended at Ctrl-Z), for notes the quick count takes and for those it leaves to the reader.
#include "access/note_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/test_env.h"

namespace {

TEST(NoteLines, EachShownLineCarriesItsLineOfTheFile) {
  const std::string y159(159, 'y'), y200(200, 'y');
  // 100 letters of two bytes each: 200 bytes, one piece of the viewer.
  std::string e100;
  for (int i = 0; i < 100; ++i) e100 += "\xC3\xA9";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int32_t> physical;
  } cases[] = {
      {"CR LF", "a\r\nb\r\nc\r\n", {1, 2, 3}},
      {"LF alone, no end", "a\nb\nc", {1, 2, 3}},
      {"empty lines count", "\r\n\r\na\r\n", {1, 2, 3}},
      {"comments pass", ";x\r\na\r\n;y\r\n;z\r\nb\r\n", {2, 5}},
      {"a CR before the ';'", "\r;x\r\na\r\n", {2}},
      {"a CR inside a line", "a\rb\r\nc\r\n", {1, 2}},
      // More carriage returns alone than line feeds: they end lines too.
      {"carriage returns at the end", "a\n\r\r", {1, 2, 3}},
      {"Ctrl-Z ends the text",
       "a\r\nb\r\n\x1A"
       "c\r\nd\r\n",
       {1, 2}},
      {"159 characters: one piece", y159 + "\r\nb\r\n", {1, 2}},
      {"200 characters: two pieces", ";c\r\n" + y200 + "\r\nb\r\n", {2, 2, 3}},
      // A note in its own form shows its lines whole, and a carriage return alone ends one.
      {"a long UTF-8 line is one", e100 + e100 + "\nb\n", {1, 2}},
      {"a long line ended by LF is one", ";c\n" + y200 + "\nb\n", {2, 3}},
      {"carriage returns alone", "a\rb\r;c\rd\r", {1, 2, 4}},
      {"a byte order mark is no text", "\xEF\xBB\xBF;x\n\xC3\xA9\n", {2}},
      {"empty note", "", {}},
      // In a note whose lines end in LF, a carriage return alone ends a line, also the last.
      {"a carriage return before Ctrl-Z", "\r\x1A\na\n", {1}},
      {"UTF-16 with its mark",
       std::string("\xFF\xFE"
                   "a\0\n\0",
                   6),
       {1}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("N.VBK", c.bytes);
    NoteLines lines;
    ASSERT_TRUE(lines.Read(dos::Resolve("N.VBK"))) << c.what;
    EXPECT_EQ(lines.physical, c.physical) << c.what;
    // The quick count, where it is taken, says what the reader says.
    NoteLines read;
    ASSERT_TRUE(read.Read(dos::Resolve("N.VBK"), false)) << c.what;
    EXPECT_EQ(read.physical, c.physical) << c.what;
  }
}

TEST(NoteLines, LinesAreFoundBothWays) {
  TempDir dir;
  dir.Write("N.VBK", "a\r\n;x\r\n;y\r\n" + std::string(200, 'z') + "\r\nb\r\n");
  NoteLines lines;
  ASSERT_TRUE(lines.Read(dos::Resolve("N.VBK")));
  // Viewer lines: a (1), z... (4) in two pieces, b (5).
  struct Case {
    long fileLine, viewerLine;
  } toViewer[] = {{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 3}, {99, 3}, {0, 0}};
  for (const Case& c : toViewer)
    EXPECT_EQ(lines.ViewerLine(c.fileLine), c.viewerLine) << c.fileLine;
  struct Back {
    long viewerLine, fileLine;
  } toFile[] = {{0, 1}, {1, 4}, {2, 4}, {3, 5}, {7, 8}};
  for (const Back& c : toFile)
    EXPECT_EQ(lines.PhysicalLine(c.viewerLine), c.fileLine) << c.viewerLine;
  EXPECT_FALSE(lines.Read(dos::Resolve("WEG.VBK")));
}

}  // namespace
