#include <gtest/gtest.h>

#include <vector>

#include "support/recording_terminal.h"
#include "ui/kit.h"

namespace {

Palette Gradient(int seed) {
  Palette p;
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 3; ++c) p.rgb[r][c] = static_cast<uint8_t>((r * 7 + c * 13 + seed) % 64);
  return p;
}

TEST(FadePalette, PassesStepLimitTimingAndExactTarget) {
  struct Case {
    int step, passes;
  } cases[] = {{1, 64}, {4, 16}, {3, 22}, {64, 1}, {100, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    FakeClock clock;
    RecordingTerminal terminal(clock);
    Kit kit(terminal, clock);
    VideoStart(kit);
    Palette black;  // all zeros
    Palette target = Gradient(c.step);
    kit.current = black;
    // Far ends too: 0 -> 63 takes every pass at step 1.
    target.rgb[0] = {63, 0, 63};
    const int64_t start = clock.Millis();
    const int presents = terminal.presentCount;

    FadePalette(kit, target, c.step);

    ASSERT_EQ(static_cast<int>(terminal.palettes.size()), c.passes + 1);
    EXPECT_EQ(terminal.presentCount - presents, c.passes + 1);
    EXPECT_EQ(terminal.palettes.back(), target);
    EXPECT_EQ(kit.current, target);
    // One retrace (1/70 s) per pass.
    EXPECT_EQ(clock.Millis() - start, c.passes * 1000 / 70);
    Palette before = black;
    for (int pass = 0; pass < c.passes; ++pass) {
      const Palette& now = terminal.palettes[pass];
      for (int r = 0; r < 64; ++r)
        for (int k = 0; k < 3; ++k) {
          int moved = now.rgb[r][k] - before.rgb[r][k];
          EXPECT_GE(moved, 0);
          EXPECT_LE(moved, c.step);
          EXPECT_LE(now.rgb[r][k], target.rgb[r][k]);
        }
      before = now;
    }
  }
}

TEST(FadePalette, FadesDownAndStartsFromTheAdaptersPalette) {
  FakeClock clock;
  RecordingTerminal terminal(clock);
  terminal.startPalette = Gradient(5);
  Kit kit(terminal, clock);
  VideoStart(kit);
  EXPECT_EQ(kit.current, terminal.startPalette);  // what the adapter shows at start
  Palette black;
  FadePalette(kit, black, 8);
  ASSERT_EQ(terminal.palettes.size(), 9u);
  // After the first pass every value is at most 8 below where it was.
  for (int r = 0; r < 64; ++r)
    for (int k = 0; k < 3; ++k) {
      int from = terminal.startPalette.rgb[r][k];
      EXPECT_EQ(terminal.palettes[0].rgb[r][k], from > 8 ? from - 8 : 0);
    }
  EXPECT_EQ(terminal.palette, black);
}

// After the shell's screen is back there is nothing to see a fade on: the target is loaded at
// once, with no steps, no presents and no time.
TEST(FadePalette, AfterTheStartScreenIsBackItDoesNotWait) {
  FakeClock clock;
  RecordingTerminal terminal(clock);
  Kit kit(terminal, clock);
  VideoStart(kit);
  SaveStartScreen(kit);
  FadePalette(kit, Palette{}, 1);
  const int64_t faded = clock.Millis();
  EXPECT_GT(faded, 0);  // the fade on the program's screen takes its 64 retraces
  RestoreStartScreen(kit);
  const size_t writes = terminal.palettes.size();
  const int presents = terminal.presentCount;
  Palette target = Gradient(3);
  FadePalette(kit, target, 1);
  EXPECT_EQ(clock.Millis(), faded);
  ASSERT_EQ(terminal.palettes.size(), writes + 1);
  EXPECT_EQ(terminal.palettes.back(), target);
  EXPECT_EQ(terminal.presentCount, presents);
  EXPECT_EQ(kit.current, target);
}

// A fade to what the adapter already shows has nothing to show on the way.
TEST(FadePalette, ToThePaletteShownItTakesNoTime) {
  FakeClock clock;
  RecordingTerminal terminal(clock);
  terminal.startPalette = Gradient(9);
  Kit kit(terminal, clock);
  VideoStart(kit);
  const int64_t start = clock.Millis();
  FadePalette(kit, terminal.startPalette, 1);
  EXPECT_EQ(clock.Millis(), start);
  ASSERT_EQ(terminal.palettes.size(), 1u);
  EXPECT_EQ(terminal.palettes.back(), terminal.startPalette);
  // One value away is a whole fade again.
  Palette near = terminal.startPalette;
  near.rgb[7][1] = static_cast<uint8_t>(near.rgb[7][1] ^ 1);
  FadePalette(kit, near, 4);
  EXPECT_EQ(clock.Millis() - start, 16 * 1000 / 70);
  EXPECT_EQ(kit.current, near);
}

TEST(Palette, SetColourUsesTheColoursRegisterAndReadAsksTheTerminal) {
  struct Case {
    int colour, reg;
  } cases[] = {{0, 0}, {3, 3}, {6, 20}, {7, 7}, {8, 56}, {12, 60}, {14, 62}, {15, 63}};
  for (const Case& c : cases) {
    Palette p;
    SetPaletteColour(p, c.colour, 1, 24, 63);
    Palette expected;
    expected.rgb[c.reg] = {1, 24, 63};
    EXPECT_EQ(p, expected) << c.colour;
  }
  Palette p;
  SetPaletteColour(p, 16, 1, 2, 3);  // no such text colour
  SetPaletteColour(p, -1, 1, 2, 3);
  EXPECT_EQ(p, Palette{});

  FakeClock clock;
  HeadlessTerminal terminal(clock);
  terminal.startPalette = Gradient(9);
  Kit kit(terminal, clock);
  Palette read;
  ReadPalette(kit, read);
  EXPECT_EQ(read, terminal.startPalette);

  SetBlink(kit, false);
  EXPECT_FALSE(terminal.blink);
  EXPECT_FALSE(kit.blink);
  SetBlink(kit, true);
  EXPECT_TRUE(terminal.blink);
  EXPECT_TRUE(kit.blink);
  EXPECT_EQ(DetectAdapter(kit), 2);
}

}  // namespace
