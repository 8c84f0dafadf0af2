#include "platform/utf8.h"

namespace utf8 {
namespace {

// How far a prefix of s is a well-formed start of a sequence: the bytes that fit, and the
// sequence's whole length (0 for a byte that cannot lead one).
struct Prefix {
  size_t fitting, length;
  char32_t cp;
};

Prefix Scan(std::string_view s) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(0);
  if (c < 0x80) return {1, 1, c};
  size_t n;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;  // below: the shorter form exists
    if (c == 0xED) hi = 0x9F;  // above: surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return {1, 0, 0};
  }
  size_t k = 1;
  for (; k < n && k < s.size(); ++k) {
    const unsigned char d = at(k);
    if (k == 1 ? (d < lo || d > hi) : (d & 0xC0) != 0x80) break;
    cp = (cp << 6) | (d & 0x3F);
  }
  return {k, n, cp};
}

}  // namespace

size_t Decode(std::string_view s, char32_t& cp, bool* cut) {
  if (s.empty()) return 0;
  const Prefix p = Scan(s);
  if (p.length != 0 && p.fitting == p.length) {
    cp = p.cp;
    return p.length;
  }
  if (cut && p.length != 0 && p.fitting == s.size()) *cut = true;
  return 0;
}

size_t InvalidLength(std::string_view s) {
  if (s.empty()) return 0;
  return Scan(s).fitting;
}

void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace utf8
