#include "terminal/renderer.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "terminal/terminal_keys.h"

TermCaps TermCaps::Ansi() {
  TermCaps c;
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.hpa = "\x1b[%i%p1%dG";
  c.vpa = "\x1b[%i%p1%dd";
  c.cuf = "\x1b[%p1%dC";
  c.cuf1 = "\x1b[C";
  c.cub = "\x1b[%p1%dD";
  c.cub1 = "\b";
  c.cuu = "\x1b[%p1%dA";
  c.cuu1 = "\x1b[A";
  c.cud = "\x1b[%p1%dB";
  c.cr = "\r";
  c.home = "\x1b[H";
  c.csr = "\x1b[%i%p1%d;%p2%dr";
  c.ind = "\n";
  c.indn = "\x1b[%p1%dS";
  c.ri = "\x1bM";
  c.rin = "\x1b[%p1%dT";
  c.il = "\x1b[%p1%dL";
  c.il1 = "\x1b[L";
  c.dl = "\x1b[%p1%dM";
  c.dl1 = "\x1b[M";
  c.ich = "\x1b[%p1%d@";
  c.el = "\x1b[K";
  c.clear = "\x1b[H\x1b[2J";
  c.civis = "\x1b[?25l";
  c.cnorm = "\x1b[?12l\x1b[?25h";
  c.dim = "\x1b[2m";
  c.smacs = "\x1b(0";
  c.rmacs = "\x1b(B";
  c.acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  c.sc = "\0337";  // ESC 7
  c.rc = "\0338";
  c.bce = true;
  return c;
}

namespace {
// The standard VGA colours: each component is 0, one third, two thirds or all of full scale;
// these are those levels' linear light (the sRGB curve at 0, 85, 170 and 255).
constexpr double kLinear[4] = {0.0, 0.0908, 0.4020, 1.0};
struct Rgb {
  int r, g, b;  // 0..3
};
constexpr Rgb VgaColour(int pc) {
  if (pc == 6) return {2, 1, 0};  // brown, not dark yellow
  int hi = (pc & 8) ? 1 : 0;
  return {((pc >> 2) & 1) * 2 + hi, ((pc >> 1) & 1) * 2 + hi, (pc & 1) * 2 + hi};
}
double Luminance(int pc) {
  Rgb c = VgaColour(pc);
  return 0.2126 * kLinear[c.r] + 0.7152 * kLinear[c.g] + 0.0722 * kLinear[c.b];
}
// The hue in degrees, or -1 for black, the greys and white.
double Hue(int pc) {
  Rgb c = VgaColour(pc);
  int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  if (hi == lo) return -1;
  double d = hi - lo, h;
  if (hi == c.r)
    h = (c.g - c.b) / d;
  else if (hi == c.g)
    h = 2 + (c.b - c.r) / d;
  else
    h = 4 + (c.r - c.g) / d;
  h *= 60;
  return h < 0 ? h + 360 : h;
}

// Among the colours first..last, the one that reads on bg with the hue nearest to fg's (the more
// readable of two equally near); without one, black or white, whichever reads better.
int NearestReadableHue(int fg, int bg, int first, int last) {
  double hue = Hue(fg);
  int best = -1;
  double bestDistance = 0;
  for (int c = first; c <= last && hue >= 0; ++c) {
    double h = Hue(c);
    if (c == bg || h < 0 || Contrast(c, bg) < kReadableContrast) continue;
    double d = std::abs(h - hue);
    d = std::min(d, 360 - d);
    if (best < 0 || d < bestDistance ||
        (d == bestDistance && Contrast(c, bg) > Contrast(best, bg))) {
      best = c;
      bestDistance = d;
    }
  }
  if (best >= 0) return best;
  return Contrast(15, bg) >= Contrast(0, bg) ? 15 : 0;
}

// What shows PC colour fg on bg when the terminal's palette cannot be set. A colour on itself is
// meant to hide, dark grey on black is the shadow, meant to be hardly seen: those stay. Otherwise
// a colour that does not read gives way to the readable colour of the nearest hue, and without
// one to black or white.
int ReadableForeground(int fg, int bg) {
  if (fg == bg || (fg == 8 && bg == 0) || Contrast(fg, bg) >= kReadableContrast) return fg;
  return NearestReadableHue(fg, bg, 0, 15);
}

// The same for 8 colours, where a bright foreground is a dark one in bold: the dark colour
// (bold only where white is needed) that reads, as a console that brightens bold shows it.
int ReadableEightColours(int fg, int bg) {
  return NearestReadableHue(fg, bg, 1, 6);
}

struct ReadableTable {
  uint8_t fg[16][16];
  uint8_t eight[16][8];
  ReadableTable() {
    for (int f = 0; f < 16; ++f)
      for (int b = 0; b < 16; ++b) fg[f][b] = static_cast<uint8_t>(ReadableForeground(f, b));
    for (int f = 0; f < 16; ++f)
      for (int b = 0; b < 8; ++b) eight[f][b] = static_cast<uint8_t>(ReadableEightColours(f, b));
  }
};
const ReadableTable& Readable() {
  static const ReadableTable table;
  return table;
}
}  // namespace

