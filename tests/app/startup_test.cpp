// Start-up and shutdown: the palette work on VGA and its absence below, the banner, the order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/main_menu.h"
#include "app_fixture.h"

namespace {

using Event = RecordingTerminal::Event;

Palette ProgramPaletteFrom(const Palette& start) {
  Palette p = start;
  p.rgb[3] = {1, 24, 63};
  p.rgb[60] = {63, 0, 0};
  p.rgb[62] = {63, 63, 0};
  return p;
}

// A screen holding the banner's frame: 70 columns wide on the 80-column screen.
bool HasBannerFrame(const std::string& screen) {
  return screen.find("\xDA" + std::string(68, '\xC4')) != std::string::npos;
}

struct StartupRun {
  explicit StartupRun(int adapter, int argc, std::initializer_list<KeyCode> keys,
                      const char* config = "0\r\nAlpha\r\n")
      : t(adapter) {
    // A start palette unlike black and unlike the program's, so that every step shows.
    for (int r = 0; r < 64; ++r) t.terminal.startPalette.rgb[r] = {uint8_t(r), 10, uint8_t(63 - r)};
    t.dir.Write("Alpha/A.VBK", "x");
    if (config)
      t.dir.Write("VINDBAK.CFG", config);
    else
      t.dir.Write("VINDBAK.CFG/in-de-weg", "");  // a directory of that name: no file to open
    t.Keys(keys);
    status = RunVindbak(t.kit, argc);
  }
  AppTest t;
  int status = -1;
  const std::vector<Event>& events() const { return t.terminal.events; }
  // The index of the first present showing text, or -1.
  int PresentWith(const std::string& text) const {
    for (size_t i = 0; i < events().size(); ++i)
      if (events()[i].kind == Event::kPresent && events()[i].screen.find(text) != std::string::npos)
        return static_cast<int>(i);
    return -1;
  }
  int Count(Event::Kind kind) const {
    return static_cast<int>(std::count_if(events().begin(), events().end(),
                                          [&](const Event& e) { return e.kind == kind; }));
  }
};

TEST(Startup, VgaFadesInAndOutAroundTheMenuAndGivesThePaletteBack) {
  StartupRun run(2, 2, {key::kEscape});
  ASSERT_EQ(run.status, 0);
  const auto& ev = run.events();
  const Palette start = run.t.terminal.startPalette;
  const Palette program = ProgramPaletteFrom(start);

  int firstPalette = -1, blinkOff = -1;
  for (size_t i = 0; i < ev.size(); ++i) {
    if (ev[i].kind == Event::kPalette && firstPalette < 0) firstPalette = static_cast<int>(i);
    if (ev[i].kind == Event::kBlink && !ev[i].on && blinkOff < 0) blinkOff = static_cast<int>(i);
  }
  ASSERT_GE(blinkOff, 0) << "blink is switched off";
  EXPECT_LT(blinkOff, firstPalette) << "before any fade";

  int status = run.PresentWith("Even de configuratie inlezen!");
  ASSERT_GE(status, 0);
  EXPECT_EQ(ev[status].palette, Palette{}) << "the status box is shown on a black palette";
  // Before the dark: the program's palette was reached once.
  bool reachedProgram = false;
  for (int i = 0; i < status; ++i)
    reachedProgram |= ev[i].kind == Event::kPalette && ev[i].palette == program;
  EXPECT_TRUE(reachedProgram);

  int menu = run.PresentWith("Hoofdmenu");
  ASSERT_GT(menu, status);
  EXPECT_EQ(ev[menu].palette, program);
  EXPECT_EQ(run.t.kit.settings.menuSelectColour, 0xE0);
  EXPECT_EQ(run.t.kit.settings.menuSelectKeyColour, 0xE4);
  EXPECT_EQ(run.t.kit.settings.messageTitleColour, 0xEC);
  EXPECT_EQ(run.t.kit.settings.fieldEntryColour, 0x7C);
  EXPECT_EQ(run.t.kit.settings.fieldColour, 0x80);
  EXPECT_EQ(run.t.kit.settings.backgroundAttr, 0x8F);
  EXPECT_EQ(run.t.kit.settings.backgroundChar, ' ');

  // After the menu: blink on, to black, then back to the palette found at the start.
  int blinkOn = -1, black = -1;
  for (size_t i = menu; i < ev.size(); ++i) {
    if (ev[i].kind == Event::kBlink && ev[i].on && blinkOn < 0) blinkOn = static_cast<int>(i);
    if (ev[i].kind == Event::kPalette && ev[i].palette == Palette{} && black < 0)
      black = static_cast<int>(i);
  }
  ASSERT_GE(blinkOn, 0);
  ASSERT_GT(black, blinkOn);
  // The shell's screen comes back in the dark; the saved colours fade in over it.
  int restore = -1;
  for (size_t i = menu; i < ev.size(); ++i)
    if (ev[i].kind == Event::kRestore && restore < 0) restore = static_cast<int>(i);
  ASSERT_GT(restore, black);
  int lastPalette = -1;
  for (size_t i = 0; i < ev.size(); ++i)
    if (ev[i].kind == Event::kPalette) lastPalette = static_cast<int>(i);
  EXPECT_GT(lastPalette, restore);
  EXPECT_EQ(run.t.terminal.palette, start);
  EXPECT_TRUE(run.t.terminal.blink);
  EXPECT_FALSE(HasBannerFrame(run.t.terminal.ReadScreenWith("Hoofdmenu")))
      << "an argument: no banner";
  for (const auto& read : run.t.terminal.reads) EXPECT_FALSE(HasBannerFrame(read.text));
}

TEST(Startup, BannerWaitsForAKeyOrTheTimeWithoutAnArgument) {
  for (int adapter : {0, 2}) {
    SCOPED_TRACE(adapter);
    StartupRun run(adapter, 1, {key::kNone, key::kEscape});
    ASSERT_FALSE(run.t.terminal.reads.empty());
    EXPECT_TRUE(HasBannerFrame(run.t.terminal.reads.front().text))
        << run.t.terminal.reads.front().text;
    EXPECT_TRUE(run.t.terminal.Shows("Hoofdmenu")) << "the menu follows the banner";
  }
}

TEST(Startup, BelowVgaNothingTouchesThePaletteOrTheColours) {
  for (int argc : {1, 2}) {
    SCOPED_TRACE(argc);
    StartupRun run(0, argc, {key::kNone, key::kEscape});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.Count(Event::kPalette), 0);
    EXPECT_EQ(run.Count(Event::kRestore), 1) << "the shell's screen comes back";
    for (const Event& e : run.events()) {
      if (e.kind == Event::kBlink) {
        EXPECT_TRUE(e.on) << "blink is never switched off";
      }
    }

    // The colours are the ones the kit chose for this adapter.
    FakeClock clock;
    HeadlessTerminal plain(clock, 25, 80, 0);
    Kit fresh(plain, clock);
    VideoStart(fresh);
    EXPECT_EQ(run.t.kit.settings.menuSelectColour, fresh.settings.menuSelectColour);
    EXPECT_EQ(run.t.kit.settings.messageColour, fresh.settings.messageColour);
    EXPECT_EQ(run.t.kit.settings.backgroundAttr, fresh.settings.backgroundAttr);
    EXPECT_TRUE(run.t.terminal.Shows("Hoofdmenu"));
  }
}

