/*
 * Checks the small helpers behind names, dates and keyword order with tables of inputs and
 * expected outputs. The helpers that change text work in place, so each case is first copied into
 * a local buffer larger than its text, and the returned pointer is checked as well as the
 * characters. Bytes above 127 recur in the cases because ASCII case changes must leave them alone.
 * The comparison of keywords is tested by itself first; the sort is then held against std::sort
 * using that same comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "index/index_file.h"
#include "platform/names.h"

namespace {

// The DOS date word: seven bits for the year since 1980, four for the month, five for the day. 3
// February 1995 gives 15 << 9 | 2 << 5 | 3 = 7747. The year has to lie in 1980 to 2107 to fit.
uint16_t PackDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
// Five bits for the hour, six for the minute, five for half the seconds. In 14:05:07 the 7 is
// stored as 3 and comes back as 6.
uint16_t PackTime(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

// From 16:00 on the hour reaches the top bit of the time word, so a signed reading would go wrong
// there. The year shows its last two digits only: 2000 gives 00 and 2107 gives 07.
TEST(FormatDosStamp, DayMonthTwoDigitYearAndEvenSeconds) {
  struct Case {
    int y, mo, d, h, mi, s;
    const char* text;
  } cases[] = {
      {1995, 2, 3, 14, 5, 7, "03.02.95 14:05:06"},  // DOS keeps seconds in steps of two
      {1980, 1, 1, 0, 0, 0, "01.01.80 00:00:00"},   // the first DOS date
      {1999, 12, 31, 23, 59, 59, "31.12.99 23:59:58"},
      {2000, 1, 9, 16, 30, 0, "09.01.00 16:30:00"},  // hour with bit 15 set
      {2024, 10, 15, 8, 7, 6, "15.10.24 08:07:06"},
      {2107, 12, 31, 23, 59, 58, "31.12.07 23:59:58"},  // the last DOS year
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDosStamp(PackDate(c.y, c.mo, c.d), PackTime(c.h, c.mi, c.s)), c.text) << c.text;
  }
}

// Only the first character can become a capital: a digit there uses up the place, and a letter
// after a space stays small. The literal with 0x8E is split because a hex escape would otherwise
// take the B and C as more digits.
TEST(CapitaliseName, FirstCapitalRestSmallAsciiOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"NOTITIE1.VBK", "Notitie1.vbk"},
      {"notes.vbk", "Notes.vbk"},
      {"MiXeD NaAm.VbK", "Mixed naam.vbk"},
      {"1NAAM.VBK", "1naam.vbk"},
      {"\x8E"
       "BC.VBK",
       "\x8E"
       "bc.vbk"},  // CP437 letters are not touched
      {"", ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::strcpy(buffer, c.in);
    // Both sides are char pointers, so this compares addresses: the function has to return the
    // buffer it was given.
    EXPECT_EQ(CapitaliseName(buffer), buffer);
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
}

TEST(UpperCasePathToName, UpperCasesInPlaceAndReturnsThePartBehindTheLastSlash) {
  struct Case {
    const char* in;
    const char* whole;
    const char* base;
  } cases[] = {
      {"naam.vbk", "NAAM.VBK", "NAAM.VBK"},
      {"sub/dir/naam.vbk", "SUB/DIR/NAAM.VBK", "NAAM.VBK"},
      {"Financi\x89n/x y.vbk", "FINANCI\x89N/X Y.VBK", "X Y.VBK"},
      {"dir/", "DIR/", ""},
      {"/abs", "/ABS", "ABS"},
      {"back\\slash", "BACK\\SLASH", "BACK\\SLASH"},  // a backslash is part of a Unix name
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::strcpy(buffer, c.in);
    char* base = UpperCasePathToName(buffer);
    EXPECT_STREQ(buffer, c.whole) << c.in;
    EXPECT_STREQ(base, c.base) << c.in;
    // The end itself is allowed: for a path ending in a slash the returned part is empty and
    // points at the closing NUL.
    EXPECT_TRUE(base >= buffer && base <= buffer + std::strlen(buffer)) << c.in;
  }
}

TEST(FileNamePart, ThePartBehindTheLastSlashInPlace) {
  struct Case {
    const char* in;
    const char* part;
  } cases[] = {
      {"naam.vbk", "naam.vbk"},
      {"sub/dir/Naam.vbk", "Naam.vbk"},
      {"dir/", ""},
      {"/abs", "abs"},
      {"", ""},
      {"back\\slash", "back\\slash"},
      {"a.d/b.e/c", "c"},
      {"Financi\x89n/x y.vbk", "x y.vbk"},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::strcpy(buffer, c.in);
    char* part = FileNamePart(buffer);
    // The cast picks the overload for const paths, which must find the same place as the other.
    const char* constPart = FileNamePart(static_cast<const char*>(buffer));
    EXPECT_STREQ(part, c.part) << c.in;
    EXPECT_EQ(part, constPart) << c.in;
    // The part runs to the end of the path, so its offset is the difference in length: 16 - 8 = 8
    // for "sub/dir/Naam.vbk".
    EXPECT_EQ(part, buffer + std::strlen(c.in) - std::strlen(c.part)) << "a pointer into the path";
    EXPECT_STREQ(buffer, c.in) << "the path is not changed";
  }
}

// The characters @ [ ` and { are the direct neighbours of A to Z and a to z, so a range one too
// wide on any side shows.
TEST(UpperCaseAscii, AsciiLettersOnlyInPlace) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"sub/dir/naam.vbk", "SUB/DIR/NAAM.VBK"},
      {"Financi\x89n \x84x", "FINANCI\x89N \x84X"},  // CP437 letters are not touched
      {"@[`{ 09", "@[`{ 09"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::strcpy(buffer, c.in);
    EXPECT_EQ(UpperCaseAscii(buffer), buffer);
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
}

// The last dot counts, and only behind the last slash: "map.d/notitie" gets an extension added and
// keeps its directory whole. A name ending in a dot has that dot replaced, not doubled.
TEST(ReplaceExtension, WorksOnTheDotOfTheFileNameOnly) {
  struct Case {
    const char* in;
    const char* extension;
    const char* out;
  } cases[] = {
      {"notitie.txt", ".VBK", "notitie.VBK"},
      {"notitie", ".PRN", "notitie.PRN"},
      {"a.b.c", ".PRN", "a.b.PRN"},
      {"map.d/notitie", ".PRN", "map.d/notitie.PRN"},
      {"map.d/notitie.vbk", ".PRN", "map.d/notitie.PRN"},
      {"/home/x.y/lange naam met spaties.VBK", ".PRN", "/home/x.y/lange naam met spaties.PRN"},
      {"notitie.", ".VBK", "notitie.VBK"},
  };
  for (const Case& c : cases) {
    // The result can be longer than the input, so the buffer needs room for the added extension
    // too.
    char buffer[128];
    std::strcpy(buffer, c.in);
    EXPECT_EQ(ReplaceExtension(buffer, c.extension), buffer);
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
}

// Brings a comparison's result down to -1, 0 or 1, so the cases rest on its sign and not on its
// size.
int Sign(int v) {
  return (v > 0) - (v < 0);
}

// Bytes have to compare as unsigned: as a signed char 0x89 would be negative and sort before "zz"
// instead of after it.
TEST(CompareKeywords, AsciiLettersFoldToCapitalsOtherBytesByCode) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "ABC", 0},
      {"Wendlex", "wENDLEX", 0},
      {"abc", "abd", -1},
      {"ab", "abc", -1},
      {" z", "a", -1},
      {"9", "A", -1},
      {"alfa", "_x", -1},  // 'a' compares as 'A' (0x41), below '_' (0x5F)
      {"z", "[", -1},      // 'z' compares as 'Z' (0x5A), below '[' (0x5B)
      {"\x89"
       "lan",
       "zz", 1},             // CP437 letters above 127 by their code
      {"\x84", "\x8E", -1},  // and not folded: a-umlaut and A-umlaut differ
      {"", "a", -1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    KeywordEntry a, b;
    // An empty text is not assigned, so the comparison also meets an entry whose keyword was never
    // set.
    if (*c.a) {
      ASSERT_TRUE(a.keyword.Assign(c.a));
    }
    if (*c.b) {
      ASSERT_TRUE(b.keyword.Assign(c.b));
    }
    EXPECT_EQ(Sign(CompareKeywords(a, b)), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
    // Swapping the two must turn the sign around; a sort cannot work with a comparison that
    // contradicts itself.
    EXPECT_EQ(Sign(CompareKeywords(b, a)), -c.sign) << '"' << c.b << "\" vs \"" << c.a << '"';
  }
}

TEST(SortKeywords, TheOrderOfASortOfTheEntriesTiesIncluded) {
  // Keywords alike without regard to case, alike for 8 or 16 bytes and then not, ending there,
  // CP437 letters: each entry told apart by its line, so the order of equal keywords shows.
  const char* words[] = {"Begroting",
                         "begroting",
                         "BEGROTING",
                         "Begrotin",
                         "Begroting personeel",
                         "begroting PERSONEEL",
                         "Begroting persone",
                         "Begroting personeel2",
                         "Begroting personee",
                         "abcdefghijklmnop",
                         "ABCDEFGHIJKLMNOP",
                         "abcdefghijklmno",
                         "abcdefghijklmnopq",
                         "abcdefgh",
                         "ABCDEFGH!",
                         "Financi\x89n",
                         "financi\x89n",
                         "\x84ra",
                         "\x8Era",
                         "_x",
                         "a",
                         "Z",
                         "z",
                         "["};
  // A fixed seed gives the same words in the same order on every run, so a failure can be
  // repeated.
  std::mt19937 random(7);
  for (int count : {24, 100, 3000}) {
    SCOPED_TRACE(count);
    auto sorted = std::make_unique<KeywordTable>();
    auto expected = std::make_unique<KeywordTable>();
    ASSERT_TRUE(sorted->Reserve() && expected->Reserve());
    for (int i = 0; i < count; ++i) {
      // The first 24 entries take each word once; the rest are drawn at random. With 3000 entries
      // a word comes up about 125 times, which gives long runs of equal keywords.
      const char* word = words[(i < 24 ? i : random()) % std::size(words)];
      for (KeywordTable* t : {sorted.get(), expected.get()}) {
        ASSERT_TRUE(t->table[i].keyword.Assign(word));
        t->table[i].line = static_cast<int16_t>(i);
      }
    }
    // The slots were filled directly, so the count has to be set by hand before the sort.
    sorted->keywordCount = expected->keywordCount = static_cast<int16_t>(count);
    SortKeywords(*sorted);
    // std::sort promises no order among equal keywords, but what it makes of one input with one
    // comparison is fixed. The check on the lines asks for that very order, so even a correct sort
    // that places ties differently, a stable one included, fails here.
    std::sort(
        expected->table.data(), expected->table.data() + count,
        [](const KeywordEntry& a, const KeywordEntry& b) { return CompareKeywords(a, b) < 0; });
    for (int i = 0; i < count; ++i) {
      ASSERT_STREQ(sorted->table[i].keyword.c_str(), expected->table[i].keyword.c_str()) << i;
      ASSERT_EQ(sorted->table[i].line, expected->table[i].line) << i;
    }
    sorted->Clear();
    expected->Clear();
  }
}

}  // namespace

// Names on standard error: a crafted one must not set the window title or colour the shell.
TEST(PrintableName, ControlCharactersAndStrayBytesAreEscaped) {
  // Bytes are escaped one by one as \x and two capital hex digits. U+009B is valid UTF-8 but a
  // control character, so both its bytes are escaped, while the euro sign passes unchanged. A
  // backslash is doubled, which keeps a real one apart from the start of an escape.
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"/home/ann/Financi\xc3\xabn/BEGROOT.VBK", "/home/ann/Financi\xc3\xabn/BEGROOT.VBK"},
      {"a\x1b]2;weg\x07"
       "b",
       "a\\x1B]2;weg\\x07b"},
      {"\x1b[41mrood", "\\x1B[41mrood"},
      {"tab\there\nnew\x7f", "tab\\x09here\\x0Anew\\x7F"},
      {"c1 \xc2\x9b"
       "31m",
       "c1 \\xC2\\x9B31m"},
      {"raw \x9b"
       "31m caf\xe9",
       "raw \\x9B31m caf\\xE9"},
      {"back\\slash", "back\\\\slash"},
      {"\xe2\x82\xac \xf0\x9f\x8d\xb0", "\xe2\x82\xac \xf0\x9f\x8d\xb0"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableName(c.name), c.shown) << c.shown;
}