double Contrast(int fg, int bg) {
  double a = Luminance(fg & 15), b = Luminance(bg & 15);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Pen PenFor(uint8_t attr, ColourMode mode, bool blink) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  Pen p;
  if (attr & 0x80) {
    if (blink)
      p.blink = true;
    else
      bg |= 8;
  }
  switch (mode) {
    case ColourMode::k16:
      p.fg = static_cast<int8_t>(AnsiColour(fg));
      p.bg = static_cast<int8_t>(AnsiColour(bg));
      break;
    case ColourMode::k16Fixed:
      p.fg = static_cast<int8_t>(AnsiColour(Readable().fg[fg][bg]));
      p.bg = static_cast<int8_t>(AnsiColour(bg));
      break;
    case ColourMode::k8: {
      int dark = fg & 7;
      // A bright colour on its own dark twin (the status line's bright cyan on cyan) would be one
      // colour on another wherever bold does not brighten: white (black on light grey) reads.
      // Dark grey on black stays: that is the shadow, meant to be hardly seen.
      if ((fg & 8) && dark == (bg & 7) && dark != 0) dark = dark == 7 ? 0 : 7;
      p.bold = (fg & 8) != 0;
      // Any other pair too close to read where bold brightens (the Linux console: yellow on light
      // grey) gives way to the nearest colour that reads. A colour on itself and the shadow stay.
      int shown = p.bold ? dark | 8 : dark;
      if (fg != bg && !(fg == 8 && bg == 0) && Contrast(shown, bg & 7) < kReadableContrast) {
        int c = Readable().eight[fg][bg & 7];
        dark = c & 7;
        p.bold = c >= 8;
      }
      p.fg = static_cast<int8_t>(AnsiColour(dark));
      p.bg = static_cast<int8_t>(AnsiColour(bg & 7));
      break;
    }
    case ColourMode::kMono: {
      // Green, cyan, brown, light grey and the bright ones read as light backgrounds.
      int b = bg & 7;
      p.reverse = (bg & 8) || b == 2 || b == 3 || b == 6 || b == 7;
      // Dark grey is darker than the normal text, not brighter: the shadow stays in the dark.
      p.bold = (fg & 8) != 0 && fg != 8;
      p.dim = fg == 8;
      break;
    }
  }
  return p;
}

Renderer::Renderer(const TermCaps& caps, ColourMode mode, bool utf8, int terminalRows,
                   int terminalColumns)
    : caps_(caps),
      mode_(mode),
      utf8_(utf8),
      terminalRows_(terminalRows),
      terminalColumns_(terminalColumns) {
  MakePens();
}

void Renderer::MakePens() {
  for (int attr = 0; attr < 256; ++attr)
    pens_[attr] = PenFor(static_cast<uint8_t>(attr), mode_, blink_);
}

void Renderer::SetTerminalSize(int rowCount, int columnCount) {
  terminalRows_ = rowCount;
  terminalColumns_ = columnCount;
  screenRows_ = screenColumns_ = 0;  // the model is rebuilt at the next Present
  Forget();
}

void Renderer::SetBlink(bool on) {
  if (on == blink_) return;
  blink_ = on;
  MakePens();
  // Cells with the high bit now look different.
  for (Shown& s : shown_)
    if (s.cell.attr & 0x80) s.known = false;
}

void Renderer::Forget() {
  for (Shown& s : shown_) s.known = false;
  positionKnown_ = rowKnown_ = penKnown_ = acsKnown_ = false;
  cursorShown_ = -1;
  regionKnown_ = false;
  savedKnown_ = false;
}

bool Renderer::RegionFull() const {
  // Without a scroll region capability the whole terminal is the only region there is.
  if (caps_.csr.empty()) return true;
  return regionKnown_ && regionTop_ == 0 &&
         (regionBottom_ < 0 || regionBottom_ == terminalRows_ - 1);
}

std::string Renderer::RegionBytes(int top, int bottom) const {
  bool whole = top == 0 && bottom == terminalRows_ - 1;
  if (whole ? RegionFull() : regionKnown_ && regionTop_ == top && regionBottom_ == bottom)
    return std::string();
  return Param(caps_.csr, top, bottom);
}

