// What a real terminal sends, as the emulated PC sees it: keys, mouse reports, palette answers,
// and the stop signals that end the key loop.
#include "terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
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

TEST(TerminalKeys, CharactersCp437LacksAreRefusedAndTheRestTaken) {
  struct Case {
    char32_t ch;
    bool refused;
  } cases[] = {
      {U'\u20AC', true},
      {U'\u2014', true},
      {U'\U0001F370', true},
      {U'\u00EB', false},
      {U'a', false},
      {U'\u25BA', false},
      {U'\u00A7', false},
      {0x1B, false},
      {U'\u00A0', false},
      {U'\u25A0', false},
      // Glyphs of bytes that are structure in a text file: a note cannot hold them as such.
      {U'\u2192', true},
      {U'\u25D9', true},
      {U'\u266A', true},
      {U'\u25CB', true},
      {U'\u2642', true},
      {U'\u2640', true},
      {U'\u2193', false},
      {U'\u2190', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(termkeys::Refused(c.ch), c.refused) << "U+" << std::hex << uint32_t(c.ch);
    // A refused character gives no key; every other one gives some key.
    EXPECT_EQ(termkeys::FromCharacter(c.ch, 0x7F) == key::kNone, c.refused)
        << "U+" << std::hex << uint32_t(c.ch);
  }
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
      {"left click", {"0;1;1M", "0;1;1m"}, {key::kClick}},
      {"right click", {"2;1;1M", "2;1;1m"}, {key::kEscape}},
      {"both", {"0;1;1M", "2;1;1M", "0;1;1m", "2;1;1m"}, {key::kEnd}},
      {"both, released the other way", {"2;1;1M", "0;1;1M", "2;1;1m", "0;1;1m"}, {key::kEnd}},
      {"wheel", {"64;3;3M", "65;3;3M", "64;3;3M"}, {key::kUp, key::kDown, key::kUp}},
      {"drag and middle", {"0;1;1M", "32;2;2M", "0;2;2m", "1;1;1M", "1;1;1m"}, {key::kClick}},
      {"release without press", {"0;1;1m"}, {}},
      {"both, then a click",
       {"0;1;1M", "2;1;1M", "2;1;1m", "0;1;1m", "0;1;1M", "0;1;1m"},
       {key::kEnd, key::kClick}},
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

// ---- the input decoder ----

// Bytes as they come from the terminal: each piece at its time (ms). The decoder runs after each
// piece, as the terminal does after each read, and once more at the end, long after everything.
struct Piece {
  int64_t at;
  std::string bytes;
  bool ahead = false;  // typed ahead: waiting before the read began
};
std::vector<KeyCode> Decoded(termkeys::InputDecoder& d, const std::vector<Piece>& pieces,
                             int64_t endAt = -1) {
  std::vector<KeyCode> keys;
  int64_t last = 0;
  for (const Piece& p : pieces) {
    d.Feed(p.bytes, p.at, p.ahead);
    d.Decode(p.at, keys);
    last = p.at;
  }
  d.Decode(endAt >= 0 ? endAt : last + 10000, keys);
  return keys;
}
std::vector<KeyCode> Decoded(const std::vector<Piece>& pieces) {
  termkeys::InputDecoder d({});
  return Decoded(d, pieces);
}

std::string Hex(const std::vector<KeyCode>& keys) {
  std::string out;
  char text[8];
  for (KeyCode k : keys) {
    std::snprintf(text, sizeof text, "%04X ", k);
    out += text;
  }
  return out;
}

constexpr KeyCode kX = 0x2D78, kA = 0x1E61, kB = 0x3062;

TEST(InputDecoder, AltCombinationsAreOneKeyThatDoesNothing) {
  struct Case {
    const char* name;
    std::vector<Piece> in;
    std::vector<KeyCode> want;
  } cases[] = {
      {"Alt-x", {{0, "\x1bx"}}, {}},
      {"Alt-a then b",
       {{0,
         "\x1b"
         "a"},
        {200, "b"}},
       {kB}},
      {"Alt-Enter", {{0, "\x1b\r"}}, {}},
      {"Alt-Backspace", {{0, "\x1b\x7f"}}, {}},
      {"Alt-Tab", {{0, "\x1b\t"}}, {}},
      {"Alt with a UTF-8 letter",
       {{0,
         "\x1b\xc3\xab"
         "a"}},
       {kA}},
      {"Alt-[ alone", {{0, "\x1b["}}, {}},
      {"Alt-O alone, then x long after", {{0, "\x1bO"}, {3000, "x"}}, {kX}},
      {"Alt-] alone, then x", {{0, "\x1b]"}, {100, "x"}}, {kX}},
      {"Alt-] and a letter is no OSC",
       {{0,
         "\x1b]x"
         "a"}},
       {kX, kA}},
      {"Alt-Up as ESC ESC [ A", {{0, "\x1b\x1b[A"}}, {}},
      {"Alt-Left as CSI", {{0, "\x1b[1;3D"}}, {0x9B00}},
      {"Escape, x after the delay", {{0, "\x1b"}, {30, "x"}}, {key::kEscape, kX}},
      {"x within the delay", {{0, "\x1b"}, {20, "x"}}, {}},
      {"two Escapes", {{0, "\x1b\x1b"}}, {key::kEscape, key::kEscape}},
      {"two Escapes, then x late", {{0, "\x1b\x1b"}, {40, "x"}}, {key::kEscape, key::kEscape, kX}},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Decoded(c.in)), Hex(c.want)) << c.name;
}

TEST(InputDecoder, ACharacterCodePage437LacksGivesTheForeignKeyWithItsCodePoint) {
  // Whether it is taken (the editor of a UTF-8 note) or refused with the bell is the screen's.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<KeyCode> keys;
    std::u32string codes;
  } cases[] = {
      {"a letter of code page 437", "\xC3\xAB", {0x0089}, U""},
      {"the euro sign between two letters",
       "a\xE2\x82\xAC"
       "b",
       {kA, kForeignKey, kB},
       U"\u20AC"},
      {"an em dash and a curly quote", "\xE2\x80\x94\xE2\x80\x99", {kForeignKey, kForeignKey},
       U"\u2014\u2019"},
      {"the arrow whose byte ends a text", "\xE2\x86\x92", {kForeignKey}, U"\u2192"},
      {"plain ASCII", "ab", {kA, kB}, U""},
  };
  for (const Case& c : cases) {
    termkeys::InputDecoder d({});
    EXPECT_EQ(Hex(Decoded(d, {{0, c.bytes}})), Hex(c.keys)) << c.what;
    std::u32string codes;
    while (char32_t cp = d.TakeForeign()) codes.push_back(cp);
    EXPECT_EQ(codes, c.codes) << c.what;
  }
}

