#include "platform/note_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/utf8.h"
#include "platform/text_lines.h"
#include "support/temp_dir.h"

namespace {

using notetext::Encoding;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

std::string Utf8(char32_t cp) {
  std::string out;
  std::u32string one(1, cp);
  std::u32string_view codes = one;
  // The stand-in byte with its code point is the plain way to encode any one code point.
  notetext::Encode("\xFE", codes, out);
  return out;
}

std::string RoundTrip(const std::string& bytes, notetext::Kept* keptOut = nullptr) {
  notetext::Kept kept;
  std::string text = notetext::Decode(bytes, kept);
  std::string out = kept.byteOrderMark ? "\xEF\xBB\xBF" : "";
  std::u32string_view codes = kept.codes;
  notetext::Encode(text, codes, out, kept.decomposed);
  EXPECT_TRUE(codes.empty()) << "code points left over";
  if (keptOut) *keptOut = kept;
  return out;
}

TEST(NoteEncoding, TheRuleTellsUtf8FromCodePage437) {
  struct Case {
    const char* what;
    std::string bytes;
    Encoding expected;
  } cases[] = {
      {"empty", "", Encoding::kCp437},
      {"ASCII only", "Begroting ~Wendlex~\r\n", Encoding::kCp437},
      {"UTF-8 letters", "Ingredi\xC3\xABnten\r\n", Encoding::kUtf8},
      {"CP437 letters", "Ingredi\x89nten\r\n", Encoding::kCp437},
      {"euro and dash", "\xE2\x82\xAC 5 \xE2\x80\x94 ok", Encoding::kUtf8},
      {"four bytes", "a \xF0\x9F\x98\x80", Encoding::kUtf8},
      {"byte order mark only", "\xEF\xBB\xBF", Encoding::kUtf8},
      // A few stray bytes do not turn a UTF-8 note into code page 437; many do.
      {"valid, then one Latin-1 letter", "cr\xC3\xA8me \xE9", Encoding::kUtf8},
      {"valid, then cut at the end", "cr\xC3\xA8me caf\xC3", Encoding::kUtf8},
      {"valid, then a surrogate", "cr\xC3\xA8me \xED\xA0\x80", Encoding::kUtf8},
      {"valid, then four CP437 letters", "cr\xC3\xA8me \x89\x8A\x82 \x85", Encoding::kCp437},
      {"CP437 frame with a pair that reads as UTF-8", "\xDA\xC4\xC4\xC4\xC4\xBF", Encoding::kCp437},
      {"32 valid, four stray", Repeat("\xC3\xA9", 32) + "\x89\x8A\x82\x85", Encoding::kUtf8},
      {"cut at the end", "caf\xC3", Encoding::kCp437},
      {"overlong slash", "a\xC0\xAF", Encoding::kCp437},
      {"overlong three bytes", "\xE0\x80\xAF", Encoding::kCp437},
      {"surrogate", "\xED\xA0\x80", Encoding::kCp437},
      {"above U+10FFFF", "\xF4\x90\x80\x80", Encoding::kCp437},
      {"lone continuation", "\x80", Encoding::kCp437},
      {"CP437 box line that reads as UTF-8", "\xC3\xAB", Encoding::kUtf8},
      {"long ASCII run, then UTF-8", std::string(40, 'x') + "\xC3\xA9", Encoding::kUtf8},
      {"long ASCII run, then CP437", std::string(40, 'x') + "\x82", Encoding::kCp437},
  };
  for (const Case& c : cases) EXPECT_EQ(notetext::Detect(c.bytes), c.expected) << c.what;
}

TEST(NoteEncoding, DecodingGivesCp437AndKeepsWhatItCannotHold) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp437;
    std::u32string codes;
  } cases[] = {
      {"accented letters",
       "cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
       "e",
       "cr\x8Ame br\x96l\x82"
       "e",
       U""},
      {"euro and dash", "\xE2\x82\xAC 5 \xE2\x80\x94 ok", "\xFE 5 \xFE ok", U"\u20AC\u2014"},
      {"a real black square", "\xE2\x96\xA0", "\xFE", U"\u25A0"},
      {"section sign, a glyph of the control range", "\xC2\xA7 3", "\x15 3", U"\u00A7"},
      {"a real control character",
       "a\x15"
       "b",
       "a\x15"
       "b",
       U"\u0015"},
      {"smiley and house", "\xE2\x98\xBA\xE2\x8C\x82", "\x01\x7F", U"\u263A\u2302"},
      {"arrow right: the glyph of the end-of-text byte", "\xE2\x86\x92", "\xFE", U"\u2192"},
      {"white circle, note, female: glyphs of tab, CR, FF", "\xE2\x97\x8B\xE2\x99\xAA\xE2\x99\x80",
       "\xFE\xFE\xFE", U"\u25CB\u266A\u2640"},
      {"tab, line ends and NUL stay themselves",
       std::string("a\tb\r\n\x0B\x0C\x00"
                   "c",
                   9),
       std::string("a\tb\r\n\x0B\x0C\x00"
                   "c",
                   9),
       U""},
      {"no-break space", "\xC2\xA0", "\xFF", U""},
      {"astral", "\xF0\x9F\x98\x80!", "\xFE!", U"\U0001F600"},
      {"a stray Latin-1 letter: the stand-in, kept as its byte", "caf\xE9 \xC3\xA9", "caf\xFE \x82",
       U"\xDCE9"},
      {"a cut sequence at the end", "\xC3\xA9\xE2\x82", "\x82\xFE\xFE", U"\xDCE2\xDC82"},
      {"a CR alone in a CR LF note is a character", "a\rb\r\n",
       "a\xFE"
       "b\r\n",
       U"\r"},
      {"decomposed letters shown composed",
       "cafe\xCC\x81 na\xCC\x88"
       "ef",
       "caf\x82 n\x84"
       "ef",
       U""},
      // One character, one cell: as the name of a note shows it.
      {"an accent CP437 has no letter for", "o\xCC\x8B", "\xFE",
       std::u32string(1, notetext::LetterWithAccent('o', 0x30B))},
      {"a capital CP437 lacks, decomposed", "E\xCC\x88mile", "\xFEmile",
       std::u32string(1, notetext::LetterWithAccent('E', 0x308))},
  };
  for (const Case& c : cases) {
    notetext::Kept kept;
    EXPECT_EQ(notetext::Decode(c.utf8, kept), c.cp437) << c.what;
    EXPECT_EQ(kept.codes, c.codes) << c.what;
    EXPECT_EQ(kept.offsets.size(), kept.codes.size()) << c.what;
    EXPECT_EQ(RoundTrip(c.utf8), c.utf8) << c.what;
  }
}