namespace {
// The parameterised strings of the terminals people have are text with decimal parameters
// ("\x1b[%i%p1%d;%p2%dH"); those are expanded here, as tiparm would, without its general
// machinery, which costs much of the start to the first screen. Anything else goes to tiparm.
bool ExpandSimple(const std::string& cap, int a, int b, std::string& out) {
  out.clear();
  bool incremented = false;  // a second %i is tiparm's to judge
  for (size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] != '%') {
      out.push_back(cap[i]);
      continue;
    }
    if (i + 1 >= cap.size()) return false;
    const char op = cap[++i];
    if (op == '%') {
      out.push_back('%');
    } else if (op == 'i' && !incremented) {
      ++a, ++b;
      incremented = true;
    } else if (op == 'p' && i + 3 < cap.size() && (cap[i + 1] == '1' || cap[i + 1] == '2') &&
               cap[i + 2] == '%' && cap[i + 3] == 'd') {
      char digits[16];
      const auto end = std::to_chars(digits, digits + sizeof digits, cap[i + 1] == '1' ? a : b).ptr;
      out.append(digits, end);
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}
}  // namespace

bool ExpandableWithNumbers(std::string_view cap, int count) {
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  auto at = [&cap, &i](size_t k) { return i + k < cap.size() ? cap[i + k] : '\0'; };
  while (i < cap.size()) {
    if (cap[i++] != '%') continue;
    const char op = at(0);
    if (op == '\0') return false;
    ++i;
    if (std::strchr("%c+-*/m&|^=<>AO!~i?te;", op) != nullptr) continue;
    if (op == 'p') {
      if (at(0) < '1' || at(0) > '9' || at(0) - '0' > count) return false;
      ++i;
    } else if (op == 'P' || op == 'g') {
      if (!lower(at(0)) && !upper(at(0))) return false;
      ++i;
    } else if (op == '\'') {
      if (at(0) == '\0' || at(1) != '\'') return false;
      i += 2;
    } else if (op == '{') {
      size_t digits = 0;
      while (digit(at(0))) ++i, ++digits;
      if (digits == 0 || digits > 9 || at(0) != '}') return false;
      ++i;
    } else {
      // A printf-like number: %[[:]flags][width[.precision]]d (o, x, X); s is a string.
      --i;
      if (at(0) == ':') ++i;
      while (std::strchr("-+# ", at(0)) != nullptr && at(0) != '\0') ++i;
      while (digit(at(0))) ++i;
      if (at(0) == '.') {
        ++i;
        while (digit(at(0))) ++i;
      }
      if (std::strchr("doxX", at(0)) == nullptr || at(0) == '\0') return false;
      ++i;
    }
  }
  return true;
}

std::string ExpandParameters(const std::string& cap, int a, int b) {
  if (cap.empty()) return std::string();
  std::string expanded;
  if (ExpandSimple(cap, a, b, expanded)) return expanded;
  if (!ExpandableWithNumbers(cap, 2)) return std::string();
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? std::string(s) : std::string();
}

std::string Renderer::Param(const std::string& cap, int a, int b) const {
  return ExpandParameters(cap, a, b);
}

// ---- pen and glyphs ----

void Renderer::SetPen(const Pen& to, std::string& out) {
  if (penKnown_ && pen_ == to) return;
  auto add = [](std::string& s, int code) {
    if (!s.empty()) s.push_back(';');
    s += std::to_string(code);
  };
  auto fgCode = [](int c) { return c < 0 ? 39 : c < 8 ? 30 + c : 90 + c - 8; };
  auto bgCode = [](int c) { return c < 0 ? 49 : c < 8 ? 40 + c : 100 + c - 8; };
  // Half-bright only where the terminal has it; plain is then the nearest.
  Pen want = to;
  if (caps_.dim.empty()) want.dim = false;
  std::string full = "0";
  if (want.bold) add(full, 1);
  if (want.dim) add(full, 2);
  if (to.blink) add(full, 5);
  if (to.reverse) add(full, 7);
  if (to.fg >= 0) add(full, fgCode(to.fg));
  if (to.bg >= 0) add(full, bgCode(to.bg));
  std::string chosen = full;
  if (penKnown_) {
    std::string changed;
    Pen was = pen_;
    if (caps_.dim.empty()) was.dim = false;
    if ((was.bold && !want.bold) || (was.dim && !want.dim)) {
      // One code ends both bold and half-bright.
      add(changed, 22);
      if (want.bold) add(changed, 1);
      if (want.dim) add(changed, 2);
    } else {
      if (want.bold && !was.bold) add(changed, 1);
      if (want.dim && !was.dim) add(changed, 2);
    }
    if (pen_.blink != to.blink) add(changed, to.blink ? 5 : 25);
    if (pen_.reverse != to.reverse) add(changed, to.reverse ? 7 : 27);
    if (pen_.fg != to.fg) add(changed, fgCode(to.fg));
    if (pen_.bg != to.bg) add(changed, bgCode(to.bg));
    if (changed.empty()) {
      // Only what this terminal cannot show differs.
      pen_ = to;
      return;
    }
    if (changed.size() < full.size()) chosen = changed;
  }
  // A plain reset needs no parameter.
  out += chosen == "0" ? std::string("\x1b[m") : "\x1b[" + chosen + "m";
  pen_ = to;
  penKnown_ = true;
}

