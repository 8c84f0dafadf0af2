/*
 * Turns a grid of character and attribute cells into one SVG string, built up in layers that paint
 * over each other in document order. ScreenToSvg lays down background runs, then shapes, then
 * words of text, and last the cursor bar. IsShape and IsBlank split the bytes between the layers,
 * so a glyph is drawn either as a path or as text, not both. Shapes are first collected per
 * foreground colour and written afterwards, while the other layers are written as the cells are
 * scanned. Colours pass from attribute to palette entry to hex text through the same few helpers
 * in every layer.
 */
#include "screenshot/svg_screen.h"

#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/cp437.h"

namespace svgshot {
namespace {

// The arms of the box-drawing glyphs 0xB3..0xDA: up, right, down, left; 1 single line, 2 double.
constexpr const char* kBoxArms[] = {
    "1010", "1011", "1012", "2021", "0021", "0012", "2022", "2020", "0022", "2002",  // B3-BC
    "2001", "1002", "0011", "1100", "1101", "0111", "1110", "0101", "1111", "1210",  // BD-C6
    "2120", "2200", "0220", "2202", "0222", "2220", "0202", "2222", "1202", "2101",  // C7-D0
    "0212", "0121", "2100", "1200", "0210", "0120", "2121", "1212", "1001", "0110",  // D1-DA
};

std::array<int, 4> BoxArms(uint8_t ch) {
  std::array<int, 4> arms{};
  // Outside the table all four arms stay 0, which makes AddBox draw nothing and BoxPath return an
  // empty string.
  if (ch < 0xB3 || ch > 0xDA) return arms;
  const char* a = kBoxArms[ch - 0xB3];
  for (int i = 0; i < 4; ++i) arms[i] = a[i] - '0';
  return arms;
}

bool IsShape(uint8_t ch) {
  return (ch >= 0xB0 && ch <= 0xDF) || ch == 0xFE;
}

bool IsBlank(uint8_t ch) {
  // 0xFF is the blank no-break space of code page 437. Blank cells still get their background,
  // which is drawn without looking at the character.
  return ch == 0 || ch == ' ' || ch == 0xFF;
}

std::string Hex(uint32_t rgb) {
  // Exactly '#', six digits and the terminating zero; the mask below keeps the number to six
  // digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFFu);
  return text;
}

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Shapes of one colour, gathered so that each colour is one element.
struct Shapes {
  std::string lines;                 // path data, stroked
  std::map<int, std::string> fills;  // opacity (percent) -> path data, filled
};

void AddRect(std::string& d, double x, double y, double w, double h) {
  // Only the starting corner is absolute; the sides are relative moves, so many rectangles can be
  // joined in one path string.
  d += "M" + Num(x) + " " + Num(y) + "h" + Num(w) + "v" + Num(h) + "h" + Num(-w) + "z";
}

void AddLine(std::string& d, double x1, double y1, double x2, double y2) {
  d += "M" + Num(x1) + " " + Num(y1) + "L" + Num(x2) + " " + Num(y2);
}

// One box glyph: every arm from the centre to its edge. The two strokes of a double arm start
// where the arms across them leave room, so that corners and junctions close as on the PC.
void AddBox(std::string& d, const std::array<int, 4>& arms, double ox, double oy, double w,
            double h) {
  // The strokes of a double arm lie one gap either side of the centre line: for a cell 10 wide,
  // gap is 2 and they run at 3 and 7. Width sets the gap for horizontal arms too, so both
  // directions are spaced alike.
  const double cx = ox + w / 2, cy = oy + h / 2, gap = w / 5;
  enum { kUp, kRight, kDown, kLeft };
  // How far from the centre a stroke begins, given the arm on its side: beyond the near stroke of
  // a double arm, at the centre for a single one, and past the centre when there is none. For 0xC9
  // (right and down double) in a 10 x 20 cell at 0,0 the outer strokes meet at 3,8 and the inner
  // ones at 7,12.
  auto start = [&](int across) { return across == 2 ? gap : across == 1 ? 0.0 : -gap; };
  for (int dir = 0; dir < 4; ++dir) {
    if (arms[dir] == 0) continue;
    bool vertical = dir == kUp || dir == kDown;
    // The arms on either side of this one: left/right for a vertical arm, up/down otherwise.
    int sideA = vertical ? arms[kLeft] : arms[kUp], sideB = vertical ? arms[kRight] : arms[kDown];
    struct Stroke {
      // The offset is measured across the arm, from along it towards the cell edge; a negative
      // from starts on the far side of the centre.
      double offset, from;
    };
    std::vector<Stroke> strokes;
    if (arms[dir] == 1) {
      // A single arm stops at the nearer stroke of a double line it meets, leaving the space
      // between the two strokes open.
      strokes.push_back({0, (sideA == 2 || sideB == 2) ? gap : 0});
    } else {
      strokes.push_back({-gap, start(sideA)});
      strokes.push_back({gap, start(sideB)});
    }
    for (const Stroke& s : strokes) {
      switch (dir) {
        case kUp:
          AddLine(d, cx + s.offset, cy - s.from, cx + s.offset, oy);
          break;
        case kDown:
          AddLine(d, cx + s.offset, cy + s.from, cx + s.offset, oy + h);
          break;
        case kLeft:
          AddLine(d, cx - s.from, cy + s.offset, ox, cy + s.offset);
          break;
        case kRight:
          AddLine(d, cx + s.from, cy + s.offset, ox + w, cy + s.offset);
          break;
      }
    }
  }
}

void AddShape(Shapes& shapes, uint8_t ch, double ox, double oy, double w, double h) {
  switch (ch) {
    case 0xB0:
      AddRect(shapes.fills[25], ox, oy, w, h);
      return;
    case 0xB1:
      AddRect(shapes.fills[50], ox, oy, w, h);
      return;
    case 0xB2:
      AddRect(shapes.fills[75], ox, oy, w, h);
      return;
    case 0xDB:
      AddRect(shapes.fills[100], ox, oy, w, h);
      return;
    case 0xDC:
      AddRect(shapes.fills[100], ox, oy + h / 2, w, h / 2);
      return;
    case 0xDD:
      AddRect(shapes.fills[100], ox, oy, w / 2, h);
      return;
    case 0xDE:
      AddRect(shapes.fills[100], ox + w / 2, oy, w / 2, h);
      return;
    case 0xDF:
      AddRect(shapes.fills[100], ox, oy, w, h / 2);
      return;
    case 0xFE:
      AddRect(shapes.fills[100], ox + w * 0.2, oy + h * 0.35, w * 0.6, h * 0.3);
      return;
    default:
      // ScreenToSvg passes only bytes that IsShape accepts, so what arrives here is 0xB3 to 0xDA.
      AddBox(shapes.lines, BoxArms(ch), ox, oy, w, h);
      return;
  }
}

}  // namespace

uint32_t ColourOf(const Palette& palette, int colour) {
  const auto& rgb = palette.rgb[vga::kColourRegister[colour & 15]];
  // Widens a 6-bit DAC level to 8 bits, rounding to nearest: 21 gives 85, 42 gives 170 and 63
  // gives 255.
  auto eight = [](uint8_t v) { return static_cast<uint32_t>(((v & 63) * 255 + 31) / 63); };
  return eight(rgb[0]) << 16 | eight(rgb[1]) << 8 | eight(rgb[2]);
}

int Foreground(uint8_t attr) {
  return attr & 15;
}

int Background(uint8_t attr, bool blink) {
  // Attribute 0x9F has background 1 with blink on and 9 with blink off.
  return blink ? (attr >> 4) & 7 : attr >> 4;
}

std::string BoxPath(uint8_t ch, double ox, double oy, double w, double h) {
  std::string d;
  AddBox(d, BoxArms(ch), ox, oy, w, h);
  return d;
}

std::string EscapeXml(std::string_view text) {
  std::string out;
  // Works byte by byte; UTF-8 sequences pass unharmed because all their bytes are above the ASCII
  // characters replaced here.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ScreenToSvg(const Screen& screen, const Palette& palette, bool blink,
                        const SvgOptions& options) {
  const int rows = screen.Rows(), columns = screen.Columns();
  const int cw = options.cellWidth, ch = options.cellHeight;
  std::string svg;
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(columns * cw) +
         "\" height=\"" + std::to_string(rows * ch) + "\" viewBox=\"0 0 " +
         std::to_string(columns * cw) + " " + std::to_string(rows * ch) + "\">\n";
  if (!options.title.empty()) svg += "<title>" + EscapeXml(options.title) + "</title>\n";

  // Backgrounds: one rectangle per run of a colour along a row.
  svg += "<g shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns;) {
      int bg = Background(screen.At(x, y).attr, blink);
      // The run holds at least its first cell, so x always moves on.
      int end = x + 1;
      while (end < columns && Background(screen.At(end, y).attr, blink) == bg) ++end;
      svg += "<rect x=\"" + std::to_string(x * cw) + "\" y=\"" + std::to_string(y * ch) +
             "\" width=\"" + std::to_string((end - x) * cw) + "\" height=\"" + std::to_string(ch) +
             "\" fill=\"" + Hex(ColourOf(palette, bg)) + "\"/>\n";
      x = end;
    }
  }
  svg += "</g>\n";

  // Blocks, shades and box lines as shapes, per foreground colour.
  std::map<int, Shapes> shapes;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      const Cell& c = screen.At(x, y);
      // The map entry is created on first use, so only colours that draw a shape produce elements.
      if (IsShape(c.ch)) AddShape(shapes[Foreground(c.attr)], c.ch, x * cw, y * ch, cw, ch);
    }
  for (const auto& [colour, s] : shapes) {
    std::string fill = Hex(ColourOf(palette, colour));
    for (const auto& [opacity, d] : s.fills) {
      svg += "<path fill=\"" + fill + "\"";
      // A shade is the foreground laid partly transparent over the background rectangle already
      // drawn, so 0xB0 shows a quarter of the text colour.
      if (opacity < 100) svg += " fill-opacity=\"" + Num(opacity / 100.0) + "\"";
      svg += " d=\"" + d + "\"/>\n";
    }
    // Square caps lengthen each stroke by half its width, which fills the outer notch where two
    // strokes meet at a corner.
    if (!s.lines.empty())
      svg += "<path fill=\"none\" stroke=\"" + fill + "\" stroke-width=\"" + Num(cw / 7.0) +
             "\" stroke-linecap=\"square\" d=\"" + s.lines + "\"/>\n";
  }

  // The other glyphs: one text element per word, at the word's first cell and stretched to its
  // cells, so that a font whose advance differs a little cannot push a word out of place.
  svg += "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"" +
         Num(cw / 0.6) + "\">\n";
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns;) {
      const Cell& c = screen.At(x, y);
      if (IsBlank(c.ch) || IsShape(c.ch)) {
        ++x;
        continue;
      }
      int fg = Foreground(c.attr), end = x;
      std::string word;
      while (end < columns) {
        const Cell& e = screen.At(end, y);
        // A change of background does not end a word, since backgrounds are a layer of their own.
        // The first cell passes all these tests, so end finishes beyond x.
        if (IsBlank(e.ch) || IsShape(e.ch) || Foreground(e.attr) != fg) break;
        std::string glyph;
        cp437::AppendUtf8(e.ch, glyph);
        // Escaped after conversion, glyph by glyph; the word's length is counted in cells through
        // end, because its bytes may be more than its glyphs.
        word += EscapeXml(glyph);
        ++end;
      }
      svg += "<text x=\"" + std::to_string(x * cw) + "\" y=\"" + Num(y * ch + ch * 0.76) + "\"";
      // Five cells of width 10 get a textLength of 50; a single glyph keeps its natural width.
      if (end - x > 1)
        svg += " textLength=\"" + std::to_string((end - x) * cw) +
               "\" lengthAdjust=\"spacingAndGlyphs\"";
      svg += " fill=\"" + Hex(ColourOf(palette, fg)) + "\">" + word + "</text>\n";
      x = end;
    }
  }
  svg += "</g>\n";

  // The position is checked before At reads the cell there. The bar covers 85 to 95 percent of the
  // cell's height, 17 to 19 in a cell 20 high.
  if (options.drawCursor && screen.cursorVisible &&
      screen.Contains(screen.cursorX, screen.cursorY)) {
    const Cell& c = screen.At(screen.cursorX, screen.cursorY);
    svg += "<rect x=\"" + std::to_string(screen.cursorX * cw) + "\" y=\"" +
           Num(screen.cursorY * ch + ch * 0.85) + "\" width=\"" + std::to_string(cw) +
           "\" height=\"" + Num(ch * 0.1) + "\" fill=\"" +
           Hex(ColourOf(palette, Foreground(c.attr))) + "\"/>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace svgshot
