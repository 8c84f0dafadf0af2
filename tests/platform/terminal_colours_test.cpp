// How the PC's 16 colours reach terminals that have only 8, or none.
#include <gtest/gtest.h>

#include "platform/renderer.h"

namespace {

// ANSI colour numbers.
constexpr int8_t kBlack = 0, kRed = 1, kBlue = 4, kCyan = 6, kWhite = 7;

TEST(TerminalColours, EightColoursKeepEveryTextReadable) {
  struct Case {
    uint8_t attr;
    int8_t fg, bg;
    bool bold;
  } cases[] = {
      {0x70, kBlack, kWhite, false},  // window text
      {0x3E, 3, kCyan, true},         // yellow on cyan: brown made bright by bold
      {0x1F, kWhite, kBlue, true},    // the menu bar
      {0x74, kRed, kWhite, false},    // a hot key
      {0x3B, kWhite, kCyan, true},    // bright cyan on cyan: not cyan on cyan
      {0x19, kWhite, kBlue, true},    // bright blue on blue
      {0x7F, kBlack, kWhite, true},   // bright white on light grey: not white on white
      {0x08, kBlack, kBlack, true},   // the shadow stays dark
      {0xBB, kWhite, kCyan, true},    // a bright background is its dark twin
  };
  for (const Case& c : cases) {
    Pen p = PenFor(c.attr, ColourMode::k8, false);
    EXPECT_EQ(p.fg, c.fg) << std::hex << int(c.attr);
    EXPECT_EQ(p.bg, c.bg) << std::hex << int(c.attr);
    EXPECT_EQ(p.bold, c.bold) << std::hex << int(c.attr);
    if (c.attr != 0x08) {
      EXPECT_NE(p.fg, p.bg) << std::hex << int(c.attr);
    }
  }
}

TEST(TerminalColours, SixteenColoursAreTakenAsTheyAre) {
  Pen p = PenFor(0x3B, ColourMode::k16, false);
  EXPECT_EQ(p.fg, 14);
  EXPECT_EQ(p.bg, kCyan);
  EXPECT_FALSE(p.bold);
}

}  // namespace
