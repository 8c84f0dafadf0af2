// Small helpers for the kit's screen tests.
#pragma once
#include <string>
#include <vector>

#include "ui/kit.h"

// Row y of the kit's screen (not the presented one) as CP437 text.
inline std::string ScreenRow(const Kit& kit, int y) {
  return RowText(kit.screen, y);
}

// Text of w cells from x on row y.
inline std::string ScreenText(const Kit& kit, int x, int y, int w) {
  return ScreenRow(kit, y).substr(static_cast<size_t>(x), static_cast<size_t>(w));
}

// Fills the screen with a pattern that no kit drawing produces, so that changed cells show.
inline void FillSentinel(Kit& kit) {
  for (int y = 0; y < kit.screen.Rows(); ++y)
    for (int x = 0; x < kit.screen.Columns(); ++x)
      kit.screen.At(x, y) = Cell{static_cast<uint8_t>('a' + (x + y) % 26), 0x5A};
}

inline bool IsSentinel(const Kit& kit, int x, int y) {
  const Cell& c = kit.screen.At(x, y);
  return c.ch == static_cast<uint8_t>('a' + (x + y) % 26) && c.attr == 0x5A;
}

// The keys that type s.
inline std::vector<KeyCode> Text(const char* s) {
  std::vector<KeyCode> keys;
  for (const char* p = s; *p; ++p) keys.push_back(key::ForCharacter(static_cast<uint8_t>(*p)));
  return keys;
}

// a's keys, then b's.
inline std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
