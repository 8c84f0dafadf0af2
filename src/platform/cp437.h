// Code page 437: every text inside the program is CP437 bytes; this is the one table that maps
// them to Unicode for the terminal and for file names on disk.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {
// The Unicode code point of the glyph of a CP437 byte (all 256, 0x01-0x1F and 0x7F included).
char32_t ToUnicode(uint8_t ch);
// The CP437 byte that shows code point cp, or -1 when CP437 has none.
int FromUnicode(char32_t cp);
// Appends the UTF-8 form of the glyph of ch to out.
void AppendUtf8(uint8_t ch, std::string& out);
// CP437 text to UTF-8 (byte 0 stays 0).
std::string ToUtf8(std::string_view cp437Text);
// UTF-8 to CP437; invalid sequences and characters CP437 lacks are dropped. Sets *lossless to
// false when something was dropped.
std::string FromUtf8(std::string_view utf8, bool* lossless = nullptr);
// Upper/lower case of ASCII letters only, as DOS does for names.
constexpr uint8_t AsciiUpper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
constexpr uint8_t AsciiLower(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}
// Whether two names are the same but for the case of their ASCII letters, as DOS compares names.
constexpr bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(static_cast<uint8_t>(a[i])) != AsciiUpper(static_cast<uint8_t>(b[i])))
      return false;
  return true;
}
// Upper case of every letter that has both cases in CP437, the accented ones included: what
// typed search text and hot keys are compared in.
uint8_t FoldCase(uint8_t c);
}  // namespace cp437