TEST(NoteEncoding, CrAloneEndsALineWhereTheNoteSaysSoAndLineEndsAreCounted) {
  notetext::Kept kept;
  EXPECT_EQ(notetext::Decode("a\rb\r\nc\r", kept, notetext::Reader::kScreen, {true, true}),
            "a\nb\r\nc\n");
  EXPECT_TRUE(kept.codes.empty());
  // One line of the editor's: a CR in it is a character.
  EXPECT_EQ(notetext::Decode("a\rb", kept, notetext::Reader::kScreen, {false, true}),
            "a\xFE"
            "b");
  struct Case {
    const char* what;
    std::string bytes;
    size_t lf, crLf, cr;
    notetext::LineEnd common;
    bool dosForm;  // as a code page 437 note
  } cases[] = {
      {"none", "een regel", 0, 0, 0, notetext::LineEnd::kCrLf, true},
      {"CR LF", "a\r\nb\r\n", 0, 2, 0, notetext::LineEnd::kCrLf, true},
      {"LF", "a\nb", 1, 0, 0, notetext::LineEnd::kLf, false},
      {"CR", "a\rb\r", 0, 0, 2, notetext::LineEnd::kCr, false},
      {"a stray CR in a CR LF note", "a\rb\r\nc\r\n", 0, 2, 1, notetext::LineEnd::kCrLf, true},
      {"mixed, LF the most", "a\nb\nc\r\nd\r", 2, 1, 1, notetext::LineEnd::kLf, false},
      {"CR LF the most, one LF", "a\r\nb\r\nc\n", 1, 2, 0, notetext::LineEnd::kCrLf, false},
  };
  for (const Case& c : cases) {
    notetext::LineEnds ends = notetext::CountLineEnds(c.bytes);
    EXPECT_EQ(ends.lf, c.lf) << c.what;
    EXPECT_EQ(ends.crLf, c.crLf) << c.what;
    EXPECT_EQ(ends.cr, c.cr) << c.what;
    EXPECT_EQ(ends.Common(), c.common) << c.what;
    EXPECT_EQ(notetext::IsDosForm(Encoding::kCp437, ends), c.dosForm) << c.what;
    EXPECT_FALSE(notetext::IsDosForm(Encoding::kUtf8, ends)) << c.what;
    // Counted a byte at a time, a CR LF split between two pieces is still one line end.
    notetext::LineEnds pieces;
    for (char ch : c.bytes) pieces.Take(std::string_view(&ch, 1));
    pieces.Finish();
    EXPECT_EQ(pieces.lf + 10 * pieces.crLf + 100 * pieces.cr, c.lf + 10 * c.crLf + 100 * c.cr)
        << c.what;
  }
}

