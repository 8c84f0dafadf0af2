// Helpers that the kit's own files share; not part of the kit's interface.
#pragma once
#include <cstdint>
#include <cstring>

#include "ui/kit.h"

namespace kit_detail {

// Entries of a string table before its closing "".
inline int TableCount(StringTable table) {
  int n = 0;
  if (table)
    while (table[n] && table[n][0]) ++n;
  return n;
}

inline int Length(const char* s) {
  return s ? static_cast<int>(std::strlen(s)) : 0;
}

// A printable character KeyCode (not an extended key, not a control byte).
inline bool IsPrintableKey(KeyCode k) {
  uint8_t ch = key::Character(k);
  return ch >= 0x20 && k != key::kCtrlBackspace;
}

// Darkens the cells to the right of and below the frame whose outer edge is fx, fy, fw, fh.
void DrawShadow(Kit& kit, int fx, int fy, int fw, int fh);

// The x of a centred rectangle of width w (-1 given) or x itself.
inline int CentreX(const Kit& kit, int x, int w) {
  return x == -1 ? (kit.screen.Columns() - w) / 2 : x;
}
inline int CentreY(const Kit& kit, int y, int h) {
  return y == -1 ? (kit.screen.Rows() - h) / 2 : y;
}

}  // namespace kit_detail