void Renderer::SetAcs(bool on, std::string& out) {
  if (acsKnown_ && acs_ == on) return;
  out += on ? caps_.smacs : caps_.rmacs;
  acs_ = on;
  acsKnown_ = true;
}

Renderer::Glyph Renderer::FallbackGlyph(uint8_t ch) const {
  // ASCII stand-ins, for a terminal that cannot show UTF-8.
  static constexpr char kLow[] = " oo****oooomfdd*><|!PS_|^v><L-^v";
  static_assert(sizeof kLow == 33);
  static constexpr char kHigh[] =
      "CueaaaaceeeiiiAAEeEooouuyOUcLYPfaiounNao?--%%!<>###|++++++|+++++"
      "++++-++++++++-+++++++++++++#####aBGpSsutFTOd8oen=+><||/~o..vn2# ";
  static_assert(sizeof kHigh == 129);
  // The line-drawing set's letters for the box and shade glyphs 0xB0..0xDB.
  static constexpr char kLine[] = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl0";
  static_assert(sizeof kLine == 0xDB - 0xB0 + 2);
  Glyph g;
  if (ch < 0x20) {
    g.ascii = kLow[ch];
  } else if (ch == 0x7F) {
    g.ascii = '^';
  } else if (ch < 0x80) {
    g.ascii = static_cast<char>(ch);
  } else if (int latin = latin_ != 0 ? termkeys::ToLatin(cp437::ToUnicode(ch), latin_) : -1;
             latin >= 0xA0) {
    g.ascii = static_cast<char>(latin);
  } else {
    g.ascii = kHigh[ch - 0x80];
    if (ch >= 0xB0 && ch <= 0xDB && !caps_.smacs.empty()) {
      char line = kLine[ch - 0xB0];
      for (size_t i = 0; i + 1 < caps_.acsc.size(); i += 2) {
        if (caps_.acsc[i] == line) {
          g.ascii = caps_.acsc[i + 1];
          g.acs = true;
          break;
        }
      }
    }
  }
  return g;
}

void Renderer::AppendGlyph(uint8_t ch, std::string& out) const {
  if (!utf8_) {
    out.push_back(FallbackGlyph(ch).ascii);
  } else if (ch == 0) {
    out.push_back(' ');
  } else {
    cp437::AppendUtf8(ch, out);
  }
}

// ---- cursor movement ----

std::string Renderer::Horizontal(int fromX, int x, int y) const {
  if (x == fromX) return std::string();
  std::string best;
  bool have = false;
  auto consider = [&](std::string s) {
    if (!have || s.size() < best.size()) {
      best = std::move(s);
      have = true;
    }
  };
  if (!caps_.hpa.empty()) consider(Param(caps_.hpa, x));
  if (x > fromX) {
    int n = x - fromX;
    if (n == 1 && !caps_.cuf1.empty()) consider(caps_.cuf1);
    if (!caps_.cuf.empty()) consider(Param(caps_.cuf, n));
    // Writing the cells in between again is often shorter than any move.
    if (penKnown_ && (utf8_ || acsKnown_)) {
      std::string s;
      bool ok = true;
      for (int i = fromX; i < x && ok; ++i) {
        const Shown& sh = shown_[static_cast<size_t>(y) * width_ + i];
        ok = sh.known && (PenOf(sh.cell.attr) == pen_ || BlankFits(sh.cell)) &&
             (utf8_ || FallbackGlyph(sh.cell.ch).acs == acs_) && (!have || s.size() < best.size());
        if (ok) AppendGlyph(sh.cell.ch, s);
      }
      if (ok) consider(std::move(s));
    }
  } else {
    int n = fromX - x;
    if (!caps_.cub1.empty() && n <= 4) {
      std::string s;
      for (int i = 0; i < n; ++i) s += caps_.cub1;
      consider(std::move(s));
    }
    if (!caps_.cub.empty()) consider(Param(caps_.cub, n));
  }
  if (fromX != 0 && !caps_.cr.empty()) consider(caps_.cr + Horizontal(0, x, y));
  if (!have) best = Param(caps_.cup, y, x);
  return best;
}

