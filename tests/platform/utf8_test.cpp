/*
 * Checks, on tables of cases, which bytes utf8::Decode takes as a character, what utf8::Encode
 * writes, and that cp437::FromUtf8 is as strict. Decode is tried on bytes written out by hand as
 * well as on what Encode made, so the round trip does not stand alone.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cp437.h"

namespace {

TEST(Utf8, DecodesWellFormedSequencesOnlyAndSaysWhereOneIsCutShort) {
  // E2 announces three bytes: in E2 82 ( the third does not fit, so two are passed over and the (
  // is left to be read by itself. E0 80 does not count as cut short: after E0 a second byte below
  // A0 is overlong whatever follows, so just the lead is passed over.
  struct Case {
    const char* what;
    std::string bytes;
    size_t length;    // 0: no character
    char32_t cp;      // when length > 0
    bool cut;         // s ends inside a sequence that is well formed so far
    size_t passOver;  // InvalidLength, when length is 0
  } cases[] = {
      {"ASCII", "A!", 1, 'A', false, 0},
      {"two bytes", "\xC3\xAB", 2, 0xEB, false, 0},
      {"three bytes", "\xE2\x82\xAC", 3, 0x20AC, false, 0},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600, false, 0},
      {"the last code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF, false, 0},
      {"the smallest of three bytes", "\xE0\xA0\x80", 3, 0x800, false, 0},
      {"overlong two", "\xC1\x81", 0, 0, false, 1},
      {"overlong three", "\xE0\x81\x81", 0, 0, false, 1},
      {"overlong four", "\xF0\x80\x81\x81", 0, 0, false, 1},
      {"a surrogate", "\xED\xA0\x80", 0, 0, false, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0, false, 1},
      {"no lead byte", "\xF5\x80\x80\x80", 0, 0, false, 1},
      {"a stray continuation",
       "\x80"
       "A",
       0, 0, false, 1},
      {"broken off after two", "\xE2\x82(", 0, 0, false, 2},
      {"cut short", "\xE2\x82", 0, 0, true, 2},
      {"cut short after the lead", "\xF0", 0, 0, true, 1},
      {"cut short but overlong", "\xE0\x80", 0, 0, false, 1},
      {"nothing", "", 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    char32_t cp = 0;
    bool cut = false;
    EXPECT_EQ(utf8::Decode(c.bytes, cp, &cut), c.length) << c.what;
    EXPECT_EQ(cut, c.cut) << c.what;
    if (c.length > 0) {
      EXPECT_EQ(static_cast<uint32_t>(cp), static_cast<uint32_t>(c.cp)) << c.what;
    } else {
      EXPECT_EQ(utf8::InvalidLength(c.bytes), c.passOver) << c.what;
    }
  }
}

TEST(Utf8, EncodesEveryLengthAndDecodesBackToTheSameCodePoint) {
  // The values stand on both sides of each step in length: 7F and 80, 7FF and 800, FFFF and 10000.
  struct Case {
    char32_t cp;
    size_t length;
  } cases[] = {{0, 1},      {0x7F, 1},   {0x80, 2},    {0x7FF, 2},   {0x800, 3},
               {0xFFFD, 3}, {0xFFFF, 3}, {0x10000, 4}, {0x10FFFF, 4}};
  for (const Case& c : cases) {
    std::string bytes;
    utf8::Encode(c.cp, bytes);
    EXPECT_EQ(bytes.size(), c.length) << std::hex << static_cast<uint32_t>(c.cp);
    // No case holds 1, so a Decode that leaves back alone fails, also for code point 0.
    char32_t back = 1;
    EXPECT_EQ(utf8::Decode(bytes, back), c.length) << std::hex << static_cast<uint32_t>(c.cp);
    EXPECT_EQ(static_cast<uint32_t>(back), static_cast<uint32_t>(c.cp));
  }
}

// Code page 437 text from UTF-8 takes the same strict reading: an overlong form is no letter.
TEST(Utf8, CodePage437TakesOnlyWellFormedText) {
  // What cannot be converted is dropped and the text around it kept. C3 AB becomes 89, while E0 83
  // AB, the same letter in three bytes, gives nothing.
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp437;
    bool lossless;
  } cases[] = {
      {"letters", "Financi\xC3\xABn", "Financi\x89n", true},
      {"an overlong A", "x\xC1\x81y", "xy", false},
      {"an overlong e-diaeresis", "\xE0\x83\xAB", "", false},
      {"a surrogate",
       "a\xED\xA0\x80"
       "b",
       "ab", false},
      {"cut short at the end", "ab\xE2\x82", "ab", false},
      {"a character code page 437 lacks", "\xE2\x82\xAC", "", false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so a FromUtf8 that does not set it fails either
    // way.
    bool lossless = !c.lossless;
    EXPECT_EQ(cp437::FromUtf8(c.utf8, &lossless), c.cp437) << c.what;
    EXPECT_EQ(lossless, c.lossless) << c.what;
  }
}

}  // namespace
