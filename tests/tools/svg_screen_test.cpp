// The screen-to-SVG renderer of the screenshot tool, on tiny screens.
#include "screenshot/svg_screen.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

using namespace svgshot;

namespace {

// Each stroke of a path as "x1,y1-x2,y2".
std::set<std::string> Strokes(const std::string& d) {
  std::set<std::string> out;
  std::regex stroke(R"(M([-\d.]+) ([-\d.]+)L([-\d.]+) ([-\d.]+))");
  for (auto it = std::sregex_iterator(d.begin(), d.end(), stroke); it != std::sregex_iterator();
       ++it)
    out.insert((*it)[1].str() + "," + (*it)[2].str() + "-" + (*it)[3].str() + "," + (*it)[4].str());
  return out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(SvgColours, TextColoursGoThroughTheirDacRegisters) {
  const Palette& vga = vga::StandardPalette();
  struct Case {
    int colour;
    uint32_t rgb;
  } cases[] = {
      {0, 0x000000}, {1, 0x0000aa}, {3, 0x00aaaa},  {6, 0xaa5500},  // brown is register 20
      {7, 0xaaaaaa}, {8, 0x555555}, {14, 0xffff55}, {15, 0xffffff},
  };
  for (const Case& c : cases) EXPECT_EQ(ColourOf(vga, c.colour), c.rgb) << "colour " << c.colour;

  Palette changed = vga;
  changed.rgb[3] = {1, 24, 63};  // what the program makes of colour 3
  EXPECT_EQ(ColourOf(changed, 3), 0x0461ffu);
}

TEST(SvgColours, HighBitIsABrightBackgroundOnlyWithBlinkOff) {
  struct Case {
    uint8_t attr;
    bool blink;
    int fg, bg;
  } cases[] = {
      {0xE0, false, 0, 14}, {0xE0, true, 0, 6},   {0x8F, false, 15, 8},
      {0x8F, true, 15, 0},  {0x3E, false, 14, 3}, {0x3E, true, 14, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Foreground(c.attr), c.fg) << std::hex << int(c.attr);
    EXPECT_EQ(Background(c.attr, c.blink), c.bg) << std::hex << int(c.attr) << " blink " << c.blink;
  }
}

TEST(SvgText, EscapesEveryXmlSpecialCharacter) {
  EXPECT_EQ(EscapeXml("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
  EXPECT_EQ(EscapeXml("\xE2\x96\xBA plain"), "\xE2\x96\xBA plain");
}

TEST(SvgBoxes, ArmsReachTheCellEdgesAndDoubleCornersClose) {
  // Cell 10 x 20 at the origin: centre (5, 10), the strokes of a double line 2 either side.
  struct Case {
    uint8_t ch;
    std::set<std::string> strokes;
  } cases[] = {
      {0xC4, {"5,10-0,10", "5,10-10,10"}},                          // horizontal line
      {0xBA, {"3,12-3,0", "7,12-7,0", "3,8-3,20", "7,8-7,20"}},     // double vertical
      {0xC9, {"3,8-10,8", "7,12-10,12", "3,8-3,20", "7,12-7,20"}},  // double top-left corner
      {0xBC, {"3,8-3,0", "7,12-7,0", "3,8-0,8", "7,12-0,12"}},      // double bottom-right corner
      {0xD1,
       {"5,12-5,20", "7,8-0,8", "3,8-10,8", "5,12-0,12",
        "5,12-10,12"}},  // double horizontal, single down
  };
  for (const Case& c : cases)
    EXPECT_EQ(Strokes(BoxPath(c.ch, 0, 0, 10, 20)), c.strokes) << std::hex << int(c.ch);
  EXPECT_EQ(BoxPath('A', 0, 0, 10, 20), "");
  // Placed cells are offset, not redrawn at the origin.
  EXPECT_EQ(Strokes(BoxPath(0xC4, 30, 40, 10, 20)),
            (std::set<std::string>{"35,50-30,50", "35,50-40,50"}));
}

TEST(SvgScreen, TinyScreenHasRunsOfBackgroundTextPerColourAndShapes) {
  Screen screen(2, 4);
  // Row 0: "A<" black on bright yellow (blink off), then a right triangle and a box line in
  // yellow on cyan. Row 1: a full block and blanks, all white on dark grey.
  screen.Put(0, 0, 'A', 0xE0);
  screen.Put(1, 0, '<', 0xE0);
  screen.Put(2, 0, 0x10, 0x3E);
  screen.Put(3, 0, 0xC4, 0x3E);
  for (int x = 0; x < 4; ++x) screen.Put(x, 1, x == 0 ? 0xDB : ' ', 0x8F);
  SvgOptions options;
  options.title = "Main & menu";
  std::string svg = ScreenToSvg(screen, vga::StandardPalette(), false, options);

  EXPECT_NE(svg.find("width=\"40\" height=\"40\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<title>Main &amp; menu</title>"), std::string::npos) << svg;
  // Three background runs: bright yellow (2 cells), cyan (2 cells), dark grey (a whole row).
  EXPECT_EQ(Count(svg, "<rect "), 3) << svg;
  EXPECT_NE(svg.find("x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#ffff55\""),
            std::string::npos);
  EXPECT_NE(svg.find("x=\"20\" y=\"0\" width=\"20\" height=\"20\" fill=\"#00aaaa\""),
            std::string::npos);
  EXPECT_NE(svg.find("x=\"0\" y=\"20\" width=\"40\" height=\"20\" fill=\"#555555\""),
            std::string::npos);
  // Text: a word at its first cell, stretched to its cells; the triangle as its Unicode glyph.
  EXPECT_NE(svg.find("<text x=\"0\" y=\"15.2\" textLength=\"20\" lengthAdjust=\"spacingAndGlyphs\" "
                     "fill=\"#000000\">A&lt;</text>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"20\" y=\"15.2\" fill=\"#ffff55\">\xE2\x96\xBA</text>"),
            std::string::npos)
      << svg;
  // The box line and the block are shapes, never text; blanks draw nothing.
  EXPECT_EQ(svg.find("\xE2\x94\x80"), std::string::npos);
  EXPECT_EQ(svg.find("\xE2\x96\x88"), std::string::npos);
  EXPECT_EQ(Count(svg, "<text "), 2) << svg;
  EXPECT_NE(svg.find("<path fill=\"#ffffff\" d=\"M0 20h10v20h-10z\"/>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("stroke=\"#ffff55\""), std::string::npos) << svg;
  EXPECT_EQ(Count(svg, "<svg "), 1);
  EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

TEST(SvgScreen, WordsSplitAtBlanksShapesAndColourChanges) {
  Screen screen(1, 8);
  const char* text =
      "ab cd\xC4"
      "ef";
  for (int x = 0; x < 8; ++x) screen.Put(x, 0, static_cast<uint8_t>(text[x]), x == 7 ? 0x1E : 0x17);
  std::string svg = ScreenToSvg(screen, vga::StandardPalette(), true);
  EXPECT_EQ(Count(svg, "<text "), 4) << svg;
  for (const char* word :
       {"x=\"0\" y=\"15.2\" textLength=\"20\"", "x=\"30\" y=\"15.2\" textLength=\"20\"",
        "x=\"60\" y=\"15.2\" fill=\"#aaaaaa\">e<", "x=\"70\" y=\"15.2\" fill=\"#ffff55\">f<"})
    EXPECT_NE(svg.find(word), std::string::npos) << word << "\n" << svg;
}

TEST(SvgScreen, CursorIsDrawnOnlyWhenShown) {
  Screen screen(1, 3);
  for (int x = 0; x < 3; ++x) screen.Put(x, 0, 'x', 0x70);
  screen.cursorX = 1;
  std::string hidden = ScreenToSvg(screen, vga::StandardPalette(), true);
  screen.cursorVisible = true;
  std::string shown = ScreenToSvg(screen, vga::StandardPalette(), true);
  EXPECT_EQ(Count(hidden, "<rect "), 1);
  ASSERT_EQ(Count(shown, "<rect "), 2);
  EXPECT_NE(shown.find("<rect x=\"10\" y=\"17\" width=\"10\" height=\"2\" fill=\"#000000\"/>"),
            std::string::npos)
      << shown;
}
