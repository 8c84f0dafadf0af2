/*
 * Converts between CP437 bytes and Unicode through two glyph tables, one for 0x00-0x1F and one for
 * 0x80-0xFF; printable ASCII maps to itself. Output to UTF-8 goes through a third table, encoded
 * once from the first two, while the way back decodes each character and searches the glyph tables
 * for it.
 */
#include "platform/cp437.h"

#include <array>

#include "platform/utf8.h"

namespace cp437 {
namespace {
// clang-format off
constexpr char32_t kLow[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
// clang-format on

struct Utf8Table {
  // The glyphs all lie below U+10000, so each takes at most 3 of these 4 bytes; length tells how
  // many count.
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<uint8_t, 256> length{};
  Utf8Table() {
    for (int c = 0; c < 256; ++c) {
      std::string s;
      utf8::Encode(ToUnicode(static_cast<uint8_t>(c)), s);
      length[c] = static_cast<uint8_t>(s.size());
      for (size_t i = 0; i < s.size(); ++i) bytes[c][i] = s[i];
    }
  }
};
// Built on the first call; the language makes that initialization happen once even when threads
// arrive together.
const Utf8Table& Table() {
  static const Utf8Table t;
  return t;
}
}  // namespace

char32_t ToUnicode(uint8_t ch) {
  if (ch < 0x20) return kLow[ch];
  if (ch == 0x7F) return 0x2302;
  if (ch < 0x80) return ch;
  // The table starts at byte 0x80: 0x82 reads kHigh[2], U+00E9.
  return kHigh[ch - 0x80];
}

// Looks for glyphs, not control codes: U+25D9 gives 0x0A, but U+000A itself gives -1, which is why
// FromUtf8 handles code points below 0x20 before calling this.
int FromUnicode(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  if (cp == 0) return 0;
  if (cp == 0x2302) return 0x7F;
  for (int i = 1; i < 32; ++i)
    if (kLow[i] == cp) return i;
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

void AppendUtf8(uint8_t ch, std::string& out) {
  const Utf8Table& t = Table();
  out.append(t.bytes[ch].data(), t.length[ch]);
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  // Only a first guess: a box-drawing glyph takes 3 bytes, and the string grows when needed.
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(static_cast<uint8_t>(c), out);
  return out;
}

std::string FromUtf8(std::string_view s, bool* lossless) {
  std::string out;
  bool ok = true;
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    const size_t n = utf8::Decode(s.substr(i), cp);
    if (n == 0) {
      ok = false;
      // Nothing else moves i past a bad sequence, so this length must be at least 1 or the loop
      // would not end.
      i += utf8::InvalidLength(s.substr(i));
      continue;
    }
    i += n;
    // Control characters keep their byte; glyph code points map back to their CP437 byte.
    int b = cp < 0x20 ? static_cast<int>(cp) : FromUnicode(cp);
    if (b < 0) {
      ok = false;
      continue;
    }
    out.push_back(static_cast<char>(b));
  }
  if (lossless) *lossless = ok;
  return out;
}

// A small letter whose capital CP437 lacks, such as 0x85 (a grave), stays as it is and so matches
// only itself.
uint8_t FoldCase(uint8_t c) {
  if (c < 0x80) return AsciiUpper(c);
  switch (c) {
    case 0x81:
      return 0x9A;  // u umlaut
    case 0x82:
      return 0x90;  // e acute
    case 0x84:
      return 0x8E;  // a umlaut
    case 0x86:
      return 0x8F;  // a ring
    case 0x87:
      return 0x80;  // c cedilla
    case 0x91:
      return 0x92;  // ae
    case 0x94:
      return 0x99;  // o umlaut
    case 0xA4:
      return 0xA5;  // n tilde
    default:
      return c;
  }
}
}  // namespace cp437
