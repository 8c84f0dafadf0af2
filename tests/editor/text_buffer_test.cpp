/*
 * Exercises the note editor's text buffer against real files in a temporary directory: bytes are
 * written to disk, loaded into the line table of an EditorState, edited or split and joined,
 * saved, and compared byte for byte. The later tests cover recovery files, which are written
 * beside a note or in the state directory and must be matched to the right note. Failures are
 * injected through counters in the heap and dos layers that outlive a single Buffer or TempDir, so
 * a test arms one just before the call under test and clears it straight after. Live allocation
 * counts taken before and after a call show whether a refused or failed operation gave its memory
 * back.
 */
#include "editor/text_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/file_save.h"
#include "platform/heap.h"
#include "support/scoped_env.h"
#include "support/test_env.h"

using namespace dos::literals;

namespace {

// Reads the table only, up to lineCount. Text still being edited in lineBuffer does not show here
// until CommitLine has stored it.
std::vector<std::string> Lines(const EditorState& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.lineCount; ++i) out.emplace_back(LineText(s, i));
  return out;
}

// Counts direct entries only, without descending, so a state directory counts as one. The save
// tests use it to notice a temporary file left behind.
int EntriesIn(const std::string& path) {
  namespace fs = std::filesystem;
  return static_cast<int>(std::distance(fs::directory_iterator(path), fs::directory_iterator{}));
}

// n must not be negative: the cast would turn it into a huge size and the string constructor would
// throw.
std::string Repeat(char c, int n) {
  return std::string(static_cast<size_t>(n), c);
}

// Owns one editor state for the length of a scope. With the default width of 78, a loaded line
// holds at most 79 characters, and the expected pieces in the load tests are built on that number.
struct Buffer {
  EditorState s;
  explicit Buffer(int capacity = 100, int width = 78, int tabSize = 4) {
    s.width = width;
    s.tabSize = tabSize;
    // EXPECT rather than ASSERT, because ASSERT returns from the function, which a constructor
    // does not allow. A failed allocation is thus reported but does not stop the test.
    EXPECT_TRUE(AllocateText(s, capacity));
  }
  // Also runs after a load that has already freed the table, or after a test's own ReleaseText, so
  // releasing a state twice must do no harm.
  ~Buffer() { ReleaseText(s); }
  // Appends to what is there and does not replace it; a second call adds lines below the first. A
  // failed ASSERT leaves only this function, not the calling test.
  void Set(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) ASSERT_TRUE(AppendLine(s, l.data(), l.size()));
  }
};

// ---- loading ----

TEST(LoadTextFile, PiecesTabsAndTextMode) {
  // Tabs are expanded before the 79 limit is applied. One tab and 76 characters make 4 + 76 = 80
  // columns, so 79 stay and one moves down; one tab and 154 make 158, which is exactly two full
  // lines. Tab stops count from the line's start: in the "tabs at stops" case x lands in column 4,
  // the two tabs behind it lead to 8 and 12, and y stands in column 12.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF lines", "een\r\ntwee\r\n", {"een", "twee"}},
      {"last line without line end", "een\r\ntwee", {"een", "twee"}},
      {"inner tab to the next stop of 4", "a\tb\r\n", {"a   b"}},
      {"tabs at stops", "\tx\t\ty\r\n", {"    x       y"}},
      {"100 characters: 79 + 21", Repeat('x', 100) + "\r\n", {Repeat('x', 79), Repeat('x', 21)}},
      {"78 characters and CR LF: one line", Repeat('x', 78) + "\r\n", {Repeat('x', 78)}},
      // The line feed right behind a full piece ends it: no empty line is added.
      {"79 characters and CR LF, last: one line", Repeat('x', 79) + "\r\n", {Repeat('x', 79)}},
      {"79 characters and CR LF: one line",
       Repeat('x', 79) + "\r\n" + "y\r\n",
       {Repeat('x', 79), "y"}},
      {"158 characters and CR LF: two lines",
       Repeat('x', 158) + "\r\n",
       {Repeat('x', 79), Repeat('x', 79)}},
      {"79 characters and two CR LFs: the empty line is the file's",
       Repeat('x', 79) + "\r\n\r\n",
       {Repeat('x', 79), ""}},
      // Not in DOS form: a CR alone ends a line.
      {"CR-only line ends", "een\rtwee\rdrie\r", {"een", "twee", "drie"}},
      {"a 0x1A as the very last byte ends the text", "boven\r\nonder\r\n\x1A", {"boven", "onder"}},
      // Tabs that expand past the window keep the rest of the piece on the next line.
      {"expanded rest continues", "\t" + Repeat('y', 76) + "\r\n", {"    " + Repeat('y', 75), "y"}},
      {"an expanded rest that fills a piece takes the line feed behind it",
       "\t" + Repeat('y', 154) + "\r\nz\r\n",
       {"    " + Repeat('y', 75), Repeat('y', 79), "z"}},
      {"expanded rest joins the long line's next piece",
       "\t\t" + Repeat('z', 100) + "\r\n",
       {Repeat(' ', 8) + Repeat('z', 71), Repeat('z', 29)}},
  };
  for (const Case& c : cases) {
    // Each case gets a new directory and a new buffer, so no line or file of the previous case can
    // satisfy it.
    TempDir dir;
    dir.Write("T.VBK", c.bytes);
    Buffer b;
    EXPECT_EQ(LoadTextFile(b.s, dos::Resolve("T.VBK")), LoadResult::Loaded) << c.what;
    EXPECT_EQ(Lines(b.s), c.lines) << c.what;
  }
}