bool Renderer::RelativeMove(int fromX, int fromY, int x, int y, std::string& bytes) const {
  if (y == fromY) {
    bytes = Horizontal(fromX, x, y);
    return true;
  }
  std::string best;
  bool have = false;
  auto consider = [&](std::string s) {
    if (!have || s.size() < best.size()) best = std::move(s), have = true;
  };
  if (RegionFull()) {
    // Inside a scroll region the terminal stops these at its margins: only absolute row moves
    // are used while one is set.
    int n = y - fromY;
    std::string v;
    if (n > 0)
      v = Param(caps_.cud, n);  // never cud1: a line feed may also return the carriage
    else if (n == -1 && !caps_.cuu1.empty())
      v = caps_.cuu1;
    else
      v = Param(caps_.cuu, -n);
    if (!v.empty()) consider(v + Horizontal(fromX, x, y));
  }
  if (!caps_.vpa.empty()) consider(Param(caps_.vpa, y) + Horizontal(fromX, x, y));
  if (have) bytes = std::move(best);
  return have;
}

std::string Renderer::MoveBytes(int x, int y) const {
  if (positionKnown_ && x == cursorX_ && y == cursorY_) return std::string();
  std::string best = Param(caps_.cup, y, x);
  auto consider = [&](const std::string& s) {
    if (s.size() < best.size()) best = s;
  };
  std::string rel;
  if (positionKnown_) {
    if (RelativeMove(cursorX_, cursorY_, x, y, rel)) consider(rel);
  } else if (rowKnown_ && !caps_.cr.empty()) {
    // After the last column only the row is certain; a carriage return makes the column so.
    if (RelativeMove(0, cursorY_, x, y, rel)) consider(caps_.cr + rel);
  }
  if (x == 0 && y == 0 && !caps_.home.empty()) consider(caps_.home);
  return best;
}

void Renderer::MoveTo(int x, int y, std::string& out) {
  out += MoveBytes(x, y);
  positionKnown_ = true;
  cursorX_ = x;
  cursorY_ = y;
}

// ---- cells ----

void Renderer::WriteCell(int x, int y, const Cell& c, std::string& out) {
  // Without a delayed wrap, the bottom-right cell would scroll the screen: it is left alone.
  if (caps_.am && !caps_.xenl && y == terminalRows_ - 1 && x == terminalColumns_ - 1) return;
  if (!BlankFits(c)) SetPen(PenOf(c.attr), out);
  if (!utf8_) SetAcs(FallbackGlyph(c.ch).acs, out);
  AppendGlyph(c.ch, out);
  At(x, y) = Shown{c, true};
  cursorX_ = x + 1;
  // After the terminal's last column the position depends on its wrap rules; with a delayed wrap
  // (or none) the cursor is still on its row.
  if (cursorX_ >= terminalColumns_) {
    positionKnown_ = false;
    rowKnown_ = LastColumnKeepsRow();
  }
}

bool Renderer::Same(const Cell& shown, const Cell& want) const {
  if (shown == want) return true;
  bool blankShown = shown.ch == ' ' || shown.ch == 0, blankWanted = want.ch == ' ' || want.ch == 0;
  if (!blankShown || !blankWanted) return false;
  Pen a = PenOf(shown.attr), b = PenOf(want.attr);
  return a.bg == b.bg && a.reverse == b.reverse;
}

// A blank can be written with the current pen when its background is the pen's.
bool Renderer::BlankFits(const Cell& c) const {
  if (!penKnown_ || (c.ch != ' ' && c.ch != 0)) return false;
  Pen p = PenOf(c.attr);
  return p.bg == pen_.bg && p.reverse == pen_.reverse;
}

bool Renderer::CanErase() const {
  // An erase fills up to the terminal's edge, with the current background only where bce.
  if (caps_.el.empty() || terminalColumns_ != width_) return false;
  return mode_ == ColourMode::kMono || caps_.bce;
}

int Renderer::RowMismatches(const Screen& screen, int wantRow, int shownRow, int shift) {
  int n = 0;
  for (int x = 0; x < width_; ++x) {
    int from = x - shift;
    if (from < 0 || from >= width_) {
      ++n;
      continue;
    }
    const Shown& s = At(from, shownRow);
    n += !(s.known && Same(s.cell, screen.At(x, wantRow)));
  }
  return n;
}

// ---- hints ----

int Renderer::ScrollColumn(const Screen& screen, int row) const {
  if (!LastColumnKeepsRow() || caps_.cr.empty() || terminalColumns_ != width_) return 0;
  // A row that ends in a character (a frame) is written from that character on: the carriage
  // return after it then leads to the row's start, and no move or colour change over the blanks
  // in between is needed.
  const Cell& last = screen.At(width_ - 1, row);
  return last.ch != ' ' && last.ch != 0 ? width_ - 1 : 0;
}