// The counting passes whole words that hold no line end: every count must still be that of a
// plain walk over the bytes, wherever the line ends fall in a word and wherever pieces are cut.
TEST(NoteEncoding, LineEndsAreCountedAsAWalkOverTheBytesCountsThem) {
  std::mt19937 random(1437);
  const char alphabet[] = {'a', 'b', ' ', '\r', '\n', '\x82'};
  for (int round = 0; round < 500; ++round) {
    std::string bytes(random() % 200, 'x');
    for (char& c : bytes) c = alphabet[random() % (random() % 3 ? 3 : 6)];
    size_t lf = 0, crLf = 0, cr = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
        ++crLf, ++i;
      else if (bytes[i] == '\r')
        ++cr;
      else if (bytes[i] == '\n')
        ++lf;
    }
    notetext::LineEnds whole = notetext::CountLineEnds(bytes);
    EXPECT_EQ(whole.lf, lf) << round;
    EXPECT_EQ(whole.crLf, crLf) << round;
    EXPECT_EQ(whole.cr, cr) << round;
    notetext::LineEnds pieces;
    for (size_t at = 0; at < bytes.size();) {
      size_t n = std::min(bytes.size() - at, static_cast<size_t>(random() % 20));
      pieces.Take(std::string_view(bytes).substr(at, n));
      at += n;
    }
    pieces.Finish();
    EXPECT_EQ(pieces.lf, lf) << round;
    EXPECT_EQ(pieces.crLf, crLf) << round;
    EXPECT_EQ(pieces.cr, cr) << round;
  }
}

TEST(NoteEncoding, ByteOrderMarkIsNotTextButComesBack) {
  notetext::Kept kept;
  EXPECT_EQ(notetext::Decode("\xEF\xBB\xBF"
                             "caf\xC3\xA9",
                             kept),
            "caf\x82");
  EXPECT_TRUE(kept.byteOrderMark);
  EXPECT_EQ(RoundTrip("\xEF\xBB\xBF"
                      "caf\xC3\xA9"),
            "\xEF\xBB\xBF"
            "caf\xC3\xA9");
  // Only at the start: elsewhere it is a character like any other CP437 lacks.
  EXPECT_EQ(notetext::Decode("a\xEF\xBB\xBF", kept), "a\xFE");
  EXPECT_FALSE(kept.byteOrderMark);
}

