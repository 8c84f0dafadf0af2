#include "platform/palette.h"

namespace vga {
namespace {
Palette MakeStandard() {
  // The EGA-compatible 64-colour palette a VGA card loads for text mode: each register's bits are
  // rgbRGB (secondary, then primary intensity), two thirds and one third of full scale.
  Palette p;
  for (int i = 0; i < 64; ++i) {
    auto level = [&](int primaryBit, int secondaryBit) {
      return static_cast<uint8_t>(((i >> primaryBit) & 1) * 42 + ((i >> secondaryBit) & 1) * 21);
    };
    p.rgb[i] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  return p;
}
}  // namespace

const Palette& StandardPalette() {
  static const Palette p = MakeStandard();
  return p;
}
}  // namespace vga