// A failure while the configuration is read: the box alone on the screen (not over the status
// box), in colours that show, and those colours stay for the box's whole time (it times out
// here: the script has no key for it).
TEST(Startup, AFailureReadingTheConfigurationIsSeen) {
  struct Case {
    const char* what;
    const char* config;  // nullptr: VINDBAK.CFG is a directory, which opens as no file
    const char* message;
  } cases[] = {
      {"invalid", "Ja\r\nAlpha\r\n", "Ongeldig Configuratiebestand!"},
      {"cannot be opened", nullptr, "VINDBAK.CFG is niet te openen!"},
  };
  for (const Case& c : cases) {
    for (int adapter : {2, 1}) {
      for (int argc : {1, 2}) {
        SCOPED_TRACE(testing::Message() << c.what << ", adapter " << adapter << ", argc " << argc);
        StartupRun run(adapter, argc, {key::kNone, key::kNone, key::kEscape}, c.config);
        ASSERT_EQ(run.status, 0);
        const RecordingTerminal& term = run.t.terminal;
        int wait = -1;
        for (size_t i = 0; i < term.reads.size() && wait < 0; ++i)
          if (term.reads[i].text.find(c.message) != std::string::npos) wait = static_cast<int>(i);
        ASSERT_GE(wait, 0) << "the message was never waited on";
        const std::string& shown = term.reads[wait].text;
        EXPECT_EQ(shown.find("Even de configuratie inlezen!"), std::string::npos) << shown;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\xDA'), 1) << "one box:\n" << shown;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\xC0'), 1) << "one box:\n" << shown;

        // The palette the box was shown in, and that it stayed in until it went.
        const auto& ev = run.events();
        int present = run.PresentWith(c.message);
        ASSERT_GE(present, 0);
        const Palette& palette = ev[present].palette;
        for (size_t i = present; i < ev.size(); ++i) {
          if (ev[i].kind == Event::kPresent && ev[i].screen.find(c.message) == std::string::npos)
            break;
          if (ev[i].kind == Event::kPalette) {
            EXPECT_EQ(ev[i].palette, palette) << "changed at " << i;
          }
        }
        // Each glyph of the message against its background, in that palette.
        const Screen& cells = term.reads[wait].screen;
        int x = -1, y = -1;
        for (int row = 0; row < cells.Rows() && y < 0; ++row) {
          std::string text;
          for (int col = 0; col < cells.Columns(); ++col)
            text.push_back(static_cast<char>(cells.At(col, row).ch));
          size_t at = text.find(c.message);
          if (at != std::string::npos) {
            x = static_cast<int>(at);
            y = row;
          }
        }
        ASSERT_GE(y, 0);
        uint8_t attr = cells.At(x, y).attr;
        const bool bright = adapter == 2;  // blink is off on VGA: the high bit brightens
        int fg = attr & 0x0F, bg = bright ? attr >> 4 : (attr >> 4) & 7;
        const auto& f = palette.rgb[vga::kColourRegister[fg]];
        const auto& b = palette.rgb[vga::kColourRegister[bg]];
        int apart = std::abs(f[0] - b[0]) + std::abs(f[1] - b[1]) + std::abs(f[2] - b[2]);
        if (adapter == 2) {
          EXPECT_GE(apart, 63) << "text and background look alike";
        } else {
          EXPECT_EQ(run.Count(Event::kPalette), 0) << "no palette below VGA";
          EXPECT_NE(fg, bg);
        }
        EXPECT_TRUE(term.Shows("Hoofdmenu"));
      }
    }
  }
}

TEST(Startup, ConfigurationIsReadBeforeTheMenuAndTheHomeIsKept) {
  StartupRun run(2, 2, {key::kEscape});
  std::string menu = run.t.terminal.ReadScreenWith("Hoofdmenu");
  EXPECT_NE(menu.find("Alpha"), std::string::npos) << menu;
  EXPECT_EQ(dos::CurrentDir(), run.t.session().startDir);
}

}  // namespace