TEST(LoadTextFile, ANoteItCannotHoldWholeIsRefused) {
  // The strings with a NUL byte carry an explicit length, since building them from the bare
  // literal would stop at that byte and the case would test nothing. The NUL is put in a short
  // line, a long line, behind a tab and in an expanded rest, so that a check in just one of these
  // places is not enough.
  struct Case {
    const char* what;
    std::string bytes;
    LoadResult result;
  } cases[] = {
      {"0x1A with text behind it",
       "boven\r\nonder\x1A"
       "verborgen\r\n",
       LoadResult::HiddenByEndMark},
      {"0x1A followed by a line end", "boven\x1A\r\n", LoadResult::HiddenByEndMark},
      {"two 0x1A at the end", "boven\r\n\x1A\x1A", LoadResult::HiddenByEndMark},
      {"a NUL byte", std::string("ee\0n\r\n", 6), LoadResult::HoldsNul},
      {"a NUL byte in a long line", Repeat('x', 100) + std::string("\0y\r\n", 4),
       LoadResult::HoldsNul},
      {"a NUL byte behind a tab", std::string("\tx\0y\r\n", 7), LoadResult::HoldsNul},
      {"a NUL byte in an expanded rest", "\t" + Repeat('y', 80) + std::string("\0\n", 2),
       LoadResult::HoldsNul},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("T.VBK", c.bytes);
    // Taken before the Buffer exists and compared after it is gone, so the table and whatever the
    // refused load had stored must both be freed.
    long live = heap::LiveAllocations();
    {
      Buffer b;
      EXPECT_EQ(LoadTextFile(b.s, dos::Resolve("T.VBK")), c.result) << c.what;
      EXPECT_EQ(b.s.lineCount, 0) << c.what;
    }
    EXPECT_EQ(heap::LiveAllocations(), live) << c.what;
    // A refused note must stay on disk exactly as it was.
    EXPECT_EQ(dir.Read("T.VBK"), c.bytes) << c.what;
  }
}

TEST(LoadTextFile, OnlyAMissingNoteIsANewOne) {
  const std::string big = Repeat('r', 70000) + "\r\nslot\r\n";  // two reads of the file's buffer
  // NotFound is kept for a name with nothing behind it, a dangling link included. Anything that
  // exists but cannot be read as a file gives Unreadable, so that it is not mistaken for a new,
  // empty note. Opening a FIFO for reading normally waits for a writer, so the load must turn it
  // away without blocking or this test would hang.
  struct Case {
    const char* what;
    std::function<void(TempDir&)> arrange;
    LoadResult result;
  } cases[] = {
      {"missing", [](TempDir&) {}, LoadResult::NotFound},
      {"a dangling link", [](TempDir&) { ASSERT_EQ(symlink("WEG.VBK", "T.VBK"), 0); },
       LoadResult::NotFound},
      {"a directory of that name", [](TempDir& d) { d.Write("T.VBK/x", ""); },
       LoadResult::Unreadable},
      {"a FIFO of that name", [](TempDir&) { ASSERT_EQ(mkfifo("T.VBK", 0600), 0); },
       LoadResult::Unreadable},
      {"the first read fails",
       [](TempDir& d) {
         d.Write("T.VBK", "tekst\r\n");
         dos::FailNthRead(1, EIO);
       },
       LoadResult::Unreadable},
      {"a read fails part-way",
       [&big](TempDir& d) {
         d.Write("T.VBK", big);
         // The first read succeeds, so good lines have already been seen when the second one
         // fails. They must be dropped too, as the lineCount check below requires.
         dos::FailNthRead(2, EIO);
       },
       LoadResult::Unreadable},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.arrange(dir);
    // Room enough that capacity cannot be the reason for refusal: 70000 characters give 886 full
    // lines of 79 and one of 6, and with "slot" that makes 888 lines.
    Buffer b(2000);
    EXPECT_EQ(LoadTextFile(b.s, dos::Resolve("T.VBK")), c.result) << c.what;
    // Clears the fault, which would otherwise still be armed for the next case if the load made
    // fewer reads than expected.
    dos::FailNthRead(0, 0);
    EXPECT_EQ(b.s.lineCount, 0) << c.what;
  }
}

TEST(LoadTextFile, NegativeTabSizeExpandsByItsAbsoluteValue) {
  TempDir dir;
  dir.Write("T.VBK", "a\tb\r\n");
  // The sign matters only when saving: -4 expands like 4 here, while SaveTextFile leaves leading
  // spaces alone for a size of zero or below.
  Buffer b(100, 78, -4);
  ASSERT_EQ(LoadTextFile(b.s, dos::Resolve("T.VBK")), LoadResult::Loaded);
  EXPECT_EQ(Lines(b.s), std::vector<std::string>{"a   b"});
}

TEST(LoadTextFile, MissingFileIsNotFoundAndEmpty) {
  TempDir dir;
  Buffer b;
  EXPECT_EQ(LoadTextFile(b.s, dos::Resolve("NIETER.VBK")), LoadResult::NotFound);
  EXPECT_EQ(b.s.lineCount, 0);
}

TEST(LoadTextFile, FindsTheNoteWhateverTheCaseOfItsName) {
  TempDir dir;
  dir.Write("notitie.vbk", "inhoud\r\n");
  Buffer b;
  ASSERT_EQ(LoadTextFile(b.s, dos::Resolve("NOTITIE.VBK")), LoadResult::Loaded);
  EXPECT_EQ(Lines(b.s), std::vector<std::string>{"inhoud"});
}