Renderer::ScrollPlan Renderer::ScrollBytes(int top, int bottom, int count, int col) const {
  ScrollPlan best;
  bool have = false;
  const size_t saveBytes = caps_.sc.size();
  auto consider = [&](ScrollPlan plan) {
    if (plan.after.empty()) return;
    if (!have || plan.Size(saveBytes) < best.Size(saveBytes)) best = std::move(plan), have = true;
  };
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  int n = count > 0 ? count : -count;
  bool last = bottom == terminalRows_ - 1;
  bool full = top == 0 && last;
  // A scroll region with index / reverse index. The region is left set for the next scroll of the
  // same rows where that is safe; else it is put back to the whole terminal at once.
  if (full || !caps_.csr.empty()) {
    const std::string& one = count > 0 ? caps_.ind : caps_.ri;
    const std::string& many = count > 0 ? caps_.indn : caps_.rin;
    if (!one.empty() || !many.empty()) {
      ScrollPlan plan;
      plan.regionTop = top;
      plan.regionBottom = bottom;
      int row = count > 0 ? bottom : top;
      plan.col = col;
      std::string region = RegionBytes(top, bottom);
      plan.before = region;
      // Setting a region homes the cursor on most terminals, not on all: the row is addressed.
      if (!region.empty()) {
        plan.before += Param(caps_.cup, row, col);
      } else {
        plan.before = MoveBytes(col, row);
        // The saved cursor stands there (index and reverse index keep the column).
        if (savedKnown_ && savedX_ == col && savedY_ == row &&
            caps_.rc.size() < plan.before.size()) {
          plan.before = caps_.rc;
          plan.restores = true;
        }
      }
      plan.after = (n > 1 || one.empty()) && !many.empty() ? Param(many, n) : repeat(one, n);
      // The cursor stays on the margin it scrolled at, in its column.
      plan.row = row;
      bool keep = full || KeepRegion();
      if (!keep) {
        plan.after += Param(caps_.csr, 0, terminalRows_ - 1);
        plan.regionTop = 0;
        plan.regionBottom = terminalRows_ - 1;
        plan.row = -1;  // a region homes the cursor on most terminals, not on all
      }
      // Where the next scroll of these rows can come back here with the saved cursor.
      plan.saves = keep && CanSave() && !(savedKnown_ && savedX_ == col && savedY_ == row);
      consider(std::move(plan));
    }
  }
  // Deleting and inserting lines; the deletion comes first so that no row below is lost. They
  // act on the scroll region, which must then be the whole terminal.
  bool canDelete = !caps_.dl.empty() || !caps_.dl1.empty();
  bool canInsert = !caps_.il.empty() || !caps_.il1.empty();
  if (canDelete && canInsert) {
    auto lineOps = [&](const std::string& one, const std::string& many) {
      if (n == 1 && !one.empty()) return one;
      return many.empty() ? repeat(one, n) : Param(many, n);
    };
    std::string del = lineOps(caps_.dl1, caps_.dl), ins = lineOps(caps_.il1, caps_.il);
    // Inserting and deleting lines leave the cursor in column 0.
    ScrollPlan plan;
    plan.before = RegionBytes(0, terminalRows_ - 1);
    plan.regionTop = 0;
    plan.regionBottom = terminalRows_ - 1;
    plan.row = top;
    if (count > 0) {
      plan.after = Param(caps_.cup, top, 0) + del;
      if (!last) plan.after += Param(caps_.cup, bottom - n + 1, 0) + ins, plan.row = bottom - n + 1;
    } else {
      if (!last) plan.after = Param(caps_.cup, bottom - n + 1, 0) + del;
      plan.after += Param(caps_.cup, top, 0) + ins;
    }
    consider(std::move(plan));
  }
  return best;
}

void Renderer::SaveCursor(std::string& out) {
  out += caps_.sc;
  savedKnown_ = true;
  savedX_ = cursorX_;
  savedY_ = cursorY_;
  savedPen_ = pen_;
  savedPenKnown_ = penKnown_;
}

void Renderer::RestoredCursor() {
  positionKnown_ = true;
  cursorX_ = savedX_;
  cursorY_ = savedY_;
  // The rendition comes back with the position. The character set does too, but not on every
  // terminal alike: it is chosen again.
  pen_ = savedPen_;
  penKnown_ = savedPenKnown_;
  acsKnown_ = false;
}