TEST(NoteEncoding, ThePrinterGetsTheStandInForEveryGlyphOfTheControlRange) {
  notetext::Kept kept;
  // "§", "←" (ESC's glyph) and "•": a printer would take their bytes for commands.
  EXPECT_EQ(notetext::Decode("\xC2\xA7 \xE2\x86\x90 \xE2\x80\xA2 \xC3\xA9\t\x0C", kept,
                             notetext::Reader::kPrinter),
            "\xFE \xFE \xFE \x82\t\x0C");
  EXPECT_EQ(notetext::Decode("\xC2\xA7", kept, notetext::Reader::kScreen), "\x15");
}

TEST(NoteEncoding, EncodingCp437TextWithoutKeptCodePoints) {
  std::u32string_view none;
  std::string out;
  notetext::Encode("Financi\x89n \xFE \x15", none, out);
  EXPECT_EQ(out, "Financi\xC3\xABn \xE2\x96\xA0 \x15");
  // Every byte that is not ambiguous is its CP437 glyph.
  for (int b = 0x20; b < 0x100; ++b) {
    if (notetext::IsAmbiguous(static_cast<uint8_t>(b))) continue;
    std::string one;
    notetext::Encode(std::string(1, static_cast<char>(b)), none, one);
    EXPECT_EQ(one, cp437::ToUtf8(std::string(1, static_cast<char>(b)))) << b;
  }
}

// Random valid UTF-8, weighted towards what notes hold and what is hard: every code point that
// CP437 has a glyph for, the control range, the byte order mark, and code points it lacks.
TEST(NoteEncoding, DecodeThenEncodeGivesEveryValidUtf8TextBack) {
  std::mt19937 random(1995);
  auto pick = [&](uint32_t lo, uint32_t hi) {
    return std::uniform_int_distribution<uint32_t>(lo, hi)(random);
  };
  for (int round = 0; round < 3000; ++round) {
    std::u32string cps;
    size_t length = pick(0, 40);
    for (size_t i = 0; i < length; ++i) {
      char32_t cp;
      switch (pick(0, 6)) {
        case 0:
          cp = pick(0x00, 0x7F);
          break;
        case 1:
          cp = cp437::ToUnicode(static_cast<uint8_t>(pick(0, 255)));
          break;
        case 2:
          cp = pick(0x80, 0x7FF);
          break;
        case 3:
          cp = pick(0x800, 0xD7FF);
          break;
        case 4:
          cp = pick(0xE000, 0xFFFF);
          break;
        case 5:
          cp = pick(0x10000, 0x10FFFF);
          break;
        default:
          cp = pick(0, 1) ? 0xFEFF : 0x20AC;
          break;
      }
      cps.push_back(cp);
    }
    std::string utf8;
    for (char32_t cp : cps) utf8 += Utf8(cp);
    notetext::Kept kept;
    std::string text = notetext::Decode(utf8, kept);
    ASSERT_EQ(RoundTrip(utf8), utf8) << "round " << round;
    // One CP437 byte per character: the screen's columns count characters, and a letter with a
    // combining accent after it is one character.
    size_t characters = 0;
    for (size_t i = 0; i < cps.size(); ++i, ++characters) {
      const bool letter = (cps[i] | 0x20) >= 'a' && (cps[i] | 0x20) <= 'z';
      if (letter && i + 1 < cps.size() && cps[i + 1] >= 0x300 && cps[i + 1] <= 0x33F) ++i;
    }
    ASSERT_EQ(text.size() + (kept.byteOrderMark ? 1 : 0), characters) << "round " << round;
    ASSERT_EQ(notetext::CountAmbiguous(text), kept.codes.size()) << "round " << round;
    bool multiByte = false;
    for (char32_t cp : cps) multiByte |= cp >= 0x80;
    ASSERT_EQ(notetext::Detect(utf8), multiByte ? Encoding::kUtf8 : Encoding::kCp437);
  }
}

