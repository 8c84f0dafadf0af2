// What a real terminal sends, as the emulated PC sees it: keys, mouse reports, palette answers,
// and the stop signals that end the key loop.
#include "platform/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/interrupt.h"

namespace {

TEST(TerminalKeys, DecodedKeys) {
  constexpr int kSomeExtendedCode = 0x230;  // extended keys have numbers that vary: names count
  struct Case {
    int code;
    const char* name;
    KeyCode want;
  } cases[] = {
      {KEY_F(1), "KEY_F(1)", key::kF1},
      {KEY_F(10), "KEY_F(10)", key::kF10},
      {KEY_F(13), "KEY_F(13)", key::kShiftF1},
      {KEY_F(22), "KEY_F(22)", key::kShiftF10},
      {KEY_UP, "KEY_UP", key::kUp},
      {KEY_PPAGE, "KEY_PPAGE", key::kPgUp},
      {KEY_NPAGE, "KEY_NPAGE", key::kPgDn},
      {KEY_HOME, "KEY_HOME", key::kHome},
      {KEY_END, "KEY_END", key::kEnd},
      {KEY_IC, "KEY_IC", key::kInsert},
      {KEY_DC, "KEY_DC", key::kDelete},
      {KEY_SLEFT, "KEY_SLEFT", key::kLeft},
      {KEY_BACKSPACE, "KEY_BACKSPACE", key::kBackspace},
      {KEY_ENTER, "KEY_ENTER", key::kEnter},
      {kSomeExtendedCode, "kLFT5", key::kCtrlLeft},
      {kSomeExtendedCode, "kRIT5", key::kCtrlRight},
      {kSomeExtendedCode, "kEND5", key::kCtrlEnd},
      {kSomeExtendedCode, "kHOM5", key::kCtrlHome},
      {kSomeExtendedCode, "kPRV5", key::kCtrlPgUp},
      {kSomeExtendedCode, "kNXT5", key::kCtrlPgDn},
      {kSomeExtendedCode, "kLFT6", key::kCtrlLeft},  // Ctrl-Shift: Ctrl counts
      {kSomeExtendedCode, "kRIT2", key::kRight},     // Shift adds nothing
      {kSomeExtendedCode, "kUP", key::kUp},          // Shift-Up
      {kSomeExtendedCode, "kLFT3", 0x9B00},          // Alt-Left
      {kSomeExtendedCode, "kLFT9", key::kNone},
      {kSomeExtendedCode, "kfoo5", key::kNone},
      {kSomeExtendedCode, nullptr, key::kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(termkeys::FromFunctionKey(c.code, c.name), c.want) << c.name;
}

TEST(TerminalKeys, Characters) {
  struct Case {
    char32_t ch;
    uint8_t backspaceByte;
    KeyCode want;
  } cases[] = {
      {U'a', 0x7F, 0x1E61},
      {U'J', 0x7F, 0x244A},
      {U' ', 0x7F, key::kSpace},
      {0x0D, 0x7F, key::kEnter},
      {0x0A, 0x7F, key::kEnter},
      {0x1B, 0x7F, key::kEscape},
      {0x09, 0x7F, key::kTab},
      {0x19, 0x7F, key::kCtrlY},
      {0x01, 0x7F, 0x1E01},               // Ctrl-A
      {0x7F, 0x7F, key::kBackspace},      // DEL is this terminal's Backspace
      {0x08, 0x7F, key::kCtrlBackspace},  // so ^H is Ctrl-Backspace
      {0x08, 0x08, key::kBackspace},      // and the other way round
      {0x7F, 0x08, key::kCtrlBackspace},
      {0x08, 0x00, key::kBackspace},  // nothing known: both are Backspace
      {U'\u00EB', 0x7F, 0x0089},      // e with diaeresis
      {U'\u2500', 0x7F, 0x00C4},      // a box line
      {U'\u25BA', 0x7F, 0x0010},      // a triangle is not Ctrl-P
      {U'\u20AC', 0x7F, key::kNone},  // the euro sign: CP437 has none
      {0x85, 0x7F, key::kNone},       // a C1 control
  };
  for (const Case& c : cases)
    EXPECT_EQ(termkeys::FromCharacter(c.ch, c.backspaceByte), c.want)
        << "U+" << std::hex << static_cast<uint32_t>(c.ch) << " bs " << int(c.backspaceByte);
}

TEST(TerminalKeys, SgrMouseReports) {
  termkeys::MouseReport r;
  ASSERT_TRUE(termkeys::ParseSgrMouse("0;12;5M", r));
  EXPECT_EQ(r.button, 0);
  EXPECT_EQ(r.x, 11);
  EXPECT_EQ(r.y, 4);
  EXPECT_TRUE(r.press);
  ASSERT_TRUE(termkeys::ParseSgrMouse("2;1;1m", r));
  EXPECT_FALSE(r.press);
  for (const char* bad : {"", "0;12M", "0;12;5", "0;;5M", "a;1;1M", "0;1;1Mx", "0;1;1X"})
    EXPECT_FALSE(termkeys::ParseSgrMouse(bad, r)) << bad;
}

TEST(TerminalKeys, MouseButtons) {
  struct Case {
    const char* name;
    std::vector<const char*> reports;
    std::vector<KeyCode> keys;
  } cases[] = {
      {"left click", {"0;1;1M", "0;1;1m"}, {key::kEnter}},
      {"right click", {"2;1;1M", "2;1;1m"}, {key::kEscape}},
      {"both", {"0;1;1M", "2;1;1M", "0;1;1m", "2;1;1m"}, {key::kEnd}},
      {"both, released the other way", {"2;1;1M", "0;1;1M", "2;1;1m", "0;1;1m"}, {key::kEnd}},
      {"wheel", {"64;3;3M", "65;3;3M", "64;3;3M"}, {key::kUp, key::kDown, key::kUp}},
      {"drag and middle", {"0;1;1M", "32;2;2M", "0;2;2m", "1;1;1M", "1;1;1m"}, {key::kEnter}},
      {"release without press", {"0;1;1m"}, {}},
      {"both, then a click",
       {"0;1;1M", "2;1;1M", "2;1;1m", "0;1;1m", "0;1;1M", "0;1;1m"},
       {key::kEnd, key::kEnter}},
  };
  for (const Case& c : cases) {
    termkeys::MouseButtons mouse;
    std::vector<KeyCode> got;
    for (const char* text : c.reports) {
      termkeys::MouseReport r;
      ASSERT_TRUE(termkeys::ParseSgrMouse(text, r)) << text;
      if (KeyCode k = mouse.Event(r)) got.push_back(k);
    }
    EXPECT_EQ(got, c.keys) << c.name;
  }
}

TEST(TerminalKeys, PaletteReplies) {
  termkeys::PaletteReply reply;
  std::string other;
  std::string in =
      "\x1b]4;0;rgb:0000/0000/0000\x1b\\"
      "x"  // a key typed meanwhile
      "\x1b]4;1;rgb:cdcd/0000/0000\a"
      "\x1b]4;12;rgb:5c/5c/ff\x1b\\"
      "\x1b[A"  // another key
      "\x1b]4;3;rgb:zz/00/00\a";
  size_t used = termkeys::ParsePaletteReply(in, reply, other);
  EXPECT_EQ(used, in.size());
  EXPECT_TRUE(reply.found[0]);
  EXPECT_TRUE(reply.found[1]);
  EXPECT_EQ(reply.rgb[1][0], 0xCD);
  EXPECT_EQ(reply.rgb[12][2], 0xFF);
  EXPECT_EQ(reply.rgb[12][0], 0x5C);
  EXPECT_FALSE(reply.found[3]);  // not a colour
  EXPECT_FALSE(reply.found[2]);
  EXPECT_FALSE(reply.ended);
  EXPECT_EQ(other, "x\x1b[A");

  // An answer cut short waits for the rest; the DA1 answer ends the wait.
  std::string part = "\x1b]4;7;rgb:aaaa/bbbb/cc";
  used = termkeys::ParsePaletteReply(part, reply, other);
  EXPECT_EQ(used, 0u);
  part += "cc\x1b\\\x1b[?64;1;2c";
  used = termkeys::ParsePaletteReply(part, reply, other);
  EXPECT_EQ(used, part.size());
  EXPECT_TRUE(reply.found[7]);
  EXPECT_EQ(reply.rgb[7][1], 0xBB);
  EXPECT_TRUE(reply.ended);
  EXPECT_EQ(other, "x\x1b[A");
}

// ---- stop signals ----

TEST(InterruptDeathTest, GuardsRunInnermostFirstThenRestoreThenExit) {
  auto run = [] {
    InstallInterruptHandlers();
    SetInterruptRestore([] { std::fputs("restore\n", stderr); });
    InterruptGuard outer([](int sig) { std::fprintf(stderr, "outer %d\n", sig); });
    {
      InterruptGuard gone([](int) { std::fputs("gone\n", stderr); });
    }
    InterruptGuard inner([](int sig) { std::fprintf(stderr, "inner %d\n", sig); });
    std::raise(SIGTERM);
    if (PendingInterrupt() != SIGTERM) std::_Exit(3);  // the handler only noted it
    std::fputs("still here\n", stderr);
    CheckInterrupt();
    std::_Exit(4);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(128 + SIGTERM),
              "still here\ninner 15\nouter 15\nrestore\n$");
}

TEST(InterruptDeathTest, EachStopSignalExitsWithItsNumber) {
  for (int sig : {SIGHUP, SIGINT, SIGQUIT}) {
    auto run = [sig] {
      InstallInterruptHandlers();
      std::raise(sig);
      CheckInterrupt();
      std::_Exit(4);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(128 + sig), "") << sig;
  }
}

TEST(Interrupt, NothingPendingReturnsAndPipesAreIgnored) {
  InstallInterruptHandlers();
  EXPECT_EQ(PendingInterrupt(), 0);
  CheckInterrupt();  // returns: no signal came
  struct sigaction sa {};
  sigaction(SIGPIPE, nullptr, &sa);
  EXPECT_EQ(sa.sa_handler, SIG_IGN);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE}) std::signal(sig, SIG_DFL);
}

}  // namespace

namespace {

// Strings as old terminfo entries carry them: the delays must not reach the screen as text, and
// everything else (parameters, a '$' or '<' that is no delay) must stay byte for byte.
TEST(TerminalKeys, PaddingDelaysAreDropped) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"\x1b[K$<3>", "\x1b[K"},
      {"\x1b[%i%p1%d;%p2%dH$<5>", "\x1b[%i%p1%d;%p2%dH"},
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"$<2*/>\x1b[L", "\x1b[L"},
      {"\x1b[1;24r$<1.5*>x", "\x1b[1;24rx"},
      {"\x1b[?25l", "\x1b[?25l"},
      {"a$b<c>", "a$b<c>"},
      {"$<>", "$<>"},
      {"$<5", "$<5"},
      {"$<x>", "$<x>"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(termkeys::WithoutPadding(c.in), c.want) << c.in;
}

}  // namespace