void Renderer::FreshPen(const Screen& screen, int row, int col, bool scrolling, std::string& out,
                        Shown* fresh) {
  // The lines that come in are blank in the pen's background where bce: the background of the
  // row's end, so that its blanks are there already. Beyond the screen's width no colour may
  // appear, so there the pen is the terminal's default.
  *fresh = Shown{};
  if (caps_.bce && terminalColumns_ > width_) {
    SetPen(Pen{}, out);
  } else if (caps_.bce && mode_ != ColourMode::kMono) {
    Cell edge = screen.At(width_ - 2 > 0 ? width_ - 2 : 0, row);
    Pen p = PenOf(edge.attr);
    if (!(penKnown_ && pen_.bg == p.bg)) {
      // The pen of the cell written first, where it has that background.
      Pen first = PenOf(screen.At(col, row).attr);
      SetPen(scrolling && first.bg == p.bg && !first.reverse ? first : p, out);
    }
    *fresh = Shown{Cell{' ', edge.attr}, true};
  } else if (mode_ == ColourMode::kMono) {
    // Without colours a new line is plain blanks (no pen reaches it but reverse, which erasing
    // does not carry on every terminal: it is switched off first). The pen chosen is that of the
    // first cell written next, where the cursor is left, when it has no reverse.
    if (!penKnown_ || pen_.reverse) {
      Pen next = scrolling ? PenOf(screen.At(col, row).attr) : Pen{};
      SetPen(next.reverse ? Pen{} : next, out);
    }
    *fresh = Shown{Cell{' ', 0x07}, true};
  }
}

void Renderer::ApplyScroll(const Screen& screen, int top, int bottom, int count, std::string& out) {
  if (top < 0) top = 0;
  if (bottom >= rows_) bottom = rows_ - 1;
  int height = bottom - top + 1;
  if (height < 2 || count == 0 || count >= height || -count >= height) return;
  int before = 0, after = 0;
  for (int y = top; y <= bottom; ++y) {
    before += RowMismatches(screen, y, y);
    int from = y + count;
    after += (from >= top && from <= bottom) ? RowMismatches(screen, y, from) : width_;
  }
  int row = count > 0 ? bottom : top;
  ScrollPlan plan = ScrollBytes(top, bottom, count, ScrollColumn(screen, row));
  if (plan.after.empty() || before - after <= static_cast<int>(plan.Size(caps_.sc.size()))) return;
  out += plan.before;
  if (plan.restores) RestoredCursor();
  cursorX_ = plan.col;
  cursorY_ = plan.row;
  Shown fresh;
  FreshPen(screen, plan.row >= 0 ? plan.row : row, plan.col, plan.row >= 0, out, &fresh);
  if (plan.saves) {
    positionKnown_ = true;
    SaveCursor(out);
  }
  out += plan.after;
  positionKnown_ = plan.row >= 0;
  rowKnown_ = false;
  regionKnown_ = true;
  regionTop_ = plan.regionTop;
  regionBottom_ = plan.regionBottom;
  std::vector<Shown> moved(shown_);
  for (int y = top; y <= bottom; ++y) {
    int from = y + count;
    for (int x = 0; x < width_; ++x)
      moved[static_cast<size_t>(y) * width_ + x] =
          (from >= top && from <= bottom) ? At(x, from) : fresh;
  }
  shown_.swap(moved);
}

// While nothing else changes and the cursor is hidden: the region set, the cursor where the next
// scroll is done and saved there, so that the scroll itself costs the least.
void Renderer::PrepareScroll(const Screen& screen, const ScreenHint& h, std::string& out) {
  int top = std::max<int>(h.top, 0), bottom = std::min<int>(h.bottom, rows_ - 1);
  if (bottom - top < 1 || h.count == 0 || caps_.csr.empty() || !CanSave() || !KeepRegion()) return;
  if ((h.count > 0 ? caps_.ind : caps_.ri).empty()) return;
  int row = h.count > 0 ? bottom : top;
  int col = ScrollColumn(screen, row);
  std::string region = RegionBytes(top, bottom);
  if (region.empty() && savedKnown_ && savedX_ == col && savedY_ == row) return;
  if (!region.empty()) {
    out += region;
    regionKnown_ = true;
    regionTop_ = top;
    regionBottom_ = bottom;
    out += Param(caps_.cup, row, col);
  } else {
    out += MoveBytes(col, row);
  }
  positionKnown_ = true;
  cursorX_ = col;
  cursorY_ = row;
  Shown fresh;
  FreshPen(screen, row, col, true, out, &fresh);
  SaveCursor(out);
}

