// The VGA palette: 64 DAC registers of red, green and blue, each 0..63.
#pragma once
#include <array>
#include <cstdint>

struct Palette {
  std::array<std::array<uint8_t, 3>, 64> rgb{};
  bool operator==(const Palette&) const = default;
};

namespace vga {
// The DAC register that each of the 16 text colours uses (PC colour order).
constexpr std::array<int, 16> kColourRegister = {0,  1,  2,  3,  4,  5,  20, 7,
                                                 56, 57, 58, 59, 60, 61, 62, 63};
// The standard VGA palette, for registers a terminal does not report.
const Palette& StandardPalette();
}  // namespace vga