TEST(NoteEncoding, TypedBytesStandForTheirKeyOrTheirGlyph) {
  struct Case {
    uint8_t byte;
    KeyCode key;
    char32_t expected;
  } cases[] = {
      {'a', key::ForCharacter('a'), U'a'},
      {0x82, key::ForCharacter(0x82), U'\u00E9'},
      {0xFE, key::ForCharacter(0xFE), U'\u25A0'},  // a typed black square is one
      {0x01, key::ForCharacter(0x01), U'\u0001'},  // Ctrl-A
      {0x01, 0x0001, U'\u263A'},                   // the smiley typed as a character
      {0x15, 0x0015, U'\u00A7'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(notetext::TypedCode(c.byte, c.key), c.expected) << int(c.byte);
}

TEST(NoteFile, ReadsAUtf8NoteAsItsCp437TextAndACp437NoteAsBefore) {
  TempDir dir;
  dir.Write(
      "UTF.VBK",
      "Ingredi\xC3\xABnten \xE2\x82\xAC\r\n; \xC2\xA7 skipped\r\n~cr\xC3\xA8me~ \xC2\xA7\r\n");
  dir.Write("OUD.VBK", "Ingredi\x89nten \x82\x8A\x85\r\n\xC3\xAB\r\n");

  notetext::NoteFile utf;
  ASSERT_TRUE(utf.Open(dos::Resolve("UTF.VBK")));
  EXPECT_EQ(utf.encoding(), Encoding::kUtf8);
  char line[160];
  ASSERT_TRUE(ReadLine(line, sizeof line, utf));
  EXPECT_STREQ(line, "Ingredi\x89nten \xFE");
  EXPECT_EQ(utf.CodesBefore(1), U"\u20AC");
  ASSERT_TRUE(ReadLine(line, sizeof line, utf));  // the comment line is passed over
  EXPECT_STREQ(line, "~cr\x8Ame~ \x15");
  EXPECT_EQ(utf.CodesBefore(1), U"\u00A7");
  EXPECT_FALSE(ReadLine(line, sizeof line, utf));
  // The second pass of the viewer reads the same text again.
  ASSERT_TRUE(utf.Seek(0));
  ASSERT_TRUE(ReadLine(line, sizeof line, utf));
  EXPECT_STREQ(line, "Ingredi\x89nten \xFE");

  notetext::NoteFile oud;
  ASSERT_TRUE(oud.Open(dos::Resolve("OUD.VBK")));
  EXPECT_EQ(oud.encoding(), Encoding::kCp437);
  ASSERT_TRUE(ReadLine(line, sizeof line, oud));
  EXPECT_STREQ(line, "Ingredi\x89nten \x82\x8A\x85");
  ASSERT_TRUE(ReadLine(line, sizeof line, oud));
  EXPECT_STREQ(line, "\xC3\xAB");  // a CP437 note is read byte for byte, whatever it holds

  // Binary mode holds the raw bytes of a CP437 note, CRs included, and says where glyphs stand.
  notetext::NoteFile raw;
  ASSERT_TRUE(raw.Open(dos::Resolve("OUD.VBK"), "rb"));
  EXPECT_EQ(raw.Length(), 22);
  EXPECT_FALSE(raw.GlyphAt(0));
  notetext::NoteFile glyphs;
  dir.Write("G.VBK", "\xC2\xA7\x15");
  ASSERT_TRUE(glyphs.Open(dos::Resolve("G.VBK"), "rb"));
  EXPECT_TRUE(glyphs.GlyphAt(0));   // the section sign
  EXPECT_FALSE(glyphs.GlyphAt(1));  // the control character
  EXPECT_FALSE(notetext::NoteFile().Open(dos::Resolve("MIST.VBK")));
}

// The one pass that judges a note gives what the rule and the line count give, wherever a
// sequence or a line end falls against the sixteen bytes it looks at at once or a piece's end.
TEST(NoteEncoding, OnePassJudgesAsTheRuleAndTheLineCount) {
  const std::string pieces[] = {"a",        " ",        "\r",          "\n",       "\r\n",
                                "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x82",     "\xA9",
                                "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF",     "\xFF"};
  std::mt19937 random(2912);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    // Mostly ASCII, as notes are: the runs the pass skips, and the pieces that stop it.
    const size_t length = random() % (round % 10 == 0 ? 400 : 60);
    const size_t kinds = round % 3 == 0 ? 5 : std::size(pieces);
    while (bytes.size() < length)
      bytes += random() % 4 ? std::string(random() % 20, 'x') : pieces[random() % kinds];
    // The rule as a walk over the bytes, a character at a time.
    size_t multiByte = 0, invalid = 0;
    for (size_t i = 0; i < bytes.size();) {
      char32_t cp;
      const size_t k = utf8::Decode(std::string_view(bytes).substr(i), cp);
      if (k == 0) ++invalid;
      if (k > 1) ++multiByte;
      i += k == 0 ? 1 : k;
    }
    const Encoding walked = multiByte > 0 && (invalid <= 3 || invalid <= multiByte / 8)
                                ? Encoding::kUtf8
                                : Encoding::kCp437;
    const notetext::LineEnds counted = notetext::CountLineEnds(bytes);
    Encoding encoding;
    notetext::LineEnds ends;
    notetext::JudgeBytes(bytes, encoding, ends);
    ASSERT_EQ(encoding, walked) << round;
    ASSERT_EQ(ends.lf, counted.lf) << round;
    ASSERT_EQ(ends.crLf, counted.crLf) << round;
    ASSERT_EQ(ends.cr, counted.cr) << round;
    // And a piece at a time, cut anywhere: inside a sequence, between a CR and its LF.
    notetext::NoteJudge judge;
    for (size_t at = 0; at < bytes.size();) {
      const size_t n = std::min(bytes.size() - at, static_cast<size_t>(random() % 24));
      judge.Take(std::string_view(bytes).substr(at, n));
      at += n;
    }
    judge.Finish(encoding, ends);
    ASSERT_EQ(encoding, walked) << round;
    ASSERT_EQ(ends.lf, counted.lf) << round;
    ASSERT_EQ(ends.crLf, counted.crLf) << round;
    ASSERT_EQ(ends.cr, counted.cr) << round;
  }
  // The verdict's edges: one valid sequence against a few invalid bytes, or one in eight.
  struct Case {
    std::string bytes;
    Encoding encoding;
  } cases[] = {
      {std::string(40, 'a') + "\xC3\xA9" + std::string(3, '\x82'), Encoding::kUtf8},
      {std::string(40, 'a') + "\xC3\xA9" + std::string(4, '\x82'), Encoding::kCp437},
      {std::string(33, 'b') + "\xC3", Encoding::kCp437},  // cut at the very end
      {std::string(31, 'b') + "\xE2\x82\xAC", Encoding::kUtf8},  // across sixteen bytes
  };
  for (const Case& c : cases) {
    Encoding encoding;
    notetext::LineEnds ends;
    notetext::JudgeBytes(c.bytes, encoding, ends);
    EXPECT_EQ(encoding, c.encoding) << c.bytes;
    EXPECT_EQ(notetext::Detect(c.bytes), c.encoding) << c.bytes;
  }
}

TEST(NoteFile, TheRuleIsJudgedOnTheWholeFileWhereverASequenceFalls) {
  // The file is read in pieces: sequences that straddle a piece's end, around 64 KiB and 128 KiB.
  const std::string sequences[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  TempDir dir;
  char line[160];
  for (size_t at : {size_t{65530}, size_t{65533}, size_t{65534}, size_t{65535}, size_t{65536},
                    size_t{131070}}) {
    for (const std::string& seq : sequences) {
      SCOPED_TRACE(testing::Message() << at << " " << seq.size());
      std::string padding(at, 'a');
      for (size_t i = 70; i < at; i += 72) padding[i] = '\n';
      dir.Write("N.VBK", padding + seq + "\n");
      notetext::NoteFile whole;
      ASSERT_TRUE(whole.Open(dos::Resolve("N.VBK"), "rb"));
      EXPECT_EQ(whole.encoding(), Encoding::kUtf8);
      EXPECT_EQ(whole.Length(), static_cast<int64_t>(at + 2));  // one byte for the character
      // Cut at the end of the file, or followed by a byte that breaks it, it is code page 437.
      for (const std::string& rest : {std::string(), std::string("x\n")}) {
        const std::string bytes = padding + seq.substr(0, seq.size() - 1) + rest;
        dir.Write("N.VBK", bytes);
        notetext::NoteFile cut;
        ASSERT_TRUE(cut.Open(dos::Resolve("N.VBK"), "rb"));
        EXPECT_EQ(cut.encoding(), Encoding::kCp437);
        EXPECT_TRUE(cut.HeldBytes().empty());  // read from the disk, byte for byte
        EXPECT_EQ(cut.Length(), static_cast<int64_t>(bytes.size()));
        std::string back(bytes.size(), 0);
        EXPECT_EQ(cut.Read(back.data(), back.size()), bytes.size());
        EXPECT_TRUE(back == bytes);
      }
    }
  }
  // A valid sequence early and breaking bytes pieces later: code page 437, read from its start.
  dir.Write("N.VBK", "caf\xC3\xA9\n" + std::string(200000, 'a') + "\x89\x8A\x82\x85\n");
  notetext::NoteFile late;
  ASSERT_TRUE(late.Open(dos::Resolve("N.VBK")));
  EXPECT_EQ(late.encoding(), Encoding::kCp437);
  ASSERT_TRUE(ReadLine(line, sizeof line, late));
  EXPECT_STREQ(line, "caf\xC3\xA9");
}

TEST(NoteFile, ReadsAUtf16NoteWithItsMarkAsText) {
  TempDir dir;
  // "~café~ €\r\n😀x\n" in both byte orders; then a lone surrogate.
  const std::string le = std::string(
      "\xFF\xFE~\0c\0a\0f\0\xE9\0~\0 \0\xAC\x20\r\0\n\0"
      "\x3D\xD8\x00\xDE"
      "x\0\n\0",
      30);
  std::string be = "\xFE\xFF";
  for (size_t i = 2; i + 1 < le.size(); i += 2) {
    be.push_back(le[i + 1]);
    be.push_back(le[i]);
  }
  for (const std::string& bytes : {le, be}) {
    dir.Write("W.VBK", bytes);
    for (bool held : {false, true}) {
      SCOPED_TRACE(testing::Message() << (bytes == le ? "LE" : "BE") << (held ? " held" : ""));
      notetext::NoteFile file;
      ASSERT_TRUE(held ? file.OpenHeld(dos::Resolve("W.VBK")) : file.Open(dos::Resolve("W.VBK")));
      EXPECT_TRUE(file.Utf16());
      EXPECT_EQ(file.encoding(), Encoding::kUtf8);
      EXPECT_FALSE(file.DosForm());
      char line[160];
      ASSERT_TRUE(ReadLine(line, sizeof line, file));
      EXPECT_STREQ(line, "~caf\x82~ \xFE");
      ASSERT_TRUE(ReadLine(line, sizeof line, file));
      EXPECT_STREQ(line, "\xFEx");
      EXPECT_FALSE(ReadLine(line, sizeof line, file));
    }
  }
  EXPECT_EQ(notetext::Utf16ToUtf8(std::string("\xFF\xFE\x00\xD8"
                                              "a\0",
                                              6)),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_FALSE(notetext::IsUtf16("\xFF"));
}

TEST(NoteFile, AFileTooLargeForANoteIsReadFromTheDiskAsCodePage437) {
  TempDir dir;
  dir.Write("GROOT.VBK", "caf\xC3\xA9\r\n");
  // Sparse: the size without the writing.
  ASSERT_EQ(truncate((dir.path() + "/GROOT.VBK").c_str(), notetext::NoteFile::kHoldLimit + 1), 0);
  notetext::NoteFile file;
  ASSERT_TRUE(file.Open(dos::Resolve("GROOT.VBK")));
  EXPECT_EQ(file.encoding(), Encoding::kCp437);
  EXPECT_TRUE(file.HeldBytes().empty());
  char line[160];
  ASSERT_TRUE(ReadLine(line, sizeof line, file));
  EXPECT_STREQ(line, "caf\xC3\xA9");
}

// Everything a text-mode reader takes from the file, character by character.
std::string AllCharacters(dos::File& file) {
  std::string text;
  for (int c; (c = file.GetChar()) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

TEST(NoteFile, HeldWholeItReadsWhatOpenReads) {
  TempDir dir;
  std::string lines;
  for (int i = 0; lines.size() < 200000; ++i) lines += "regel " + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"code page 437",
       "Ingredi\x89nten\r\n~Caf\x82~\r\n\x1A"
       "daarna"},
      {"UTF-8", "Ingredi\xC3\xABnten \xE2\x82\xAC\r\n~cr\xC3\xA8me~\r\n"},
      {"empty", ""},
      {"one byte", "x"},
      // One read is sized by the file: around the reader's buffer of 64 KiB and beyond it.
      {"64 KiB less one", lines.substr(0, 65535)},
      {"64 KiB", lines.substr(0, 65536)},
      {"64 KiB and one", lines.substr(0, 65537)},
      {"UTF-8 at the end of 128 KiB", lines.substr(0, 131070) + "\xC3\xA9"},
      {"200 KB", lines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("N.VBK", c.bytes);
    notetext::NoteFile read, held;
    ASSERT_TRUE(
        read.Open(dos::Resolve("n.vbk")));  // found without regard to case, as Open finds it
    ASSERT_TRUE(held.OpenHeld(dos::Resolve("n.vbk")));
    EXPECT_TRUE(held.IsHeld());
    EXPECT_EQ(held.encoding(), read.encoding());
    EXPECT_TRUE(AllCharacters(held) == AllCharacters(read));
  }

  // A file whose size says nothing (as those of /proc) is read on until its end.
  dos::File proc, procHeld;
  ASSERT_TRUE(proc.Open(dos::Resolve("/proc/self/maps"), "rb"));
  ASSERT_TRUE(
      procHeld.OpenHeld(dos::Resolve("/proc/self/maps"), "rb", notetext::NoteFile::kHoldLimit));
  EXPECT_GT(procHeld.HeldBytes().size(), 100u);
  EXPECT_EQ(procHeld.HeldBytes().substr(0, 40), AllCharacters(proc).substr(0, 40));

  // A read that fails is told, and leaves nothing open.
  dir.Write("N.VBK", "tekst\r\n");
  notetext::NoteFile failing;
  dos::FailNthRead(1, EIO);
  EXPECT_FALSE(failing.OpenHeld(dos::Resolve("N.VBK")));
  dos::FailNthRead(0, 0);
  EXPECT_TRUE(failing.Failed());
  EXPECT_FALSE(failing.IsOpen());
  EXPECT_FALSE(notetext::NoteFile().OpenHeld(dos::Resolve("MIST.VBK")));

  // Too large for a note: read from the disk, as code page 437.
  dir.Write("GROOT.VBK", "caf\xC3\xA9\r\n");
  ASSERT_EQ(truncate((dir.path() + "/GROOT.VBK").c_str(), notetext::NoteFile::kHoldLimit + 1), 0);
  notetext::NoteFile large;
  ASSERT_TRUE(large.OpenHeld(dos::Resolve("GROOT.VBK")));
  EXPECT_FALSE(large.IsHeld());
  EXPECT_EQ(large.encoding(), Encoding::kCp437);
  char line[160];
  ASSERT_TRUE(ReadLine(line, sizeof line, large));
  EXPECT_STREQ(line, "caf\xC3\xA9");
}

}  // namespace