TEST(InputDecoder, LoneEscapeActsAfterTheEscapeDelay) {
  termkeys::InputDecoder d({});
  std::vector<KeyCode> keys;
  d.Feed("\x1b", 1000);
  d.Decode(1000, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(d.Deadline(), 1025);
  d.Decode(1024, keys);
  EXPECT_TRUE(keys.empty());
  d.Decode(1025, keys);
  EXPECT_EQ(Hex(keys), Hex({key::kEscape}));
  EXPECT_EQ(d.Deadline(), -1);

  // ESCDELAY's value counts.
  termkeys::InputDecoder slow({0x7F, true, 100});
  keys.clear();
  slow.Feed("\x1b", 0);
  slow.Decode(60, keys);
  EXPECT_TRUE(keys.empty());
  slow.Feed("x", 80);
  slow.Decode(80, keys);
  EXPECT_TRUE(keys.empty()) << "Alt-x within a delay of 100 ms";
}

TEST(InputDecoder, KeySequences) {
  struct Case {
    const char* in;
    KeyCode want;
  } cases[] = {
      {"\x1b[A", key::kUp},
      {"\x1bOB", key::kDown},
      {"\x1b[C", key::kRight},
      {"\x1bOD", key::kLeft},
      {"\x1b[H", key::kHome},
      {"\x1bOF", key::kEnd},
      {"\x1b[1~", key::kHome},
      {"\x1b[4~", key::kEnd},
      {"\x1b[2~", key::kInsert},
      {"\x1b[3~", key::kDelete},
      {"\x1b[5~", key::kPgUp},
      {"\x1b[6~", key::kPgDn},
      {"\x1b[1;5D", key::kCtrlLeft},
      {"\x1b[1;5C", key::kCtrlRight},
      {"\x1b[1;5F", key::kCtrlEnd},
      {"\x1b[1;5H", key::kCtrlHome},
      {"\x1b[5;5~", key::kCtrlPgUp},
      {"\x1b[6;5~", key::kCtrlPgDn},
      {"\x1b[1;2A", key::kUp},
      {"\x1bOP", key::kF1},
      {"\x1bOS", key::kF4},
      {"\x1b[15~", key::kF5},
      {"\x1b[21~", key::kF10},
      {"\x1b[1;2P", key::kShiftF1},
      {"\x1b[21;2~", key::kShiftF10},
      {"\x1b[23~", 0x8500},
      {"\x1b[Z", 0x0F00},
      {"\x1b[E", 0x4C00},
      {"\x1b[99~", key::kNone},
      {"\x1b[1;5Q", 0x5F00},
  };
  for (const Case& c : cases) {
    std::string name;
    for (char ch : std::string(c.in))
      name += ch == '\x1b' ? std::string("ESC") : std::string(1, ch);
    std::vector<KeyCode> want;
    if (c.want != key::kNone) want.push_back(c.want);
    EXPECT_EQ(Hex(Decoded({{0, c.in}})), Hex(want)) << name;
  }
}

TEST(InputDecoder, KeypadInApplicationModeGivesEnterDigitsAndOperators) {
  struct Case {
    const char* in;
    char want;
  } cases[] = {
      {"\x1bOM", '\r'},   {"\x1bOp", '0'}, {"\x1bOq", '1'}, {"\x1bOr", '2'},     {"\x1bOs", '3'},
      {"\x1bOt", '4'},    {"\x1bOu", '5'}, {"\x1bOv", '6'}, {"\x1bOw", '7'},     {"\x1bOx", '8'},
      {"\x1bOy", '9'},    {"\x1bOk", '+'}, {"\x1bOm", '-'}, {"\x1bOj", '*'},     {"\x1bOo", '/'},
      {"\x1bOn", '.'},    {"\x1bOl", ','}, {"\x1bOX", '='}, {"\x1b[1;2M", '\r'}, {"\x1bO2M", '\r'},
      {"\x1b[1;5k", '+'},
  };
  // Terminfo entries call keypad 7, 9, 5, 1 and 3 Home, PgUp, the middle key, End and PgDn; in
  // application mode they are the digits all the same.
  termkeys::InputDecoder d({});
  d.Bind("\x1bOw", key::kHome);
  d.Bind("\x1bOy", key::kPgUp);
  d.Bind("\x1bOM", key::kEnter);
  for (const Case& c : cases) {
    std::vector<KeyCode> got = Decoded(d, {{0, c.in}});
    KeyCode want = c.want == '\r' ? key::kEnter : key::ForCharacter(static_cast<uint8_t>(c.want));
    EXPECT_EQ(Hex(got), Hex({want})) << (c.in + 1);
  }
  // Alt with a keypad key does nothing.
  EXPECT_TRUE(Decoded(d, {{0, "\x1b[1;3M"}}).empty());
}

TEST(InputDecoder, TerminfoBindingsWin) {
  termkeys::InputDecoder d({});
  d.Bind("\x1b[[A", key::kF1);  // the Linux console
  d.Bind("\x1b[11~", key::kF1);
  d.Bind("\x1bOd", key::kCtrlLeft);  // rxvt
  d.Bind("x", key::kF2);             // not a sequence: a key of its own
  EXPECT_EQ(Hex(Decoded(d, {{0, "\x1b[[A\x1b[11~\x1bOdx"}})),
            Hex({key::kF1, key::kF1, key::kCtrlLeft, kX}));
}

// Bindings come in any order; a sequence bound again takes its last key.
TEST(InputDecoder, BindingsInAnyOrderTheLastOneWins) {
  termkeys::InputDecoder d({});
  d.Bind("\x1b[A", key::kF2);
  d.Bind("\x1b[23~", key::kF1);
  d.Bind("\x1bOd", key::kCtrlLeft);
  d.Bind("\x1b[A", key::kF3);
  EXPECT_EQ(Hex(Decoded(d, {{0, "\x1b[A\x1b[23~\x1bOd\x1b[B"}})),
            Hex({key::kF3, key::kF1, key::kCtrlLeft, key::kDown}));
}

TEST(InputDecoder, AnswersAndReportsAreNeverKeys) {
  struct Case {
    const char* name;
    std::vector<Piece> in;
  } cases[] = {
      {"DA1", {{0, "\x1b[?64;1;2;6;22c"}}},
      {"DA2", {{0, "\x1b[>41;380;0c"}}},
      {"cursor position", {{0, "\x1b[12;40R"}}},
      {"focus in and out", {{0, "\x1b[I\x1b[O"}}},
      {"OSC 11 with ST", {{0, "\x1b]11;rgb:0000/0000/0000\x1b\\"}}},
      {"OSC 10 with BEL", {{0, "\x1b]10;rgb:ffff/ffff/ffff\a"}}},
      {"OSC 4 late", {{900, "\x1b]4;0;rgb:0000/0000/0000\x1b\\\x1b]4;1;rgb:cdcd/0000/0000\x1b\\"}}},
      {"DCS", {{0, "\x1bP1$r0;1m\x1b\\"}}},
      {"a mode report", {{0, "\x1b[?1;2$y"}}},
      {"a title report", {{0, "\x1b]lvindbak\x1b\\"}}},
      {"X10 mouse", {{0, "\x1b[M !!"}}},
      {"split after the introducer", {{0, "\x1b]1"}, {150, "1;rgb:0/0/0\a"}}},
      {"split in the middle", {{0, "\x1b]4;1;rgb:cd"}, {200, "cd/00/00\x1b"}, {400, "\\"}}},
      {"split DA1", {{0, "\x1b[?6"}, {100, "4;1c"}}},
      {"answers back to back", {{0, "\x1b]4;2;rgb:0/cd/0\x1b\\\x1b[?62c\x1b[>1;2;0c\x1b[3;1R"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Decoded(c.in)), "") << c.name;

  // Keys around them stay keys, in their order.
  EXPECT_EQ(Hex(Decoded({{0, "a\x1b]11;rgb:0/0/0\x1b\\x\x1b[5;9Rb\x1b[I"}})), Hex({kA, kX, kB}));
  // A DA1 answer ends the palette query; a DA2 answer does not.
  termkeys::InputDecoder d({});
  Decoded(d, {{0, "\x1b[>0;276;0c"}});
  EXPECT_FALSE(d.Palette().ended);
  Decoded(d, {{0, "\x1b[?62;22c"}});
  EXPECT_TRUE(d.Palette().ended);
}

TEST(InputDecoder, ReportCutOffIsDroppedAndKeysAfterItWork) {
  // An answer that never ends: after a pause what came of it goes; the keys typed later count.
  EXPECT_EQ(Hex(Decoded({{0, "\x1b]4;1;rgb:cd"}, {600, "x"}})), Hex({kX}));
  // The final byte of a report cut off by a pause is its own, however late; keys after it count.
  EXPECT_EQ(Hex(Decoded({{0, "\x1b[?64;"}, {600, "c"}, {700, "a"}})), Hex({kA}));
  // A control character cannot stand in an answer: Enter typed after a broken one is Enter.
  EXPECT_EQ(Hex(Decoded({{0, "\x1b]4;1;rgb\rx"}})), Hex({key::kEnter, kX}));
  // Within the pause the rest is awaited, however it is split.
  termkeys::InputDecoder d({});
  std::vector<KeyCode> keys;
  d.Feed("\x1b]4;1;rgb:cdcd/00", 0);
  d.Decode(0, keys);
  EXPECT_EQ(d.Deadline(), termkeys::InputDecoder::kReportGapMs);
  d.Feed("00/0000\x1b\\x", 450);
  d.Decode(450, keys);
  EXPECT_EQ(Hex(keys), Hex({kX}));
  EXPECT_TRUE(d.Palette().found[1]);
}

TEST(InputDecoder, PaletteAnswersAmongKeys) {
  termkeys::InputDecoder d({});
  std::vector<KeyCode> keys = Decoded(d, {{0,
                                           "\x1b]4;0;rgb:0000/0000/0000\x1b\\"
                                           "x"  // a key typed meanwhile
                                           "\x1b]4;1;rgb:cdcd/0000/0000\a"
                                           "\x1b]4;12;rgb:5c/5c/ff\x1b\\"
                                           "\x1b[A"  // another key
                                           "\x1b]4;3;rgb:zz/00/00\a"
                                           "\x1b]4;4;rgb:0123456789abcdef0123/0/0\a"}});
  const termkeys::PaletteReply& reply = d.Palette();
  EXPECT_EQ(Hex(keys), Hex({kX, key::kUp}));
  EXPECT_TRUE(reply.found[0]);
  EXPECT_TRUE(reply.found[1]);
  EXPECT_EQ(reply.rgb[1][0], 0xCD);
  EXPECT_EQ(reply.rgb[12][2], 0xFF);
  EXPECT_EQ(reply.rgb[12][0], 0x5C);
  EXPECT_FALSE(reply.found[3]);  // not a colour
  EXPECT_FALSE(reply.found[4]);  // more than 4 digits
  EXPECT_FALSE(reply.found[2]);
  EXPECT_FALSE(reply.ended);
  EXPECT_TRUE(d.TakePaletteNews());
  EXPECT_FALSE(d.TakePaletteNews());

  // An answer cut short by a read waits for the rest; the DA1 answer ends the wait.
  keys.clear();
  d.Feed("\x1b]4;7;rgb:aaaa/bbbb/cc", 0);
  d.Decode(0, keys);
  EXPECT_FALSE(reply.found[7]);
  d.Feed("cc\x1b\\\x1b[?64;1;2c", 5);
  d.Decode(5, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(reply.found[7]);
  EXPECT_EQ(reply.rgb[7][1], 0xBB);
  EXPECT_TRUE(reply.ended);
  EXPECT_TRUE(d.TakePaletteNews());
}

TEST(InputDecoder, CharactersAndMouse) {
  struct Case {
    const char* name;
    std::vector<Piece> in;
    std::vector<KeyCode> want;
  } cases[] = {
      {"UTF-8", {{0, "\xc3\xab\xe2\x94\x80"}}, {0x0089, 0x00C4}},
      {"UTF-8 split across reads", {{0, "\xe2\x94"}, {30, "\x80"}}, {0x00C4}},
      {"a stray byte",
       {{0,
         "\xff"
         "a"}},
       {kA}},
      {"a broken character",
       {{0,
         "\xc3"
         "a"}},
       {kA}},
      {"an overlong form",
       {{0,
         "\xc0\xaf"
         "a"}},
       {kA}},
      {"Ctrl-Z is a key", {{0, "\x1a"}}, {0x2C1A}},
      {"left click", {{0, "\x1b[<0;10;5M\x1b[<0;10;5m"}}, {key::kClick}},
      {"right click", {{0, "\x1b[<2;1;1M"}, {80, "\x1b[<2;1;1m"}}, {key::kEscape}},
      {"wheel", {{0, "\x1b[<65;3;3M"}}, {key::kDown}},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Decoded(c.in)), Hex(c.want)) << c.name;
  // Backspace as the terminal sends it; the other byte is Ctrl-Backspace.
  termkeys::InputDecoder h({0x08, true, 25});
  EXPECT_EQ(Hex(Decoded(h, {{0, "\x08\x7f"}})), Hex({key::kBackspace, key::kCtrlBackspace}));
}

// Each click in the queue has the cell where the button came up (from 0, where the report counts
// from 1), in order, however the reports are split; a click whose position was taken has none.
TEST(InputDecoder, ClicksCarryTheirCells) {
  termkeys::InputDecoder d({});
  const std::vector<KeyCode> keys =
      Decoded(d, {{0, "\x1b[<0;10;5M\x1b[<32;12;6M\x1b[<0;12;6m\x1b[<2;1;1M\x1b[<2;1;1m\x1b[<0;80"},
                  {10, ";25M\x1b[<0;80;25m"}});
  EXPECT_EQ(Hex(keys), Hex({key::kClick, key::kEscape, key::kClick}));
  struct Cell {
    int x, y;
  } want[] = {{11, 5}, {79, 24}, {-1, -1}};
  for (const Cell& c : want) {
    const ClickPoint at = d.TakeClick();
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

// ---- what the terminal sends that is not the user's keys ----

constexpr KeyCode kD = 0x2064, kE = 0x1265, kF = 0x2166, kV = 0x2F76;

// Sixteen palette answers as rxvt-unicode gives them (each ended by a bare Escape), then its DA1.
std::string RxvtPaletteAnswers() {
  std::string bytes;
  for (int n = 0; n < 16; ++n)
    bytes +=
        "\x1b]4;" + std::to_string(n) + ";rgb:" + (n == 1 ? "cdcd" : "0000") + "/0000/0000\x1b";
  return bytes + "\x1b[?1;2c";
}
// A device-attributes answer longer than any key sequence (67 bytes).
std::string LongAnswer() {
  std::string bytes = "\x1b[?65";
  while (bytes.size() < 66) bytes += ";1";
  return bytes.substr(0, 66) + "c";
}

// The same bytes split at every point into two reads, and one byte per read, each gap below the
// escape delay, decode as one read does.
void ExpectSameWhereverSplit(const termkeys::InputDecoder::Settings& settings,
                             const std::string& bytes, const std::string& what) {
  termkeys::InputDecoder whole(settings);
  const std::string want = Hex(Decoded(whole, {{0, bytes}}));
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    termkeys::InputDecoder d(settings);
    EXPECT_EQ(Hex(Decoded(d, {{0, bytes.substr(0, cut)}, {20, bytes.substr(cut)}})), want)
        << what << ", cut at " << cut;
  }
  termkeys::InputDecoder d(settings);
  std::vector<Piece> single;
  for (size_t i = 0; i < bytes.size(); ++i)
    single.push_back({static_cast<int64_t>(i) * 7, bytes.substr(i, 1)});
  EXPECT_EQ(Hex(Decoded(d, single)), want) << what << ", a byte per read";
}

TEST(InputDecoder, OnlyTheUsersKeysActWhateverTheTerminalSends) {
  termkeys::InputDecoder::Settings careful;
  careful.escapeDelayMs = 300;
  termkeys::InputDecoder::Settings bursts;
  bursts.pasteBursts = true;
  const std::string text20 = "twintig tekens lang!";
  struct Case {
    const char* what;
    std::vector<Piece> in;
    std::vector<KeyCode> want;
    termkeys::InputDecoder::Settings settings = {};
  } cases[] = {
      // Strings ended by a bare Escape, and answers with 8-bit introducers.
      {"rxvt's palette answers", {{0, RxvtPaletteAnswers()}}, {}},
      {"rxvt's palette answers, then a key", {{0, RxvtPaletteAnswers() + "x"}}, {kX}},
      {"a bare Escape then Up", {{0, "\x1b]11;rgb:0/0/0\x1b\x1b[A"}}, {key::kUp}},
      {"a bare Escape then a letter", {{0, "\x1b]11;rgb:0/0/0\x1bx"}}, {kX}},
      {"a bare Escape, the backslash late", {{0, "\x1b]11;rgb:0/0/0\x1b"}, {300, "\\x"}}, {kX}},
      {"an 8-bit DA1", {{0, "\x9b?62;22c"}}, {}},
      {"an 8-bit DA1 in UTF-8", {{0, "\xc2\x9b?62;22c"}}, {}},
      {"an 8-bit OSC and ST",
       {{0,
         "\x9d"
         "4;1;rgb:0/0/0\x9c"
         "x"}},
       {kX}},
      {"8-bit CSI keys",
       {{0,
         "\x9b"
         "A\x8f"
         "B"}},
       {key::kUp, key::kDown}},
      // Sequences of any length, however split.
      {"a 67-byte answer", {{0, LongAnswer()}}, {}},
      {"a 67-byte answer in two reads",
       {{0, LongAnswer().substr(0, 40)}, {30, LongAnswer().substr(40)}},
       {}},
      {"a 67-byte answer, a pause in it",
       {{0, LongAnswer().substr(0, 40)}, {700, LongAnswer().substr(40)}},
       {}},
      {"a 67-byte answer, then a key", {{0, LongAnswer() + "x"}}, {kX}},
      {"an endless OSC", {{0, "\x1b]2;" + std::string(5000, 'a') + "\a" + "x"}}, {kX}},
      // Keys in pieces.
      {"F10 split 30 ms, where Escape loses text",
       {{0, "\x1b"}, {30, "[21~"}},
       {key::kF10},
       careful},
      {"F10 split 100 ms, where Escape loses text",
       {{0, "\x1b"}, {100, "[21~"}},
       {key::kF10},
       careful},
      {"F10 split 30 ms elsewhere: Escape, the rest dropped",
       {{0, "\x1b"}, {30, "[21~"}},
       {key::kEscape}},
      {"F10 split 30 ms, then a key", {{0, "\x1b"}, {30, "[21~"}, {200, "x"}}, {key::kEscape, kX}},
      {"ESC [ then B 30 ms later", {{0, "\x1b["}, {30, "B"}}, {key::kDown}},
      {"ESC O then B 100 ms later", {{0, "\x1bO"}, {100, "B"}}, {key::kDown}},
      {"ESC [ then B after a long pause", {{0, "\x1b["}, {600, "B"}}, {}},
      {"ESC [ 1 ; then 5 D after a long pause", {{0, "\x1b[1;"}, {700, "5D"}}, {}},
      {"Escape, then O typed",
       {{0, "\x1b"}, {100, "O"}, {300, "k"}},
       {key::kEscape, 0x184F, 0x256B}},
      {"Escape, then [ and a letter typed",
       {{0, "\x1b"}, {100, "["}, {200, "a"}},
       {key::kEscape, 0x1A5B, kA}},
      {"a palette answer whose Escape came apart",
       {{0, "\x1b"}, {40, "]4;1;rgb:0/0/0\a"}},
       {key::kEscape}},
      // Typed ahead: the keys one after the other.
      {"Escape and v, typed ahead", {{0, "\x1bv", true}}, {key::kEscape, kV}},
      {"Escape and v as Alt-v", {{0, "\x1bv"}}, {}},
      {"Escape and Up, typed ahead", {{0, "\x1b\x1b[A", true}}, {key::kEscape, key::kUp}},
      {"Escape and Up as Alt-Up", {{0, "\x1b\x1b[A"}}, {}},
      {"keys and Escape, typed ahead", {{0, "x\x1b[B\x1b", true}}, {kX, key::kDown, key::kEscape}},
      // rxvt's keys, which take no key after them.
      {"rxvt Shift-Home, x", {{0, "\x1b[7$x"}}, {key::kHome, kX}},
      {"rxvt Shift-End, x late", {{0, "\x1b[8$"}, {100, "x"}}, {key::kEnd, kX}},
      {"rxvt Shift-Del", {{0, "\x1b[3$"}}, {key::kDelete}},
      {"rxvt Shift-F11, Shift-F12", {{0, "\x1b[23$\x1b[24$"}}, {0x8700, 0x8800}},
      {"rxvt Shift-F3, Shift-F10", {{0, "\x1b[25~\x1b[34~"}}, {0x5600, key::kShiftF10}},
      {"rxvt Ctrl-End, Ctrl-Home, x",
       {{0, "\x1b[8^\x1b[7^x"}},
       {key::kCtrlEnd, key::kCtrlHome, kX}},
      {"rxvt Ctrl-PgUp, Ctrl-PgDn", {{0, "\x1b[5^\x1b[6^"}}, {key::kCtrlPgUp, key::kCtrlPgDn}},
      {"rxvt Ctrl-Shift-End", {{0, "\x1b[8@"}}, {key::kCtrlEnd}},
      {"rxvt Ctrl-F1", {{0, "\x1b[11^"}}, {0x5E00}},
      {"rxvt Ctrl-arrows", {{0, "\x1bOd\x1bOc"}}, {key::kCtrlLeft, key::kCtrlRight}},
      {"rxvt Shift-arrows", {{0, "\x1b[a\x1b[d"}}, {key::kUp, key::kLeft}},
      {"ESC [ M, then keys later", {{0, "\x1b[M"}, {100, "abc"}}, {kA, kB, 0x2E63}},
      {"ESC [ M and keys in one read, slowly",
       {{0, "\x1b[M"}, {30, "a"}, {60, "b"}, {90, "x"}},
       {kA, kB, kX}},
      {"an X10 mouse report", {{0, "\x1b[M !!x"}}, {kX}},
      // The mouse.
      {"the back button", {{0, "\x1b[<128;5;5M\x1b[<128;5;5m"}}, {}},
      {"the forward button", {{0, "\x1b[<129;5;5M\x1b[<129;5;5m"}}, {}},
      {"the back button, then a click",
       {{0, "\x1b[<128;5;5M\x1b[<0;5;5M\x1b[<0;5;5m"}},
       {key::kClick}},
      // Pastes.
      {"control bytes after an end marker in the paste",
       {{0,
         "\x1b[200~abc\x1b[201~\x19\x19\x19"
         "def\r\x1b"}},
       {termkeys::kPaste, kD, kE, kF}},
      {"a key typed after the paste",
       {{0, "\x1b[200~abc\x1b[201~"}, {100, "\x19"}},
       {termkeys::kPaste, key::kCtrlY}},
      {"a burst is a paste", {{0, text20}}, {termkeys::kPaste}, bursts},
      {"a burst, then a key", {{0, text20}, {100, "x"}}, {termkeys::kPaste, kX}, bursts},
      {"fifteen characters are keys",
       {{0, "aaaaaaaaaaaaaaa"}},
       std::vector<KeyCode>(15, kA),
       bursts},
      {"a burst that holds a sequence is keys",
       {{0, "aaaaaaaaaaaaaaaa\x1b[A"}},
       [] {
         std::vector<KeyCode> k(16, kA);
         k.push_back(key::kUp);
         return k;
       }(),
       bursts},
  };
  for (const Case& c : cases) {
    termkeys::InputDecoder d(c.settings);
    EXPECT_EQ(Hex(Decoded(d, c.in)), Hex(c.want)) << c.what;
  }
  // The palette answers are kept, whatever ended them.
  termkeys::InputDecoder d({});
  Decoded(d, {{0, RxvtPaletteAnswers()}});
  EXPECT_TRUE(d.Palette().ended);
  for (int n = 0; n < 16; ++n) EXPECT_TRUE(d.Palette().found[n]) << n;
  EXPECT_EQ(d.Palette().rgb[1][0], 0xCD);
  // A burst's text is the paste's.
  termkeys::InputDecoder b(bursts);
  Decoded(b, {{0, text20}});
  EXPECT_EQ(b.TakePaste(), text20);
}

TEST(InputDecoder, TheSameKeysHoweverTheBytesAreSplit) {
  termkeys::InputDecoder::Settings careful;
  careful.escapeDelayMs = 300;
  const std::string inputs[] = {
      RxvtPaletteAnswers() + "x",
      LongAnswer() + "a" + LongAnswer(),
      "\x9b?62;22c\x9d"
      "4;1;rgb:0/0/0\x9cx",
      "\x1b[7$x\x1b[8^\x1b[23$b\x1bOd",
      "\x1b[<128;5;5M\x1b[<0;5;5M\x1b[<0;5;5mx",
      "\x1b[M !!x\x1b[A",
      "\x1b[200~a\x19\x1b[201~\x19x\x1b[200~b\x1b[201~",
      "\x1b[200~a\x1b[201~\x1b[12;34R\x02\x19",
      "\x1b]11;rgb:0/0/0\x1b\x1b[A\x1b]2;t\x1b\\x",
      "a\x1b"
      "b\x1b\x1b[Ax",
  };
  for (const std::string& bytes : inputs) {
    ExpectSameWhereverSplit({}, bytes, Hex({}) + bytes);
    ExpectSameWhereverSplit(careful, bytes, "careful " + bytes);
  }
}

// Without UTF-8, typed text is read in the locale's encoding: ISO-8859-1 and -15 by their
// bytes, anything else through the C library; what cannot be typed rings the bell.
TEST(InputDecoder, TypedTextInALatinOrAnUnknownEncoding) {
  struct Case {
    int latin;
    std::string bytes;
    std::vector<KeyCode> keys;
    bool bell;
  } cases[] = {
      {1,
       "\xe9"
       "a",
       {0x0082, kA},
       false},                       // e acute
      {1, "\xbd", {0x00AB}, false},  // the half
      // Characters code page 437 has none for: the foreign key, which the screen takes or rings for.
      {15, "\xbd", {kForeignKey}, false},  // oe
      {15, "\xa4", {kForeignKey}, false},  // the euro sign
      {1,
       "\x85"
       "a",
       {kA},
       false},  // a C1 control is nothing at all
      {0,
       "\xe9"
       "a",
       {kA},
       true},  // the C locale has no such character
  };
  for (const Case& c : cases) {
    termkeys::InputDecoder::Settings settings;
    settings.utf8 = false;
    settings.latin = c.latin;
    termkeys::InputDecoder d(settings);
    EXPECT_EQ(Hex(Decoded(d, {{0, c.bytes}})), Hex(c.keys))
        << c.latin << " " << Hex({uint8_t(c.bytes[0])});
    EXPECT_EQ(d.TakeRefused(), c.bell) << c.latin;
  }
  EXPECT_EQ(termkeys::ToLatin(U'\u20AC', 15), 0xA4);
  EXPECT_EQ(termkeys::ToLatin(U'\u20AC', 1), -1);
  EXPECT_EQ(termkeys::ToLatin(U'\u00A4', 15), -1);
  EXPECT_EQ(termkeys::FromLatin(0xBD, 15), U'\u0153');
}

TEST(InputDecoder, TheEscapeDelayCanChangeWhileKeysAreRead) {
  termkeys::InputDecoder d({});
  std::vector<KeyCode> keys;
  d.SetEscapeDelay(300);
  EXPECT_EQ(d.EscapeDelay(), 300);
  d.Feed("\x1b", 0);
  d.Decode(0, keys);
  EXPECT_EQ(d.Deadline(), 300);
  d.Decode(299, keys);
  EXPECT_TRUE(keys.empty());
  d.Decode(300, keys);
  EXPECT_EQ(Hex(keys), Hex({key::kEscape}));
}

// ---- pastes ----

// The keys decoded and, for each paste among them, its text.
struct DecodedPaste {
  std::string keys;
  std::vector<std::string> texts;
};
DecodedPaste DecodedWithPastes(const std::vector<Piece>& pieces) {
  termkeys::InputDecoder d({});
  DecodedPaste out;
  std::vector<KeyCode> keys = Decoded(d, pieces);
  out.keys = Hex(keys);
  for (KeyCode k : keys)
    if (k == termkeys::kPaste) out.texts.push_back(d.TakePaste());
  return out;
}

TEST(InputDecoder, APasteIsOneItemHoweverItsBytesAreSplit) {
  const std::string start = "\x1b[200~", end = "\x1b[201~";
  const std::string text = "x\r\ny\x1b[21~\x1b";
  const std::string bytes = "a" + start + text + end + "b";
  const std::string want = Hex({kA, termkeys::kPaste, kB});
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    // The second piece within the escape delay; inside the paste, any time later.
    std::vector<int64_t> laters = {5};
    if (cut > 1 + start.size()) laters.push_back(900);
    for (int64_t later : laters) {
      DecodedPaste got = DecodedWithPastes({{0, bytes.substr(0, cut)}, {later, bytes.substr(cut)}});
      EXPECT_EQ(got.keys, want) << "cut at " << cut << ", " << later << " ms";
      EXPECT_EQ(got.texts, std::vector<std::string>{text}) << "cut at " << cut;
    }
  }
  // Byte by byte, each a millisecond after the last.
  std::vector<Piece> single;
  for (size_t i = 0; i < bytes.size(); ++i)
    single.push_back({static_cast<int64_t>(i), bytes.substr(i, 1)});
  DecodedPaste got = DecodedWithPastes(single);
  EXPECT_EQ(got.keys, want);
  EXPECT_EQ(got.texts, std::vector<std::string>{text});
}

TEST(InputDecoder, PasteMarkersNestedStrayAndKeysInside) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<KeyCode> keys;
    std::vector<std::string> texts;
  } cases[] = {
      {"a start inside a paste is left out",
       "\x1b[200~a\x1b[200~b\x1b[201~x",
       {termkeys::kPaste, kX},
       {"ab"}},
      {"an end without a start is no key", "\x1b[201~x\x1b[201~", {kX}, {}},
      {"two pastes in a row",
       "\x1b[200~a\x1b[201~\x1b[200~b\x1b[201~",
       {termkeys::kPaste, termkeys::kPaste},
       {"a", "b"}},
      {"an empty paste", "\x1b[200~\x1b[201~a", {termkeys::kPaste, kA}, {""}},
      {"F10, Up and Escape inside a paste are its text",
       "\x1b[200~\x1b[21~\x1b[A\x1b\x1b[201~",
       {termkeys::kPaste},
       {"\x1b[21~\x1b[A\x1b"}},
      {"the start of an end marker that is none",
       "\x1b[200~\x1b[20x\x1b[2010~\x1b[201~",
       {termkeys::kPaste},
       {"\x1b[20x\x1b[2010~"}},
      {"a report inside a paste is its text too",
       "\x1b[200~\x1b[3;7R\x1b[201~",
       {termkeys::kPaste},
       {"\x1b[3;7R"}},
      {"UTF-8 and control bytes as they came",
       "\x1b[200~\xc3\xab\x19\x1a\r\n\x1b[201~",
       {termkeys::kPaste},
       {"\xc3\xab\x19\x1a\r\n"}},
      {"keys before and after keep their places",
       "a\x1b[A\x1b[200~x\x1b[201~\x1b[B"
       "b",
       {kA, key::kUp, termkeys::kPaste, key::kDown, kB},
       {"x"}},
  };
  for (const Case& c : cases) {
    DecodedPaste got = DecodedWithPastes({{0, c.bytes}});
    EXPECT_EQ(got.keys, Hex(c.keys)) << c.what;
    EXPECT_EQ(got.texts, c.texts) << c.what;
  }
}

TEST(InputDecoder, APasteWithoutItsEndEndsAfterAPause) {
  constexpr int64_t kGap = termkeys::InputDecoder::kPasteGapMs;
  termkeys::InputDecoder d({});
  std::vector<KeyCode> keys;
  d.Feed("\x1b[200~abc", 0);
  d.Decode(0, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(d.Deadline(), kGap);
  // More of it within the pause: the paste goes on.
  d.Feed("\rd\x1b[2", kGap - 100);
  d.Decode(kGap - 100, keys);
  d.Decode(2 * kGap - 101, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(d.Deadline(), 2 * kGap - 100);
  d.Decode(2 * kGap - 100, keys);
  EXPECT_EQ(Hex(keys), Hex({termkeys::kPaste}));
  EXPECT_EQ(d.TakePaste(), "abc\rd\x1b[2");
  EXPECT_EQ(d.Deadline(), -1);
  // What is typed afterwards is keys again, a lone Escape too.
  keys.clear();
  d.Feed("x\x1b", 2 * kGap);
  d.Decode(2 * kGap, keys);
  d.Decode(2 * kGap + 25, keys);
  EXPECT_EQ(Hex(keys), Hex({kX, key::kEscape}));
}

TEST(InputDecoder, AVeryLongPasteKeepsItsStartAndTheKeysAfterIt) {
  constexpr size_t kMost = termkeys::InputDecoder::kLongestPaste;
  termkeys::InputDecoder d({});
  std::vector<KeyCode> keys;
  d.Feed("\x1b[200~", 0);
  const std::string piece(4096, 'p');
  for (size_t sent = 0; sent < kMost + 3 * piece.size(); sent += piece.size()) {
    d.Feed(piece, 1);
    d.Decode(1, keys);
  }
  d.Feed("\x1b[201~x", 2);
  d.Decode(2, keys);
  EXPECT_EQ(Hex(keys), Hex({termkeys::kPaste, kX}));
  std::string text = d.TakePaste();
  EXPECT_EQ(text.size(), kMost);
  EXPECT_EQ(text.find_first_not_of('p'), std::string::npos);
}

// The keys a paste gives where it lands, and whether it asked for the bell.
std::string PasteKeysAt(const std::string& text, PasteTarget target, bool* bell = nullptr) {
  termkeys::PasteKeys paste(text, true);
  std::vector<KeyCode> keys;
  int bells = 0;
  for (;;) {
    bool ready = paste.Ready(target);
    bells += paste.TakeRefused();
    if (!ready) break;
    keys.push_back(paste.Take());
  }
  EXPECT_LE(bells, 1) << "one bell per paste";
  if (bell) *bell = bells > 0;
  return Hex(keys);
}

TEST(PasteKeys, InTheEditorAsTyped) {
  constexpr KeyCode kC = 0x2E63, kOpen = 0x1A5B, kTwo = 0x0332, kOne = 0x0231, kTilde = 0x297E;
  struct Case {
    const char* what;
    std::string text;
    std::vector<KeyCode> keys;
    bool bell;
  } cases[] = {
      {"letters", "ab", {kA, kB}, false},
      {"CR LF, CR and LF are each one line end",
       "a\r\nb\rc\nx",
       {kA, key::kEnter, kB, key::kEnter, kC, key::kEnter, kX},
       false},
      {"LF CR is two line ends",
       "a\n\r\r\nb",
       {kA, key::kEnter, key::kEnter, key::kEnter, kB},
       false},
      {"Tab", "a\tb", {kA, key::kTab, kB}, false},
      {"control bytes give nothing",
       std::string("\x19\x08\x7f\x1a\x01\x00\x0c"
                   "a",
                   8),
       {kA},
       false},
      {"an F-key sequence is its characters without the Escape",
       "\x1b[21~",
       {kOpen, kTwo, kOne, kTilde},
       false},
      {"UTF-8 as code page 437, control-range glyphs as glyphs",
       "\xc3\xab\xe2\x96\xba\xe2\x86\x93",
       {0x0089, 0x0010, 0x0019},
       false},
      {"a character code page 437 lacks is left out, with one bell",
       "a\xe2\x82\xac"
       "b\xe2\x80\x94",
       {kA, kB},
       true},
      {"bytes that are no UTF-8 are left out",
       "\xff"
       "a\xc3",
       {kA},
       false},
      {"nothing", "", {}, false},
  };
  for (const Case& c : cases) {
    bool bell = false;
    EXPECT_EQ(PasteKeysAt(c.text, PasteTarget::kText, &bell), Hex(c.keys)) << c.what;
    EXPECT_EQ(bell, c.bell) << c.what;
  }
}

TEST(PasteKeys, InAFieldOnlyPrintableCharactersAndDroppedNothing) {
  constexpr KeyCode kN = 0x316E, kSpace = key::kSpace;
  struct Case {
    std::string text;
    std::vector<KeyCode> field;
    bool fieldBell;
  } cases[] = {
      {"n\r\n\ta", {kN, kA}, false},
      {"a b", {kA, kSpace, kB}, false},
      {"\xe2\x96\xba\xc3\xab", {0x0089}, false},
      {"\x1b[21~x", {0x1A5B, 0x0332, 0x0231, 0x297E, kX}, false},
      {"\xe2\x82\xac"
       "a",
       {kA},
       true},
  };
  for (const Case& c : cases) {
    bool bell = true;
    EXPECT_EQ(PasteKeysAt(c.text, PasteTarget::kField, &bell), Hex(c.field)) << c.text;
    EXPECT_EQ(bell, c.fieldBell) << c.text;
    EXPECT_EQ(PasteKeysAt(c.text, PasteTarget::kDropped, &bell), "") << c.text;
    EXPECT_FALSE(bell) << c.text;
  }
}

TEST(PasteKeys, WhereItLandsIsAskedAtEachKey) {
  // A paste read part in the editor and then elsewhere gives nothing more there.
  termkeys::PasteKeys paste("ab\rc", true);
  ASSERT_TRUE(paste.Ready(PasteTarget::kText));
  EXPECT_EQ(paste.Take(), kA);
  ASSERT_TRUE(paste.Ready(PasteTarget::kField));
  EXPECT_EQ(paste.Take(), kB);
  EXPECT_FALSE(paste.Ready(PasteTarget::kDropped));
  EXPECT_FALSE(paste.Ready(PasteTarget::kText));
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
  // Every signal that would end the program by default goes the way out that restores the
  // terminal and writes the recovery file.
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPROF, SIGVTALRM, SIGXCPU,
                  SIGTRAP, SIGSYS, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 3, SIGRTMAX}) {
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
  for (int sig : StopSignals()) std::signal(sig, SIG_DFL);
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);
}

// Past a file-size limit a write fails (EFBIG) and the program goes on.
TEST(InterruptDeathTest, AFileSizeLimitIsAWriteError) {
  auto run = [] {
    InstallInterruptHandlers();
    char name[] = "/tmp/vindbak-fsize-XXXXXX";
    int fd = mkstemp(name);
    unlink(name);
    rlimit limit{10, 10};
    if (fd < 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
    const char text[] = "twintig bytes tekst.";
    if (write(fd, text, 20) != 10) std::_Exit(5);  // what fits
    errno = 0;
    if (write(fd, text, 10) != -1 || errno != EFBIG) std::_Exit(6);
    std::_Exit(0);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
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
