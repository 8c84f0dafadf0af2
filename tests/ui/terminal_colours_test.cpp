// How the PC's 16 colours reach terminals that have only 8, 16 that cannot be changed, or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "terminal/headless_terminal.h"
#include "terminal/renderer.h"
#include "ui/kit.h"
#include "ui/program_messages.h"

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
      {0x7E, kRed, kWhite, false},    // yellow on light grey: bold brown is yellow on a console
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

// The standard VGA colours, worked out apart from the renderer: relative luminance of each PC
// colour (components at 0, 85, 170 and 255; brown is 170, 85, 0).
double Luminance(int pc) {
  static const double kLinear[4] = {0.0, 0.0908, 0.4020, 1.0};
  int hi = (pc & 8) ? 1 : 0;
  int r = ((pc >> 2) & 1) * 2 + hi, g = ((pc >> 1) & 1) * 2 + hi, b = (pc & 1) * 2 + hi;
  if (pc == 6) r = 2, g = 1, b = 0;
  return 0.2126 * kLinear[r] + 0.7152 * kLinear[g] + 0.0722 * kLinear[b];
}
double Ratio(int a, int b) {
  double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
int PcColour(int ansi) {
  return AnsiColour(ansi);  // the swap is its own inverse
}

// Every pair on 8 colours, as a console that brightens bold shows it: readable, but for the
// shadow and a colour on itself.
TEST(TerminalColours, EightColoursEveryPairReadsWhereBoldBrightens) {
  for (int attr = 0; attr < 0x80; ++attr) {
    int fg = attr & 0x0F, bg = attr >> 4;
    if (fg == bg || (fg == 8 && bg == 0)) continue;
    Pen p = PenFor(static_cast<uint8_t>(attr), ColourMode::k8, true);
    int shown = PcColour(p.fg) | (p.bold ? 8 : 0);
    EXPECT_GE(Ratio(shown, PcColour(p.bg)), 2.5) << std::hex << attr;
  }
}

// Every colour pair of the colour scheme the kit uses where the palette cannot be set (the
// status line, message boxes, menus, pick lists, fields, windows, the viewer's keywords).
TEST(TerminalColours, FixedSixteenColoursKeepEveryTextReadable) {
  struct Case {
    const char* what;
    uint8_t attr;
    int fg;  // PC colour shown, -1: any readable one
  } cases[] = {
      {"status hints: bright cyan on cyan", 0x3B, 1},  // blue, the nearest hue that reads
      {"status keys: yellow on cyan", 0x3E, 14},
      {"message titles, keywords: yellow on light grey", 0x7E, 4},  // red
      {"a mark: bright red on cyan", 0x3C, 4},
      {"menu hot keys: red on light grey", 0x74, 4},
      {"window text", 0x70, 0},
      {"window frame: dark grey on light grey", 0x78, 8},
      {"menu bar", 0x1F, 15},
      {"menu bar hot key", 0x1E, 14},
      {"a field", 0x30, 0},
      {"white on light grey", 0x7F, 0},
      {"bright green on green", 0x2A, -1},
      {"blue on black", 0x01, -1},
  };
  for (const Case& c : cases) {
    Pen p = PenFor(c.attr, ColourMode::k16Fixed, true);
    int fg = PcColour(p.fg), bg = PcColour(p.bg);
    EXPECT_EQ(bg, (c.attr >> 4) & 7) << c.what;
    EXPECT_GE(Ratio(fg, bg), 2.5) << c.what << ": " << fg << " on " << bg;
    if (c.fg >= 0) {
      EXPECT_EQ(fg, c.fg) << c.what;
    }
    EXPECT_FALSE(p.bold) << c.what;
  }
  // Meant to be hardly seen, or not at all: the shadow and a colour on itself stay as they are.
  for (uint8_t attr : {0x08, 0x77, 0x33}) {
    Pen p = PenFor(attr, ColourMode::k16Fixed, true);
    EXPECT_EQ(PcColour(p.fg), attr & 0x0F) << std::hex << int(attr);
  }
  // Every pair: readable, or one of those.
  for (int attr = 0; attr < 0x80; ++attr) {
    int fg = attr & 0x0F, bg = attr >> 4;
    if (fg == bg || (fg == 8 && bg == 0)) continue;
    Pen p = PenFor(static_cast<uint8_t>(attr), ColourMode::k16Fixed, true);
    EXPECT_GE(Ratio(PcColour(p.fg), PcColour(p.bg)), 2.5) << std::hex << attr;
  }
}

TEST(TerminalColours, MonochromeShadowIsDim) {
  struct Case {
    uint8_t attr;
    bool bold, dim, reverse;
  } cases[] = {
      {0x08, false, true, false},  // the shadow: never brighter than the normal text around it
      {0x07, false, false, false}, {0x0F, true, false, false}, {0x70, false, false, true},
      {0x78, false, true, true},   {0x7F, true, false, true},
  };
  for (const Case& c : cases) {
    Pen p = PenFor(c.attr, ColourMode::kMono, true);
    EXPECT_EQ(p.bold, c.bold) << std::hex << int(c.attr);
    EXPECT_EQ(p.dim, c.dim) << std::hex << int(c.attr);
    EXPECT_EQ(p.reverse, c.reverse) << std::hex << int(c.attr);
  }
}

// The kit's screens as the program shows them where the palette cannot be set (the colour
// scheme of adapter 1), each cell as the renderer maps it: no hint, key, title, keyword or text
// in a colour too close to its background, and keywords still apart from the text around them.
class KeyWaitTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;
  KeyCode ReadKey(int64_t timeoutMs) override {
    atKeys.push_back(Shown());
    return HeadlessTerminal::ReadKey(timeoutMs);
  }
  std::vector<Screen> atKeys;
};

