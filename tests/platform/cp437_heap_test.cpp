/*
 * Checks three separate parts of the platform layer: the code page 437 conversions, the counted
 * heap with its strings, and the key codes. The heap's failure counter is shared state, so the
 * test that arms it also disarms it.
 */
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/heap.h"
#include "platform/keys.h"

TEST(Cp437, EveryByteRoundTripsThroughUtf8) {
  for (int c = 1; c < 256; ++c) {
    std::string one(1, static_cast<char>(c));
    // Starts as the wrong answer, so the conversion has to set it.
    bool lossless = false;
    EXPECT_EQ(cp437::FromUtf8(cp437::ToUtf8(one), &lossless), one) << "byte " << c;
    EXPECT_TRUE(lossless) << "byte " << c;
  }
}

TEST(Cp437, GlyphsTheScreensUse) {
  struct Case {
    uint8_t byte;
    char32_t cp;
  } cases[] = {{0x10, 0x25BA}, {0x18, 0x2191}, {0x19, 0x2193}, {0x11, 0x25C4}, {0x89, 0x00EB},
               {0xA2, 0x00F3}, {0xC4, 0x2500}, {0xCD, 0x2550}, {0xB0, 0x2591}, {0xDB, 0x2588},
               {0x7F, 0x2302}, {0xFF, 0x00A0}};
  for (const Case& c : cases) EXPECT_EQ(cp437::ToUnicode(c.byte), c.cp) << int(c.byte);
}

TEST(Cp437, CharactersCp437LacksAreDropped) {
  bool lossless = true;
  EXPECT_EQ(cp437::FromUtf8("a\xE2\x82\xAC" "b", &lossless), "ab");  // the euro sign
  EXPECT_FALSE(lossless);
  EXPECT_EQ(cp437::FromUtf8("Financi\xC3\xABn"), "Financi\x89n");
}

// AsciiUpper changes a to z only; FoldCase also takes letters such as 0x82 to their capital 0x90.
// 0x89 has no capital in the code page and stays itself.
TEST(Cp437, CaseFoldingOfLettersWithBothCases) {
  struct Case {
    uint8_t in, ascii, folded;
  } cases[] = {
      {'a', 'A', 'A'},    {'z', 'Z', 'Z'},    {'A', 'A', 'A'},    {'m', 'M', 'M'},
      {'@', '@', '@'},    {'[', '[', '['},    {'`', '`', '`'},    {'{', '{', '{'},
      {'1', '1', '1'},    {0x81, 0x81, 0x9A}, {0x82, 0x82, 0x90}, {0x84, 0x84, 0x8E},
      {0x86, 0x86, 0x8F}, {0x87, 0x87, 0x80}, {0x91, 0x91, 0x92}, {0x94, 0x94, 0x99},
      {0xA4, 0xA4, 0xA5}, {0x9A, 0x9A, 0x9A}, {0x89, 0x89, 0x89}, {0xE1, 0xE1, 0xE1},
      {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437::AsciiUpper(c.in), c.ascii) << int(c.in);
    EXPECT_EQ(cp437::FoldCase(c.in), c.folded) << int(c.in);
  }
  // Every byte folds to a byte that folds to itself, and only letters change.
  for (int c = 0; c < 256; ++c) {
    uint8_t f = cp437::FoldCase(static_cast<uint8_t>(c));
    EXPECT_EQ(cp437::FoldCase(f), f) << c;
    if (c < 0x80 && !(c >= 'a' && c <= 'z')) {
      EXPECT_EQ(f, c) << c;
    }
  }
}

// The count starts at FailNth: a is the first allocation, b the second and fails, and c succeeds
// again. Two strings are then alive.
TEST(Heap, NthAllocationFailsOnceAndStringsAreExact) {
  long live = heap::LiveAllocations();
  heap::FailNth(2);
  HeapString a, b, c;
  EXPECT_TRUE(a.Assign("een"));
  EXPECT_FALSE(b.Assign("twee"));
  EXPECT_TRUE(b.Empty());
  EXPECT_TRUE(c.Assign("drie"));
  EXPECT_EQ(a.size(), 3u);
  EXPECT_STREQ(c.c_str(), "drie");
  heap::FailNth(0);
  EXPECT_EQ(heap::LiveAllocations(), live + 2);
  a.Reset();
  c.Reset();
  EXPECT_EQ(heap::LiveAllocations(), live);
  EXPECT_EQ(heap::Allocate(0), nullptr);  // an empty allocation counts as failed
}

// The scan code is the high byte and the character the low one: j is 0x24 and 0x6A. 0x89 gets no
// scan code, so its high byte is 0.
TEST(Keys, CharactersCarryTheirScanCodes) {
  EXPECT_EQ(key::ForCharacter('j'), 0x246A);
  EXPECT_EQ(key::ForCharacter('J'), 0x244A);
  EXPECT_EQ(key::ForCharacter(' '), key::kSpace);
  EXPECT_EQ(key::ForCharacter(0x0D), key::kEnter);
  EXPECT_EQ(key::ForCharacter(25), key::kCtrlY);
  EXPECT_EQ(key::ForCharacter(0x89), 0x0089);
}