void Renderer::ApplyInsert(const Screen& screen, int x, int y, std::string& out) {
  if (x < 0 || y < 0 || x >= width_ - 1 || y >= rows_ || terminalColumns_ != width_) return;
  if (caps_.ich.empty() && caps_.ich1.empty()) return;
  std::string ins = caps_.ich1.empty() ? Param(caps_.ich, 1) : caps_.ich1;
  int before = RowMismatches(screen, y, y);
  int after = 0;
  for (int i = 0; i < width_; ++i) {
    if (i == x) {
      ++after;
      continue;
    }
    const Shown& s = At(i < x ? i : i - 1, y);
    after += !(s.known && Same(s.cell, screen.At(i, y)));
  }
  int cost = static_cast<int>(ins.size() + Param(caps_.cup, y, x).size());
  if (before - after <= cost) return;
  MoveTo(x, y, out);
  out += ins;
  for (int i = width_ - 1; i > x; --i) At(i, y) = At(i - 1, y);
  At(x, y) = Shown{};
}

void Renderer::ApplyHint(const Screen& screen, const ScreenHint& h, std::string& out) {
  if (h.kind == ScreenHint::kScroll)
    ApplyScroll(screen, h.top, h.bottom, h.count, out);
  else if (h.kind == ScreenHint::kInsertChar)
    ApplyInsert(screen, h.x, h.y, out);
}

// ---- presenting ----

void Renderer::Present(const Screen& screen, std::string& out) {
  if (screen.Rows() != screenRows_ || screen.Columns() != screenColumns_) {
    screenRows_ = screen.Rows();
    screenColumns_ = screen.Columns();
    rows_ = std::min(screenRows_, terminalRows_);
    width_ = std::min(screenColumns_, terminalColumns_);
    shown_.assign(static_cast<size_t>(rows_) * width_, Shown{});
  }
  if (rows_ <= 0 || width_ <= 0) return;
  if (!regionKnown_) {
    // A region left by someone else would bend cursor moves and wraps: the whole terminal first.
    if (!caps_.csr.empty()) {
      out += Param(caps_.csr, 0, terminalRows_ - 1);
      positionKnown_ = rowKnown_ = false;
    }
    regionKnown_ = true;
    regionTop_ = 0;
    regionBottom_ = -1;
  }
  for (const ScreenHint& h : screen.Hints()) ApplyHint(screen, h, out);

  bool canErase = CanErase();
  // The rows are brought up to date from the one the cursor stands on (after a scroll: the row
  // that came in), so that the first change costs no move.
  bool onRow = (positionKnown_ || rowKnown_) && cursorY_ >= 0 && cursorY_ < rows_;
  int firstRow = onRow ? cursorY_ : 0;
  // On that row, from the cursor's column to the end and then from the row's start.
  int firstColumn = positionKnown_ && onRow && cursorX_ > 0 && cursorX_ < width_ ? cursorX_ : 0;
  for (int k = 0; k < rows_; ++k) {
    int y = (firstRow + k) % rows_;
    int start = k == 0 ? firstColumn : 0;
    // Where the row's trailing run of blanks in one colour starts.
    uint8_t blankAttr = screen.At(width_ - 1, y).attr;
    Cell blank{' ', blankAttr};
    int blankFrom = width_;
    while (blankFrom > 0 && screen.At(blankFrom - 1, y).ch == ' ' &&
           Same(screen.At(blankFrom - 1, y), blank))
      --blankFrom;
    for (int i = 0; i < width_; ++i) {
      int x = (start + i) % width_;
      const Cell& want = screen.At(x, y);
      if (Matches(x, y, want)) continue;
      if (canErase && x >= blankFrom) {
        Pen blankPen = PenOf(blankAttr);
        int missing = 0;
        for (int j = x; j < width_; ++j) missing += !Matches(j, y, screen.At(j, y));
        if (missing >= 3 && !blankPen.reverse) {
          MoveTo(x, y, out);
          SetPen(blankPen, out);
          out += caps_.el;
          for (int j = x; j < width_; ++j) At(j, y) = Shown{screen.At(j, y), true};
          // The row's end is done; from its start on, if it was begun in the middle.
          if (x < start) break;
          i = width_ - start - 1;
          continue;
        }
      }
      MoveTo(x, y, out);
      WriteCell(x, y, want, out);
    }
  }

  bool show = screen.cursorVisible && screen.cursorX >= 0 && screen.cursorX < width_ &&
              screen.cursorY >= 0 && screen.cursorY < rows_;
  if (show) {
    MoveTo(screen.cursorX, screen.cursorY, out);
    if (cursorShown_ != 1) out += caps_.cnorm;
    cursorShown_ = 1;
  } else if (cursorShown_ != 0) {
    out += caps_.civis;
    cursorShown_ = 0;
  }
  if (!show)
    for (const ScreenHint& h : screen.Hints())
      if (h.kind == ScreenHint::kScrollNext) PrepareScroll(screen, h, out);
}