TEST(LoadTextFile, MoreLinesThanCapacityIsRefusedNotCut) {
  // With a capacity of 3, the third line fits with or without a line end behind it. A fourth line
  // is one too many even when it is empty, and then no lines are kept at all, since saving a
  // shortened note would lose its end.
  struct Case {
    std::string bytes;
    LoadResult result;
    int lines;
  } cases[] = {
      {"1\r\n2\r\n3\r\n", LoadResult::Loaded, 3},
      {"1\r\n2\r\n3", LoadResult::Loaded, 3},
      {"1\r\n2\r\n3\r\n4\r\n", LoadResult::TooLong, 0},
      {"1\r\n2\r\n3\r\n\r\n", LoadResult::TooLong, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("T.VBK", c.bytes);
    long live = heap::LiveAllocations();
    Buffer b(3);
    EXPECT_EQ(LoadTextFile(b.s, dos::Resolve("T.VBK")), c.result) << c.bytes;
    EXPECT_EQ(b.s.lineCount, c.lines) << c.bytes;
    if (c.result == LoadResult::TooLong) {
      // The buffer is still alive here while the count was taken before it was made, so the
      // refused load must have freed the line table as well as the lines.
      EXPECT_EQ(heap::LiveAllocations(), live) << c.bytes;
    }
  }
}

// Runs one good load to count its allocations, then repeats the load once for each of them with
// that one failing.
TEST(LoadTextFile, NoMemoryAnywhereInTheLoadReleasesEverything) {
  TempDir dir;
  std::string text;  // more than two of the blocks the loaded lines share
  for (int i = 0; i < 3000; ++i) text += "regel " + std::to_string(i) + Repeat('x', 50) + "\r\n";
  dir.Write("T.VBK", text);
  long taken = 0;
  {
    Buffer b(5000);
    // Counted after the Buffer is built, so the table is left out and n = 1 below means the load's
    // own first allocation.
    long before = heap::AllocationCount();
    ASSERT_EQ(LoadTextFile(b.s, dos::Resolve("T.VBK")), LoadResult::Loaded);
    taken = heap::AllocationCount() - before;
  }
  // Makes sure the text really needs several blocks; with fewer allocations the loop would not
  // reach a failure that comes after earlier blocks were filled.
  ASSERT_GE(taken, 3);
  for (long n = 1; n <= taken; ++n) {
    long live = heap::LiveAllocations();
    Buffer b(5000);
    // Armed after the Buffer is built. Any earlier and n = 1 would hit the table in the
    // constructor instead of the load.
    heap::FailNth(n);
    EXPECT_EQ(LoadTextFile(b.s, dos::Resolve("T.VBK")), LoadResult::OutOfMemory) << n;
    heap::FailNth(0);
    EXPECT_EQ(b.s.lineCount, 0) << n;
    // The buffer is still in scope, so equality means that the failed load released its table too,
    // not just its blocks.
    EXPECT_EQ(heap::LiveAllocations(), live) << n;
  }
}

// Follows the number of live allocations through a series of edits. Lines from a load lie together
// in a block and are not freed one by one, while an edited line gets an allocation of its own that
// is freed when it is replaced.
TEST(LoadTextFile, TheLoadedLinesShareABlockAndAnEditMakesCopies) {
  TempDir dir;
  dir.Write("T.VBK", "een\r\n\r\nvier\r\n");
  long live = heap::LiveAllocations();
  Buffer b;
  ASSERT_EQ(LoadTextFile(b.s, dos::Resolve("T.VBK")), LoadResult::Loaded);
  EXPECT_EQ(heap::LiveAllocations(), live + 1 + 1);  // the table and one block
  EXPECT_EQ(Lines(b.s), (std::vector<std::string>{"een", "", "vier"}));
  EXPECT_EQ(LineLength(b.s, 0), 3);
  EXPECT_EQ(LineLength(b.s, 1), 0);
  EXPECT_STREQ(LineText(b.s, 3), "") << "a slot that holds nothing";

  FetchLine(b.s);
  std::snprintf(b.s.lineBuffer, sizeof b.s.lineBuffer, "eerste");
  b.s.lineDirty = true;
  ASSERT_TRUE(CommitLine(b.s));
  // Table, block and the copy "eerste". The block stays although its "een" is no longer used,
  // because the other lines still point into it.
  EXPECT_EQ(heap::LiveAllocations(), live + 3);
  ASSERT_TRUE(SplitLine(b.s, 2, 2));
  // "vier" becomes "vi" and "er", two new copies, and the loaded original in the block frees
  // nothing: 3 + 2 = 5.
  EXPECT_EQ(heap::LiveAllocations(), live + 5);
  ASSERT_TRUE(SplitLine(b.s, 0, 3));
  // "eerste" becomes "eer" and "ste" and its own copy is freed: 5 + 2 - 1 = 6.
  EXPECT_EQ(heap::LiveAllocations(), live + 6) << "the copy split is released";
  ASSERT_TRUE(JoinLines(b.s, 3));
  // "vi" and "er" are replaced by a single "vier": 6 + 1 - 2 = 5.
  EXPECT_EQ(heap::LiveAllocations(), live + 5);
  // Joins "ste" with the empty line from the block. One copy is made and one freed, and the empty
  // line, being part of the block, gives nothing back, so the count stays at 5.
  ASSERT_TRUE(JoinLines(b.s, 1));
  EXPECT_EQ(Lines(b.s), (std::vector<std::string>{"eer", "ste", "vier"}));
  EXPECT_EQ(heap::LiveAllocations(), live + 5) << "a copy for the joined line, one released";
  EXPECT_STREQ(LineText(b.s, 3), "") << "the slot below the last line holds nothing";
  ReleaseText(b.s);
  // Releasing frees the table, the shared block and the separate copies alike. The Buffer's
  // destructor will release once more, now with a capacity of 0.
  EXPECT_EQ(heap::LiveAllocations(), live);
  EXPECT_EQ(b.s.capacity, 0);
}

TEST(LoadTextFile, LinesAtTheEndsOfTheBlocksComeBackWhole) {
  // 20000 lines go well past two full blocks of 8191 (16382 lines), so both block changes are
  // crossed. In the second case 79 is the longest length that is not split, and the letter changes
  // from line to line so that text taken from a neighbour shows up.
  struct Case {
    const char* what;
    std::function<std::string(int)> line;
    int count;
  } cases[] = {
      // With their tag and terminator, 8191 of them fill a block to its last byte.
      {"lines of 6 characters", [](int i) { return "r" + std::to_string(10000 + i); }, 20000},
      {"every length from 0 to 79",
       [](int i) { return Repeat(static_cast<char>('a' + i % 26), i % 80); }, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines;
    std::string text;
    for (int i = 0; i < c.count; ++i) {
      lines.push_back(c.line(i));
      text += lines.back() + "\r\n";
    }
    TempDir dir;
    dir.Write("T.VBK", text);
    // Capacity is exactly the number of lines, so one line too many from the load would give
    // TooLong.
    Buffer b(c.count);
    ASSERT_EQ(LoadTextFile(b.s, dos::Resolve("T.VBK")), LoadResult::Loaded);
    EXPECT_TRUE(Lines(b.s) == lines);
    ASSERT_TRUE(SaveTextFile(b.s, dos::Resolve("T.VBK")));
    // The bytes can match exactly because these lines hold no blanks for the save to trim or
    // compress.
    EXPECT_TRUE(dir.Read("T.VBK") == text);
  }
}

// ---- saving ----

TEST(SaveTextFile, BlanksTabsAndLineEnds) {
  // Saving drops trailing blanks and turns each full tab size of leading spaces into a tab: nine
  // spaces at size 4 are two tabs and one space. Inner spaces stay, and a line of blanks alone
  // becomes an empty line.
  struct Case {
    const char* what;
    int tabSize;
    std::vector<std::string> lines;
    std::string bytes;
  } cases[] = {
      {"one empty line", 4, {""}, "\r\n"},
      {"inner spaces stay", 4, {"a   b"}, "a   b\r\n"},
      {"nine leading spaces: two tabs and a space",
       4,
       {Repeat(' ', 9) + "tekst"},
       "\t\t tekst\r\n"},
      {"three leading spaces stay", 4, {"   drie"}, "   drie\r\n"},
      {"exactly four", 4, {"    vier  x"}, "\tvier  x\r\n"},
      {"trailing blanks go", 4, {"eind \t  ", "     "}, "eind\r\n\r\n"},
      {"no compression when tabSize <= 0", -4, {Repeat(' ', 8) + "x"}, Repeat(' ', 8) + "x\r\n"},
      {"CR LF after every line, last too", 4, {"a", "b"}, "a\r\nb\r\n"},
      {"a line longer than the line buffer",
       4,
       {Repeat(' ', 8) + Repeat('x', 200) + " \t"},
       "\t\t" + Repeat('x', 200) + "\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Buffer b(100, 78, c.tabSize);
    b.Set(c.lines);
    ASSERT_TRUE(SaveTextFile(b.s, dos::Resolve("T.VBK"))) << c.what;
    EXPECT_EQ(dir.Read("T.VBK"), c.bytes) << c.what;
    EXPECT_EQ(Lines(b.s), c.lines) << c.what << ": the text itself is not changed";
  }
}

TEST(SaveTextFile, LoadAndSaveRoundTrip) {
  // The first save may change a note: inner tabs become spaces, a final 0x1A goes, a missing last
  // line end is added, and 158 characters become two lines of 79. Whatever comes out must then
  // survive another load and save unchanged.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\tb\r\n", "a   b\r\n"},
      {"\t\tdiep\r\n", "\t\tdiep\r\n"},
      {"boven\r\nonder\x1A", "boven\r\nonder\r\n"},
      {"geen einde", "geen einde\r\n"},
      // Lines as long as the window's width + 1 (79), and twice that, come back as they were.
      {Repeat('x', 79) + "\r\n" + Repeat('y', 79) + "\r\n",
       Repeat('x', 79) + "\r\n" + Repeat('y', 79) + "\r\n"},
      {Repeat('x', 158) + "\r\n", Repeat('x', 79) + "\r\n" + Repeat('x', 79) + "\r\n"},
      {"\t" + Repeat('z', 75) + "\r\n", "\t" + Repeat('z', 75) + "\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("T.VBK", c.in);
    Buffer b;
    ASSERT_EQ(LoadTextFile(b.s, dos::Resolve("T.VBK")), LoadResult::Loaded);
    ASSERT_TRUE(SaveTextFile(b.s, dos::Resolve("T.VBK")));
    EXPECT_EQ(dir.Read("T.VBK"), c.out);
    // Saved again without a change, the note keeps its lines: it does not grow.
    Buffer again;
    ASSERT_EQ(LoadTextFile(again.s, dos::Resolve("T.VBK")), LoadResult::Loaded);
    ASSERT_TRUE(SaveTextFile(again.s, dos::Resolve("T.VBK")));
    EXPECT_EQ(dir.Read("T.VBK"), c.out);
  }
}

TEST(SaveTextFile, ALineStillBeingEditedIsWrittenFromTheBuffer) {
  TempDir dir;
  Buffer b;
  b.Set({"een", "oud", "drie"});
  // Sets up an unfinished edit by hand: heldLine names the table line that lineBuffer stands for,
  // and lineDirty marks the buffer as newer. The save must write the buffer in place of "oud",
  // trimming its trailing blanks like those of any other line.
  b.s.heldLine = 1;
  std::snprintf(b.s.lineBuffer, sizeof b.s.lineBuffer, "nieuw  ");
  b.s.lineDirty = true;
  ASSERT_TRUE(SaveTextFile(b.s, dos::Resolve("T.VBK")));
  EXPECT_EQ(dir.Read("T.VBK"), "een\r\nnieuw\r\ndrie\r\n");
}

TEST(SaveTextFile, AFailedWriteLeavesTheOldFileAndTheText) {
  TempDir dir;
  const std::string old = "oude tekst\r\n";
  Buffer b;
  b.Set({"nieuwe tekst", "regel twee"});

  // How many write-side operations a complete save takes; each one in turn fails.
  dir.Write("T.VBK", old);
  // The old file is already there, so the count is for replacing a note, which is what the loop
  // below does.
  long before = dos::WriteOperationCount();
  ASSERT_TRUE(SaveTextFile(b.s, dos::Resolve("T.VBK")));
  long operations = dos::WriteOperationCount() - before;
  // With a count of zero the loop would not run and the test would pass without checking anything.
  ASSERT_GT(operations, 0);

  for (long n = 1; n <= operations; ++n) {
    dir.Write("T.VBK", old);
    // Armed after the old file is put back, so that n counts from the save's own first operation.
    dos::FailNthWrite(n, ENOSPC);
    EXPECT_FALSE(SaveTextFile(b.s, dos::Resolve("T.VBK"))) << "operation " << n;
    dos::FailNthWrite(0, 0);
    EXPECT_EQ(dir.Read("T.VBK"), old) << "operation " << n;
    EXPECT_EQ(EntriesIn(dir.path()), 1) << "operation " << n << ": a temporary was left";
  }
  EXPECT_EQ(Lines(b.s), (std::vector<std::string>{"nieuwe tekst", "regel twee"}));
}

TEST(SaveTextFile, AMissingDirectoryFails) {
  TempDir dir;
  Buffer b;
  b.Set({"x"});
  EXPECT_FALSE(SaveTextFile(b.s, dos::Resolve("geen/T.VBK")));
  // The save must not create the missing directory on its own account.
  EXPECT_FALSE(dir.Exists("geen"));
}

// A saved text of more than two of the savers' writes, whose line end (or UTF-8 sequence) is cut
// by the end of the first write; lines of 60 characters, saved as they are.
std::string TextCutAtTheFirstWrite(const std::string& atTheCut) {
  std::string text;
  while (text.size() + 62 < dos::kSaveBufferSize - 1) text += Repeat('a', 60) + "\r\n";
  // Fills up to one byte short of the first write, so the first byte of atTheCut ends that write
  // and the second byte begins the next. The loop above leaves at most 62 characters to fill,
  // which keeps this line below the 79 at which loading would split it.
  text += Repeat('b', static_cast<int>(dos::kSaveBufferSize - 1 - text.size())) + atTheCut;
  while (text.size() < 2 * dos::kSaveBufferSize + 100) text += Repeat('c', 60) + "\r\n";
  return text;
}

TEST(SaveTextFile, ALongTextIsWrittenWholeAcrossItsWrites) {
  struct Case {
    const char* what;
    std::string cut;  // the two bytes on either side of the end of the first write
    bool secondName;  // saved in place
  } cases[] = {
      {"a line end cut by a write", "\r\n", false},
      {"a UTF-8 sequence cut by a write", "\xC3\xA9", false},
      {"in place, a line end cut by a write", "\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A CR LF at the cut is itself the line end, but the UTF-8 sequence needs one behind it, or
    // the line would run on into the next.
    const std::string text = TextCutAtTheFirstWrite(c.cut == "\r\n" ? "\r\n" : c.cut + "\r\n");
    // Guards the helper's arithmetic: if the cut fell elsewhere, the cases would pass without
    // testing it.
    ASSERT_EQ(text.substr(dos::kSaveBufferSize - 1, 2), c.cut);
    TempDir dir;
    ScopedEnv stateHome("XDG_STATE_HOME");
    stateHome.Set(dir.path() + "/state");
    dir.Write("T.VBK", text);
    if (c.secondName) {
      // A hard link gives the file a second name. Replacing the note by a rename would leave
      // T2.VBK with the old bytes, so such a note must be written in place, and both names are
      // read back below.
      ASSERT_EQ(link("T.VBK", "T2.VBK"), 0);
    }
    Buffer b(5000);
    ASSERT_EQ(LoadTextFile(b.s, dos::Resolve("T.VBK")), LoadResult::Loaded);
    // One character more on the first line, so that the save must write every byte anew.
    ASSERT_EQ(LineText(b.s, 0)[0], 'a');
    FetchLine(b.s);
    b.s.lineBuffer[0] = 'x';
    b.s.lineDirty = true;
    std::string saved = text;
    saved[0] = 'x';
    dos::SaveReport report;
    ASSERT_TRUE(SaveTextFile(b.s, dos::Resolve("T.VBK"), &report));
    EXPECT_EQ(report.way, c.secondName ? dos::SaveWay::kInPlace : dos::SaveWay::kRenamed);
    EXPECT_TRUE(dir.Read("T.VBK") == saved);
    if (c.secondName) {
      EXPECT_TRUE(dir.Read("T2.VBK") == saved);
    }
    // A write that fails after the first leaves the note as it was (in place, behind the copy of
    // the old bytes).
    const int entries = EntriesIn(dir.path());
    // An in-place save first copies the old file, which by now has the size of saved, and those
    // bytes count towards the limit as well.
    const size_t copy = c.secondName ? saved.size() : 0;
    // One byte beyond the copy and the first full write, so the failure comes when part of the new
    // text has already gone out.
    dos::FailWriteAfterBytes(static_cast<int64_t>(copy + dos::kSaveBufferSize) + 1, EIO);
    b.s.lineBuffer[0] = 'y';
    EXPECT_FALSE(SaveTextFile(b.s, dos::Resolve("T.VBK")));
    dos::FailWriteAfterBytes(-1, 0);
    EXPECT_TRUE(dir.Read("T.VBK") == saved);
    // Compared with the count before the save, because the directory may also hold the second name
    // and the state directory.
    EXPECT_EQ(EntriesIn(dir.path()), entries) << "a temporary was left";
  }
}

TEST(CompressLeadingSpaces, OnlyTheLeadingRun) {
  // Only whole tab sizes in the leading run are replaced: six spaces at size 3 give two tabs,
  // three at size 4 give none, and size 0 leaves the line alone. Spaces behind the first other
  // character stay.
  struct Case {
    const char* in;
    int tabSize;
    const char* out;
  } cases[] = {
      {"", 4, ""},
      {"   x", 4, "   x"},
      {"    x    y", 4, "\tx    y"},
      {"         x", 4, "\t\t x"},
      {"        ", 4, "\t\t"},
      {"      x", 3, "\t\tx"},
      {"     x", 0, "     x"},
  };
  for (const Case& c : cases) {
    // The line is changed in place, which works because compressing can only shorten it.
    char line[64];
    std::snprintf(line, sizeof line, "%s", c.in);
    CompressLeadingSpaces(line, c.tabSize);
    EXPECT_STREQ(line, c.out) << '"' << c.in << "\" tab " << c.tabSize;
  }
}

// ---- line operations ----

TEST(JoinLines, RefusedAt158Characters) {
  // The sum decides, not either length: 80 + 77 = 157 is joined, while 80 + 78 and 157 + 1 reach
  // 158 and are refused. The line "rest" shows that what lies below moves up after a join and
  // stays put after a refusal.
  struct Case {
    int first, second;
    bool joined;
  } cases[] = {{80, 78, false}, {80, 77, true}, {0, 157, true}, {157, 1, false}};
  for (const Case& c : cases) {
    Buffer b;
    b.Set({Repeat('a', c.first), Repeat('b', c.second), "rest"});
    EXPECT_EQ(JoinLines(b.s, 0), c.joined) << c.first << " + " << c.second;
    if (c.joined) {
      EXPECT_EQ(Lines(b.s),
                (std::vector<std::string>{Repeat('a', c.first) + Repeat('b', c.second), "rest"}));
    } else {
      EXPECT_EQ(b.s.lineCount, 3);
      EXPECT_EQ(LineLength(b.s, 0), c.first);
    }
  }
}

TEST(JoinLines, NeedsALineBelow) {
  Buffer b;
  b.Set({"een"});
  EXPECT_FALSE(JoinLines(b.s, 0));
  // Adds a second line below "een", so index 1 is now the last line and again has nothing to join
  // with.
  b.Set({"twee"});
  EXPECT_FALSE(JoinLines(b.s, 1));
  EXPECT_FALSE(JoinLines(b.s, -1));
  EXPECT_EQ(Lines(b.s), (std::vector<std::string>{"een", "twee"}));
}

TEST(SplitLine, MovesTheRestToANewLineBelow) {
  // A column past the end counts as the end: 50 in the 7 characters of "eenvoud" leaves the line
  // whole and puts an empty one below it. Column 0 puts the empty line above.
  struct Case {
    int column;
    std::vector<std::string> lines;
  } cases[] = {
      {3, {"boven", "een", "voud", "onder"}},
      {0, {"boven", "", "eenvoud", "onder"}},
      {50, {"boven", "eenvoud", "", "onder"}},
  };
  for (const Case& c : cases) {
    Buffer b;
    b.Set({"boven", "eenvoud", "onder"});
    EXPECT_TRUE(SplitLine(b.s, 1, c.column));
    EXPECT_EQ(Lines(b.s), c.lines) << "column " << c.column;
  }
}

TEST(SplitLine, RefusesWithoutChangingAnything) {
  {
    Buffer b(2);
    b.Set({"een", "twee"});
    EXPECT_FALSE(SplitLine(b.s, 0, 1)) << "table full";
    EXPECT_FALSE(SplitLine(b.s, 2, 0)) << "no such line";
    EXPECT_EQ(Lines(b.s), (std::vector<std::string>{"een", "twee"}));
  }
  {
    Buffer b;
    b.Set({"een", "twee"});
    // A split needs a copy for each half. The first succeeds and the second fails, so the line may
    // be replaced only once both exist.
    heap::FailNth(2);
    EXPECT_FALSE(SplitLine(b.s, 0, 1)) << "no memory";
    heap::FailNth(0);
    EXPECT_EQ(Lines(b.s), (std::vector<std::string>{"een", "twee"}));
  }
}

TEST(CommitLine, KeepsTheBufferDirtyWhenMemoryRunsOut) {
  Buffer b;
  b.Set({"oud"});
  FetchLine(b.s);
  std::snprintf(b.s.lineBuffer, sizeof b.s.lineBuffer, "nieuw");
  b.s.lineDirty = true;
  // The copy of the new text is the commit's first allocation. When it fails, the old line must
  // stay in the table and the buffer must stay dirty, so that the edit is not lost and the same
  // call can succeed later.
  heap::FailNth(1);
  EXPECT_FALSE(CommitLine(b.s));
  heap::FailNth(0);
  EXPECT_TRUE(b.s.lineDirty);
  EXPECT_STREQ(LineText(b.s, 0), "oud");
  EXPECT_TRUE(CommitLine(b.s));
  EXPECT_FALSE(b.s.lineDirty);
  EXPECT_STREQ(LineText(b.s, 0), "nieuw");
}

// ---- recovery ----

TEST(RecoveryFile, BesideTheNoteInTheSavedFormat) {
  TempDir dir;
  dir.Write("sub/notitie.vbk", "oud\r\n");
  Buffer b;
  b.Set({"         ingesprongen", "bewerkt"});
  b.s.heldLine = 1;
  std::snprintf(b.s.lineBuffer, sizeof b.s.lineBuffer, "nog niet bewaard ");
  b.s.lineDirty = true;
  EXPECT_EQ(RecoveryFileName(dos::Resolve("SUB/NOTITIE.VBK")), "sub/notitie.vbk.herstel");
  ASSERT_TRUE(WriteRecoveryFile(b.s, dos::Resolve("SUB/NOTITIE.VBK")));
  EXPECT_EQ(dir.Read("sub/notitie.vbk.herstel"), "\t\t ingesprongen\r\nnog niet bewaard\r\n");
  EXPECT_EQ(dir.Read("sub/notitie.vbk"), "oud\r\n");
}

TEST(RecoveryFile, TheNewestOfTheNotesOwnIsFound) {
  struct File {
    const char* name;
    time_t modified;
  };
  // A numbered recovery file counts only with digits behind the last dot, so ".oud" and a bare dot
  // are passed over, as are files that belong to another name or lie in another folder.
  struct Case {
    const char* what;
    std::vector<File> files;
    const char* found;  // "" for none
  } cases[] = {
      {"none", {}, ""},
      {"the first", {{"sub/notitie.vbk.herstel", 1000}}, "sub/notitie.vbk.herstel"},
      {"the newest by time, not by number",
       {{"sub/notitie.vbk.herstel", 3000},
        {"sub/notitie.vbk.herstel.2", 1000},
        {"sub/notitie.vbk.herstel.10", 2000}},
       "sub/notitie.vbk.herstel"},
      {"a numbered one",
       {{"sub/notitie.vbk.herstel", 1000}, {"sub/notitie.vbk.herstel.3", 2000}},
       "sub/notitie.vbk.herstel.3"},
      {"not another note's, nor other names",
       {{"sub/ander.vbk.herstel", 5000},
        {"sub/notitie.vbk.herstel.oud", 5000},
        {"sub/notitie.vbk.herstel.", 5000},
        {"sub/xnotitie.vbk.herstel", 5000},
        {"notitie.vbk.herstel", 5000}},
       ""},
  };
  ScopedEnv stateHome("XDG_STATE_HOME");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Points the state directory into the temporary one, so that recovery files in the real one
    // cannot be found by the search.
    stateHome.Set(dir.path() + "/state");
    dir.Write("sub/notitie.vbk", "oud\r\n");
    for (const File& f : c.files) {
      dir.Write(f.name, "gered\r\n");
      // Sets the modification time explicitly, since files written one after another could
      // otherwise carry the same time. UTIME_OMIT leaves the access time as it is.
      struct timespec times[2] = {{0, UTIME_OMIT}, {f.modified, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, f.name, times, 0), 0);
    }
    EXPECT_EQ(FindRecoveryFile(dos::Resolve("SUB/NOTITIE.VBK")), c.found);
  }
}

// A recovery file is read back as the user's own text: a link of its name (to a private file of
// the user's, to be copied into a shared note) or another user's file is never offered.
TEST(RecoveryFile, OnlyTheUsersOwnRegularFileIsOffered) {
  ScopedEnv stateHome("XDG_STATE_HOME");
  TempDir dir;
  stateHome.Set(dir.path() + "/state");
  dir.Write("notitie.vbk", "oud\r\n");
  dir.Write("geheim", "prive\r\n");
  // The target is a regular file of the same user, so only the link itself can be the reason for
  // refusal.
  ASSERT_EQ(symlink("geheim", "notitie.vbk.herstel"), 0);
  EXPECT_EQ(FindRecoveryFile("notitie.vbk"_disk), dos::DiskPath()) << "a link";
  dir.Write("notitie.vbk.herstel.2", "gered\r\n");
  EXPECT_EQ(FindRecoveryFile("notitie.vbk"_disk), "notitie.vbk.herstel.2");
  // Giving a file to another user normally needs root, so without it this last check is skipped.
  if (geteuid() == 0 && chown("notitie.vbk.herstel.2", 65534, 65534) == 0) {
    EXPECT_EQ(FindRecoveryFile("notitie.vbk"_disk), dos::DiskPath()) << "another user's file";
  }
}

// The version of the note a recovery file was made from is kept beside it, never in it, and is
// taken only for the very file it was written with.
TEST(RecoveryFile, RecordsTheVersionOfTheNoteItWasMadeFrom) {
  struct Case {
    const char* what;
    // Runs with the temporary directory as the current one, which is why the cases can use bare
    // file names.
    std::function<void()> after;  // what happens between writing and reading the record
    bool recorded;
  } cases[] = {
      {"as written", [] {}, true},
      {"a recovery file of an earlier build: none",
       [] { ASSERT_EQ(unlink("notitie.vbk.herstel.versie"), 0); }, false},
      {"the recovery file made anew under its name: the record is not its own",
       [] {
         // Renaming keeps the first file in existence, so the copy cannot receive its inode
         // number. Name and bytes are the same as before, which shows that the record is tied to
         // the file itself and not to its contents.
         ASSERT_EQ(rename("notitie.vbk.herstel", "weg"), 0);
         ASSERT_TRUE(std::filesystem::copy_file("weg", "notitie.vbk.herstel"));
       },
       false},
      {"a link in the record's place",
       [] {
         // The link leads to the genuine record, so it must be refused for being a link and not
         // for what it holds.
         ASSERT_EQ(rename("notitie.vbk.herstel.versie", "elders"), 0);
         ASSERT_EQ(symlink("elders", "notitie.vbk.herstel.versie"), 0);
       },
       false},
      {"a damaged record",
       [] {
         std::FILE* f = std::fopen("notitie.vbk.herstel.versie", "wb");
         ASSERT_NE(f, nullptr);
         std::fputs("vindbak-versie 1 12 x\n", f);
         std::fclose(f);
       },
       false},
  };
  ScopedEnv stateHome("XDG_STATE_HOME");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    stateHome.Set(dir.path() + "/state");
    dir.Write("notitie.vbk", "oud\r\n");
    // The true asks for a version with a content hash, as the check of read.hashed below confirms.
    const dos::FileVersion madeFrom = dos::VersionOf("notitie.vbk"_disk, true);
    Buffer b;
    b.Set({"gered"});
    dos::DiskPath where;
    ASSERT_TRUE(WriteRecoveryFile(b.s, "notitie.vbk"_disk, &where, &madeFrom));
    EXPECT_EQ(where, "notitie.vbk.herstel");
    EXPECT_EQ(dir.Read("notitie.vbk.herstel"), "gered\r\n") << "the text alone, byte for byte";
    c.after();
    dos::FileVersion read;
    EXPECT_EQ(ReadRecoveryVersion(where, read), c.recorded);
    if (c.recorded) {
      EXPECT_TRUE(read == madeFrom);
      EXPECT_TRUE(read.hashed);
      dir.Write("notitie.vbk", "new\r\n");  // same size, same second
      // Both texts are 5 bytes long and may share a time stamp, so the hash is what tells them
      // apart.
      EXPECT_FALSE(read == dos::VersionOf("notitie.vbk"_disk, true));
    }
    // Holds in the cases without a usable record too: the recovery file is still offered, only
    // without a known version.
    EXPECT_EQ(FindRecoveryFile("notitie.vbk"_disk), where) << "the record is no recovery file";
    EXPECT_TRUE(DeleteRecoveryFile(where));
    EXPECT_FALSE(dir.Exists("notitie.vbk.herstel"));
    // Deleting must take a valid record along with its recovery file. In the other cases nothing
    // is asserted about what lies under the record's name.
    if (c.recorded) {
      EXPECT_FALSE(dir.Exists("notitie.vbk.herstel.versie"));
    }
  }
}

TEST(RecoveryFile, InTheStateDirectoryOnlyTheNotesOwnIsFound) {
  std::string deep;
  // 30 times 9 characters make 270, more than the 255 bytes a file name can usually have, so the
  // whole path cannot serve as the name of the spare file.
  for (int i = 0; i < 30; ++i) deep += "dddddddd/";
  // Each pair is chosen to collide under a simple naming scheme. Were '/' written as '%' and '%'
  // doubled, "sub/%notitie.vbk" and "sub%/notitie.vbk" would both become "sub%%%notitie.vbk". The
  // two long paths differ only in their first letter, so a name cut down to its end would be the
  // same for both.
  struct Case {
    const char* what;
    std::string note;   // on disk, under the temporary directory
    std::string other;  // another note's path there, whose recovery file must not be offered
  } cases[] = {
      {"a '%' in a folder's name", "sub/notitie.vbk", "sub%notitie.vbk"},
      {"a '%' after a folder", "sub/%notitie.vbk", "sub%/notitie.vbk"},
      {"a long path with the same end", "a/" + deep + "notitie.vbk", "b/" + deep + "notitie.vbk"},
  };
  ScopedEnv stateHome("XDG_STATE_HOME");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    stateHome.Set(dir.path() + "/state");
    dir.Write(c.note, "oud\r\n");
    std::string upper = c.note;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const dos::DiskPath state = dos::StateDirectory();
    // Builds the place in the state directory from the full path as spelled on disk, which the
    // search must also arrive at from the name in capitals.
    const auto spare = [&](const std::string& note) {
      return state / dos::SpareName(dos::DiskPath::FromDisk(dir.path() + "/" + note));
    };
    // Only the other note's recovery file exists at this point, so anything found would be the
    // wrong text. An empty path from WriteNewFile means that it failed, and the check after it
    // would then prove nothing.
    ASSERT_FALSE(dos::WriteNewFile(spare(c.other), ".herstel", "ander\r\n").Empty());
    EXPECT_EQ(FindRecoveryFile(dos::Resolve(upper)), dos::DiskPath());
    // The note's own, however long its path.
    const dos::DiskPath own = dos::WriteNewFile(spare(c.note), ".herstel", "gered\r\n");
    ASSERT_FALSE(own.Empty());
    // The other note's file is still there, so the search has to choose the right one of the two.
    EXPECT_EQ(FindRecoveryFile(dos::Resolve(upper)), own);
  }
}

}  // namespace
