// A text screen of the emulated PC as an SVG picture: a rectangle per run of background colour,
// the glyphs of code page 437 as monospace text placed cell by cell, box lines, blocks and shades
// drawn as shapes, so that the picture does not depend on the fonts of whoever looks at it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/palette.h"
#include "platform/screen.h"

namespace svgshot {

struct SvgOptions {
  int cellWidth = 10, cellHeight = 20;
  std::string title;  // the picture's <title>, for readers that cannot see it
  bool drawCursor = true;
};

// Text colour 0..15 (PC order) through its DAC register, as 0xRRGGBB.
uint32_t ColourOf(const Palette& palette, int colour);
// The foreground and background colour (0..15) of an attribute. With blink on the high bit blinks
// and the background has only 8 colours; with blink off it selects a bright background.
int Foreground(uint8_t attr);
int Background(uint8_t attr, bool blink);
// Text made safe for XML character data and attribute values.
std::string EscapeXml(std::string_view text);
// The path data ("M x y L x y" per stroke) of a box-drawing glyph (0xB3..0xDA) in the cell at
// ox, oy of w x h; empty for other bytes.
std::string BoxPath(uint8_t ch, double ox, double oy, double w, double h);

std::string ScreenToSvg(const Screen& screen, const Palette& palette, bool blink,
                        const SvgOptions& options = {});

}  // namespace svgshot