// Cells with a glyph whose colours do not read; the shadow (meant to be dim) aside.
std::string Unreadable(const Screen& s) {
  std::string out;
  for (int y = 0; y < s.Rows(); ++y)
    for (int x = 0; x < s.Columns(); ++x) {
      const Cell& c = s.At(x, y);
      if (c.ch == ' ' || c.ch == 0 || c.attr == 0x08) continue;
      Pen p = PenFor(c.attr, ColourMode::k16Fixed, true);
      if (Ratio(PcColour(p.fg), PcColour(p.bg)) < 2.5) {
        char text[64];
        std::snprintf(text, sizeof text, "(%d,%d) '%c' attr %02X; ", x, y, c.ch, c.attr);
        out += text;
      }
    }
  return out;
}

TEST(TerminalColours, FixedSixteenColourScreensRead) {
  FakeClock clock;
  KeyWaitTerminal terminal(clock, 25, 80, 1);
  Kit kit(terminal, clock);
  VideoStart(kit);
  SaveStartScreen(kit);
  terminal.PushKeys({key::kNone, key::kEscape, key::kNone});

  // The main menu's status line and a subdirectory's title row; a message box over them.
  ClearScreen(kit);
  ShowSubdirTitle(kit, "Financi\x89n");
  StatusLine(kit, kMainStatusLine);
  ShowError(kit, "Ongeldig Configuratiebestand!");
  // A menu with its hot keys.
  const char* const menu[] = {"  Hoofdmenu ",
                              "*",
                              "    ~Informatie over het programma  ",
                              "*",
                              "    ~Configuratie wijzigen    ",
                              ""};
  int choice = 2;
  PopupMenu(kit, -1, -1, menu, choice);
  // The viewer's frame and title, a text row with a keyword, and the editor's title on its frame.
  ClearScreen(kit);
  DrawHeaderFrame(kit, 0, 0, 80, 24, kit.settings.windowMarkColour);
  PutText(kit, -1, 1, kit.settings.statusKeyColour, " Kasboek.vbk ");
  PutPadded(kit, 1, 3, kit.settings.windowTextColour, "De ", 78);
  PutText(kit, 4, 3, kit.settings.windowMarkColour, "kleine kas");
  PutText(kit, 15, 3, kit.settings.windowTextColour, "wordt wekelijks geteld.");
  DrawBox(kit, 1, 6, 78, 10, kit.settings.windowFrameColour);
  PutText(kit, 30, 5, kit.settings.windowMarkColour, "KASBOEK.VBK");
  StatusLine(kit, kMainStatusLine);
  MessageBox(kit, nullptr, nullptr, 1);

  ASSERT_EQ(terminal.atKeys.size(), 3u);
  for (const Screen& shown : terminal.atKeys) EXPECT_EQ(Unreadable(shown), "");
  const Screen& viewer = terminal.atKeys[2];
  Pen keyword = PenFor(viewer.At(4, 3).attr, ColourMode::k16Fixed, true);
  Pen text = PenFor(viewer.At(16, 3).attr, ColourMode::k16Fixed, true);
  EXPECT_NE(keyword.fg, text.fg) << "a keyword must stand out from its text";
  // The status line's hint and key colours stay apart as well.
  const Screen& menuScreen = terminal.atKeys[1];
  Pen hint = PenFor(menuScreen.At(8, 24).attr, ColourMode::k16Fixed, true);
  Pen keyText = PenFor(menuScreen.At(1, 24).attr, ColourMode::k16Fixed, true);
  EXPECT_EQ(menuScreen.At(1, 24).ch, 'E');
  EXPECT_EQ(menuScreen.At(8, 24).ch, 'S');
  EXPECT_NE(hint.fg, keyText.fg);
}

}  // namespace
