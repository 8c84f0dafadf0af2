// The renderer's output is replayed into a small terminal model (cursor moves, UTF-8 text, SGR
// colours, erase, scroll regions, line and character insertion); what the model then shows must
// be the cells, whatever the sequence of presents and hints.
#include "terminal/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

struct Look {
  char32_t ch = ' ';
  int fg = -1, bg = -1;
  bool bold = false, dim = false, blink = false, reverse = false;
};

// A terminal that understands what an xterm-like entry's strings produce.
class TerminalModel {
 public:
  TerminalModel(int rows, int columns, bool bce = true)
      : rows_(rows), columns_(columns), bce_(bce), cells_(rows * columns) {
    bottom_ = rows - 1;
  }
  const Look& At(int x, int y) const { return cells_[y * columns_ + x]; }
  bool RegionIsWhole() const { return top_ == 0 && bottom_ == rows_ - 1; }
  int cursorX = 0, cursorY = 0;
  bool cursorVisible = true;
  // Writing the last column: wraps at the next character (delayed), at once, or never.
  enum class Wrap { kDelayed, kImmediate, kNone } wrap = Wrap::kDelayed;
  std::string error;  // the first sequence the model did not understand

  void Feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      unsigned char c = bytes[i];
      if (c == 0x1B) {
        i = Escape(bytes, i + 1);
      } else if (c == '\r') {
        cursorX = 0, wrap_ = false, ++i;
      } else if (c == '\n') {
        LineFeed(), ++i;
      } else if (c == '\b') {
        if (cursorX > 0) --cursorX;
        wrap_ = false, ++i;
      } else if (c < 0x20) {
        Fail("control " + std::to_string(c)), ++i;
      } else {
        char32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < bytes.size(); ++k)
          cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        i += 1 + extra;
        if (acs_ && cp < 0x80) cp |= 0x10000;  // a line-drawing character, kept apart
        Print(cp);
      }
    }
  }

 private:
  void Fail(const std::string& what) {
    if (error.empty()) error = what;
  }
  Look Blank() const {
    Look l;
    if (bce_) l.bg = pen_.bg;
    return l;
  }
  void Print(char32_t cp) {
    if (wrap_) {
      cursorX = 0;
      LineFeed();
    }
    Look l = pen_;
    l.ch = cp;
    cells_[cursorY * columns_ + cursorX] = l;
    if (cursorX < columns_ - 1) {
      ++cursorX;
    } else if (wrap == Wrap::kDelayed) {
      wrap_ = true;
    } else if (wrap == Wrap::kImmediate) {
      cursorX = 0;
      LineFeed();
    }
  }
  void ScrollUp(int top, int bottom, int n) {
    for (int k = 0; k < n; ++k) {
      for (int y = top; y < bottom; ++y)
        for (int x = 0; x < columns_; ++x) cells_[y * columns_ + x] = At(x, y + 1);
      for (int x = 0; x < columns_; ++x) cells_[bottom * columns_ + x] = Blank();
    }
  }
  void ScrollDown(int top, int bottom, int n) {
    for (int k = 0; k < n; ++k) {
      for (int y = bottom; y > top; --y)
        for (int x = 0; x < columns_; ++x) cells_[y * columns_ + x] = At(x, y - 1);
      for (int x = 0; x < columns_; ++x) cells_[top * columns_ + x] = Blank();
    }
  }
  void LineFeed() {
    wrap_ = false;
    if (cursorY == bottom_)
      ScrollUp(top_, bottom_, 1);
    else if (cursorY < rows_ - 1)
      ++cursorY;
  }
  void Move(int x, int y) {
    cursorX = std::max(0, std::min(columns_ - 1, x));
    cursorY = std::max(0, std::min(rows_ - 1, y));
    wrap_ = false;
  }
  void Sgr(const std::vector<int>& p) {
    if (p.empty()) pen_ = Look{};
    for (int v : p) {
      if (v == 0)
        pen_ = Look{};
      else if (v == 1)
        pen_.bold = true;
      else if (v == 2)
        pen_.dim = true;
      else if (v == 22)
        pen_.bold = pen_.dim = false;
      else if (v == 5)
        pen_.blink = true;
      else if (v == 25)
        pen_.blink = false;
      else if (v == 7)
        pen_.reverse = true;
      else if (v == 27)
        pen_.reverse = false;
      else if (v >= 30 && v <= 37)
        pen_.fg = v - 30;
      else if (v == 39)
        pen_.fg = -1;
      else if (v >= 40 && v <= 47)
        pen_.bg = v - 40;
      else if (v == 49)
        pen_.bg = -1;
      else if (v >= 90 && v <= 97)
        pen_.fg = v - 90 + 8;
      else if (v >= 100 && v <= 107)
        pen_.bg = v - 100 + 8;
      else
        Fail("SGR " + std::to_string(v));
    }
  }
  size_t Escape(const std::string& b, size_t i) {
    if (i >= b.size()) return Fail("cut escape"), i;
    char c = b[i];
    if (c == 'M') {  // reverse index
      wrap_ = false;
      if (cursorY == top_)
        ScrollDown(top_, bottom_, 1);
      else if (cursorY > 0)
        --cursorY;
      return i + 1;
    }
    if (c == '7') {  // save the cursor: its position, rendition and character set
      saved_[0] = cursorX, saved_[1] = cursorY;
      savedPen_ = pen_;
      savedAcs_ = acs_;
      return i + 1;
    }
    if (c == '8') {
      Move(saved_[0], saved_[1]);
      pen_ = savedPen_;
      acs_ = savedAcs_;
      return i + 1;
    }
    if (c == '(') {
      acs_ = i + 1 < b.size() && b[i + 1] == '0';
      return i + 2;
    }
    if (c != '[') return Fail(std::string("ESC ") + c), i + 1;
    ++i;
    bool priv = i < b.size() && b[i] == '?';
    if (priv) ++i;
    std::vector<int> p;
    int v = -1;
    while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) {
      if (b[i] == ';') {
        p.push_back(v < 0 ? 0 : v);
        v = -1;
      } else {
        v = (v < 0 ? 0 : v * 10) + (b[i] - '0');
      }
      ++i;
    }
    if (v >= 0) p.push_back(v);
    if (i >= b.size()) return Fail("cut CSI"), i;
    char f = b[i++];
    auto arg = [&](size_t k, int def) { return k < p.size() && p[k] > 0 ? p[k] : def; };
    if (priv) {
      if (f == 'h' || f == 'l') {
        for (int mode : p)
          if (mode == 25) cursorVisible = f == 'h';
      } else {
        Fail("private CSI");
      }
      return i;
    }
    int n = arg(0, 1);
    bool inRegion = cursorY >= top_ && cursorY <= bottom_;
    switch (f) {
      case 'H':
        Move(arg(1, 1) - 1, arg(0, 1) - 1);
        break;
      case 'G':
        Move(n - 1, cursorY);
        break;
      case 'd':
        Move(cursorX, n - 1);
        break;
      case 'A':  // stops at the top margin when it starts below it, as terminals do
        Move(cursorX, cursorY >= top_ ? std::max(top_, cursorY - n) : cursorY - n);
        break;
      case 'B':  // and at the bottom margin when it starts above it
        Move(cursorX, cursorY <= bottom_ ? std::min(bottom_, cursorY + n) : cursorY + n);
        break;
      case 'C':
        Move(cursorX + n, cursorY);
        break;
      case 'D':
        Move(cursorX - n, cursorY);
        break;
      case 'r':
        top_ = arg(0, 1) - 1;
        bottom_ = arg(1, rows_) - 1;
        Move(0, 0);
        break;
      case 'S':
        ScrollUp(top_, bottom_, n);
        break;
      case 'T':
        ScrollDown(top_, bottom_, n);
        break;
      case 'L':
        if (inRegion) ScrollDown(cursorY, bottom_, n);
        Move(0, cursorY);
        break;
      case 'M':
        if (inRegion) ScrollUp(cursorY, bottom_, n);
        Move(0, cursorY);
        break;
      case '@':
        for (int k = 0; k < n; ++k) {
          for (int x = columns_ - 1; x > cursorX; --x)
            cells_[cursorY * columns_ + x] = At(x - 1, cursorY);
          cells_[cursorY * columns_ + cursorX] = Blank();
        }
        wrap_ = false;
        break;
      case 'K':
        for (int x = wrap_ ? columns_ - 1 : cursorX; x < columns_; ++x)
          cells_[cursorY * columns_ + x] = Blank();
        break;
      case 'J':
        for (Look& l : cells_) l = Blank();
        break;
      case 'm':
        Sgr(p);
        break;
      default:
        Fail(std::string("CSI ") + f);
    }
    return i;
  }

  int rows_, columns_;
  bool bce_;
  std::vector<Look> cells_;
  Look pen_;
  int top_ = 0, bottom_ = 0;
  bool wrap_ = false, acs_ = false;
  int saved_[2] = {0, 0};
  Look savedPen_;
  bool savedAcs_ = false;
};

// What a PC attribute must look like on a 16-colour or a monochrome terminal, worked out apart
// from the renderer.
Look Expected(const Cell& c, bool blink, ColourMode mode = ColourMode::k16) {
  auto ansi = [](int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8); };
  Look l;
  l.ch = c.ch == 0 ? U' ' : cp437::ToUnicode(c.ch);
  if (mode == ColourMode::kMono) {
    int bg = (c.attr >> 4) & 7;
    bool brightBg = (c.attr & 0x80) && !blink;
    // Dark grey (the shadow) is half-bright; the other bright colours are bold.
    l.bold = (c.attr & 0x08) != 0 && (c.attr & 0x0F) != 0x08;
    l.dim = (c.attr & 0x0F) == 0x08;
    l.blink = (c.attr & 0x80) && blink;
    l.reverse = brightBg || bg == 2 || bg == 3 || bg == 6 || bg == 7;
    return l;
  }
  l.fg = ansi(c.attr & 0x0F);
  l.bg = ansi((c.attr >> 4) & 7);
  if (c.attr & 0x80) {
    if (blink)
      l.blink = true;
    else
      l.bg |= 8;
  }
  return l;
}

// Empty when the model shows the screen's cells (as far as the terminal reaches) and cursor.
std::string Difference(const TerminalModel& m, const Screen& s, int rows, int columns, bool blink,
                       ColourMode mode = ColourMode::k16) {
  if (!m.error.empty()) return "model: " + m.error;
  for (int y = 0; y < std::min(rows, s.Rows()); ++y) {
    for (int x = 0; x < std::min(columns, s.Columns()); ++x) {
      Look want = Expected(s.At(x, y), blink, mode);
      const Look& got = m.At(x, y);
      // A blank shows only its background.
      bool same = got.ch == want.ch && got.bg == want.bg && got.reverse == want.reverse &&
                  (want.ch == U' ' || (got.fg == want.fg && got.blink == want.blink &&
                                       got.bold == want.bold && got.dim == want.dim));
      if (!same) {
        return "cell " + std::to_string(x) + "," + std::to_string(y) + ": got U+" +
               std::to_string(got.ch) + " fg " + std::to_string(got.fg) + " bg " +
               std::to_string(got.bg) + ", want U+" + std::to_string(want.ch) + " fg " +
               std::to_string(want.fg) + " bg " + std::to_string(want.bg);
      }
    }
  }
  bool shown = s.cursorVisible && s.cursorX < columns && s.cursorY < rows;
  if (m.cursorVisible != shown) return "cursor visibility";
  if (shown && (m.cursorX != s.cursorX || m.cursorY != s.cursorY)) return "cursor position";
  return std::string();
}

struct Variant {
  const char* name;
  TermCaps caps;
  int rows, columns;  // the terminal's size; the screen is 25 x 80
};

std::vector<Variant> Variants() {
  TermCaps full = TermCaps::Ansi();
  TermCaps noBce = full;
  noBce.bce = false;
  TermCaps bare = full;  // cursor addressing only
  bare.hpa = bare.vpa = bare.cuf = bare.cub = bare.cuu = bare.cud = bare.csr = bare.il = bare.il1 =
      bare.dl = bare.dl1 = bare.ich = bare.ich1 = bare.indn = bare.rin = bare.el = "";
  bare.cuf1 = bare.cub1 = bare.cuu1 = bare.cr = bare.home = bare.ind = bare.ri = "";
  TermCaps noCsr = full;
  noCsr.csr = "";
  TermCaps noLines = full;
  noLines.il = noLines.il1 = noLines.dl = noLines.dl1 = "";
  TermCaps noSave = full;
  noSave.sc = noSave.rc = "";
  return {{"xterm", full, 25, 80},
          {"no saved cursor", noSave, 25, 80},
          {"no bce", noBce, 25, 80},
          {"cup only", bare, 25, 80},
          {"no scroll region", noCsr, 25, 80},
          {"no line insert", noLines, 25, 80},
          {"narrow and short", full, 20, 70},
          {"wide and tall", full, 30, 100}};
}

// A framed, coloured layout like the viewer's and the editor's.
void FramedLayout(Screen& s, std::mt19937& rng) {
  for (Cell& c : s.Cells()) c = Cell{0xB0, 0x70};
  for (int y = 1; y < 24; ++y) {
    s.Put(0, y, 0xBA, 0x1F);
    s.Put(79, y, 0xBA, 0x1F);
    for (int x = 1; x < 79; ++x) s.Put(x, y, ' ', 0x1F);
  }
  for (int x = 1; x < 79; ++x) s.Put(x, 0, 0xCD, 0x1F), s.Put(x, 24, 0xCD, 0x1F);
  std::uniform_int_distribution<int> letter('a', 'z');
  for (int y = 2; y < 23; ++y)
    for (int x = 2; x < 2 + (y * 7) % 60; ++x)
      s.Put(x, y, static_cast<uint8_t>(letter(rng)), (x % 11 == 0) ? 0x1E : 0x1F);
}

TEST(Renderer, ModelShowsTheCellsAfterAnySequenceOfPresents) {
  for (ColourMode mode : {ColourMode::k16, ColourMode::kMono})
    for (const Variant& v : Variants()) {
      SCOPED_TRACE(testing::Message() << v.name << (mode == ColourMode::kMono ? ", mono" : ""));
      std::mt19937 rng(1234);
      Renderer r(v.caps, mode, true, v.rows, v.columns);
      TerminalModel m(v.rows, v.columns, v.caps.bce);
      Screen s(25, 80);
      bool blink = true;
      FramedLayout(s, rng);
      auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
      for (int step = 0; step < 400; ++step) {
        switch (pick(0, 7)) {
          case 0:  // scattered cells, any byte and attribute
            for (int k = pick(1, 40); k > 0; --k)
              s.Put(pick(0, 79), pick(0, 24), static_cast<uint8_t>(pick(0, 255)),
                    static_cast<uint8_t>(pick(0, 255)));
            break;
          case 1:
          case 2: {  // a region scrolls, with its hint
            int top = pick(0, 20), bottom = pick(top + 1, 24),
                n = pick(1, 3) * (pick(0, 1) ? 1 : -1);
            Screen before = s;
            for (int y = top; y <= bottom; ++y) {
              int from = y + n;
              for (int x = 0; x < 80; ++x)
                s.At(x, y) = (from >= top && from <= bottom)
                                 ? before.At(x, from)
                                 : Cell{static_cast<uint8_t>('A' + y), 0x1F};
            }
            s.AddHint({ScreenHint::kScroll, static_cast<int16_t>(top), static_cast<int16_t>(bottom),
                       static_cast<int16_t>(n)});
            // Often the same scroll is expected next.
            if (pick(0, 1))
              s.AddHint({ScreenHint::kScrollNext, static_cast<int16_t>(top),
                         static_cast<int16_t>(bottom), static_cast<int16_t>(n > 0 ? 1 : -1)});
            break;
          }
          case 3: {  // a character typed into a line, with its hint
            int y = pick(1, 23), x = pick(1, 70);
            for (int i = 78; i > x; --i) s.At(i, y) = s.At(i - 1, y);
            s.Put(x, y, static_cast<uint8_t>(pick('a', 'z')), 0x1F);
            ScreenHint h{ScreenHint::kInsertChar};
            h.x = static_cast<int16_t>(x), h.y = static_cast<int16_t>(y);
            s.AddHint(h);
            break;
          }
          case 4: {  // a hint that does not describe the change
            ScreenHint h{ScreenHint::kScroll, static_cast<int16_t>(pick(0, 10)),
                         static_cast<int16_t>(pick(12, 24)), static_cast<int16_t>(pick(-2, 2))};
            s.AddHint(h);
            if (pick(0, 1))
              s.AddHint({ScreenHint::kInsertChar, 0, 0, 0, static_cast<int16_t>(pick(0, 79)),
                         static_cast<int16_t>(pick(0, 24))});
            if (pick(0, 1))
              s.AddHint({ScreenHint::kScrollNext, static_cast<int16_t>(pick(0, 10)),
                         static_cast<int16_t>(pick(11, 24)), static_cast<int16_t>(pick(-1, 1))});
            break;
          }
          case 5:  // a colour change over a block (a menu bar moving)
            for (int x = 10; x < 40; ++x)
              s.At(x, pick(2, 20)).attr = static_cast<uint8_t>(pick(0, 255));
            break;
          case 6:
            blink = !blink;
            r.SetBlink(blink);
            break;
          case 7:
            if (pick(0, 9) == 0) FramedLayout(s, rng);
            for (int x = pick(0, 40); x < 80; ++x) s.Put(x, pick(0, 24), ' ', 0x1F);  // to line end
            break;
        }
        s.cursorVisible = pick(0, 2) != 0;
        s.cursorX = pick(0, 79), s.cursorY = pick(0, 24);
        std::string out;
        r.Present(s, out);
        s.ClearHints();
        m.Feed(out);
        std::string d = Difference(m, s, v.rows, v.columns, blink, mode);
        ASSERT_EQ(d, "") << "after step " << step;
      }
    }
}

TEST(Renderer, WritesNothingWhenNothingChangedAndOnlyTheChangedColour) {
  Renderer r(TermCaps::Ansi(), ColourMode::k16, true, 25, 80);
  Screen s;
  for (int x = 0; x < 80; ++x) s.Put(x, 3, 'x', 0x1F);
  std::string out;
  r.Present(s, out);
  out.clear();
  r.Present(s, out);
  EXPECT_EQ(out, "");
  // Yellow on blue, then back to white on the same blue: only the foreground is written.
  s.At(10, 3) = Cell{'y', 0x1E};
  s.At(11, 3) = Cell{'z', 0x1F};
  r.Present(s, out);
  EXPECT_NE(out.find("y\x1b[97mz"), std::string::npos) << out;
}

// The byte cost of the two commonest changes in a framed, coloured layout: one viewer row
// scrolled in and one character typed in the editor. These hold the optimisations, not speed.
TEST(Renderer, ScrolledRowAndTypedCharacterAreCheap) {
  std::mt19937 rng(7);
  Renderer r(TermCaps::Ansi(), ColourMode::k16, true, 25, 80);
  TerminalModel m(25, 80);
  Screen s;
  FramedLayout(s, rng);
  s.cursorVisible = false;
  std::string out;
  r.Present(s, out);
  m.Feed(out);

  // Rows 2..22 scroll up by one; a new text line comes in at the bottom.
  Screen before = s;
  for (int y = 2; y < 22; ++y)
    for (int x = 0; x < 80; ++x) s.At(x, y) = before.At(x, y + 1);
  const char* line = "  De sleutel van het ~Wendlex~ archief ligt bij de conci\x89rge.";
  for (int x = 1; x < 79; ++x) s.Put(x, 22, ' ', 0x1F);
  for (int i = 0; line[i]; ++i)
    s.Put(1 + i, 22, static_cast<uint8_t>(line[i]), (i >= 21 && i <= 29) ? 0x1E : 0x1F);
  s.AddHint({ScreenHint::kScroll, 2, 22, 1});
  out.clear();
  r.Present(s, out);
  s.ClearHints();
  m.Feed(out);
  EXPECT_LE(out.size(), 130u) << testing::PrintToString(out);
  EXPECT_EQ(Difference(m, s, 25, 80, true), "");

  // A character typed at the end of a line's text, where the cursor stands; it moves on.
  s.cursorVisible = true, s.cursorX = 47, s.cursorY = 15;
  out.clear();
  r.Present(s, out);
  m.Feed(out);
  s.Put(47, 15, 'Q', 0x1F);
  s.cursorX = 48;
  out.clear();
  r.Present(s, out);
  m.Feed(out);
  EXPECT_LE(out.size(), 30u) << testing::PrintToString(out);
  EXPECT_EQ(Difference(m, s, 25, 80, true), "");

  // One typed in the middle of a line pushes the rest of it right.
  for (int x = 78; x > 20; --x) s.At(x, 15) = s.At(x - 1, 15);
  s.Put(20, 15, 'R', 0x1E);
  ScreenHint h{ScreenHint::kInsertChar};
  h.x = 20, h.y = 15;
  s.AddHint(h);
  s.cursorX = 21;
  out.clear();
  r.Present(s, out);
  s.ClearHints();
  m.Feed(out);
  EXPECT_LE(out.size(), 40u) << testing::PrintToString(out);
  EXPECT_EQ(Difference(m, s, 25, 80, true), "");
}

// A scroll region set for a scroll stays for the next scroll of the same rows; line insertion
// and a scroll of other rows put it back or change it first; where writing the last column
// would scroll it (no delayed wrap) it is never left set.
TEST(Renderer, ScrollRegionIsKeptOnlyWhileItServes) {
  struct Case {
    const char* name;
    bool xenl;
  } cases[] = {{"delayed wrap", true}, {"immediate wrap", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(11);
    TermCaps caps = TermCaps::Ansi();
    caps.xenl = c.xenl;
    Renderer r(caps, ColourMode::k16, true, 25, 80);
    TerminalModel m(25, 80);
    if (!c.xenl) m.wrap = TerminalModel::Wrap::kImmediate;
    Screen s;
    FramedLayout(s, rng);
    std::string out;
    r.Present(s, out);
    m.Feed(out);
    int line = 0;
    auto scroll = [&](int top, int bottom, int n) {
      Screen before = s;
      for (int y = top; y <= bottom; ++y) {
        int from = y + n;
        for (int x = 1; x < 79; ++x)
          s.At(x, y) = (from >= top && from <= bottom) ? before.At(x, from) : Cell{' ', 0x1F};
      }
      int fresh = n > 0 ? bottom : top;
      for (int x = 2; x < 60; ++x)
        s.Put(x, fresh, static_cast<uint8_t>('a' + (x + line) % 26), 0x1F);
      ++line;
      s.AddHint({ScreenHint::kScroll, static_cast<int16_t>(top), static_cast<int16_t>(bottom),
                 static_cast<int16_t>(n)});
      out.clear();
      r.Present(s, out);
      s.ClearHints();
      m.Feed(out);
      // Without a delayed wrap the bottom-right cell is never written, and no region stays set.
      EXPECT_EQ(Difference(m, s, c.xenl ? 25 : 24, 80, true), "") << testing::PrintToString(out);
      if (!c.xenl) {
        EXPECT_TRUE(m.RegionIsWhole()) << testing::PrintToString(out);
      }
      return out;
    };
    std::string first = scroll(3, 22, 1);
    std::string second = scroll(3, 22, 1);
    std::string back = scroll(3, 22, -1);
    if (c.xenl) {
      EXPECT_NE(first.find("\x1b[4;23r"), std::string::npos) << testing::PrintToString(first);
      EXPECT_EQ(second.find("\x1b[4;23r"), std::string::npos) << testing::PrintToString(second);
      EXPECT_EQ(back.find("\x1b[4;23r"), std::string::npos) << testing::PrintToString(back);
      EXPECT_LT(second.size(), first.size());
    }
    // Another region, then the whole screen: each is set before its scroll.
    std::string other = scroll(5, 20, 1);
    if (c.xenl) {
      EXPECT_NE(other.find("\x1b[6;21r"), std::string::npos) << testing::PrintToString(other);
    }
    scroll(0, 24, 1);
    if (c.xenl) {
      EXPECT_TRUE(m.RegionIsWhole());
    }
    // After someone else wrote to the terminal its region is unknown: the screen is drawn again,
    // and the region is set before it is used.
    r.Forget();
    m.Feed("\x1b[2;10r");
    scroll(3, 22, 1);
    EXPECT_TRUE(m.RegionIsWhole());
    scroll(2, 23, -2);
  }
}

// Eight-colour and monochrome terminals: how an attribute is shown.
TEST(Renderer, ColoursOnSmallerTerminals) {
  struct Case {
    ColourMode mode;
    bool blink;
    uint8_t attr;
    int fg, bg;
    bool bold, blinking, reverse;
  } cases[] = {
      {ColourMode::k8, true, 0x1F, 7, 4, true, false, false},    // bright white as bold
      {ColourMode::k8, true, 0x4E, 3, 1, true, false, false},    // yellow on red
      {ColourMode::k8, false, 0xE0, 0, 3, false, false, false},  // bright brown as its twin
      {ColourMode::k8, true, 0xE0, 0, 3, false, true, false},
      {ColourMode::kMono, true, 0x70, -1, -1, false, false, true},
      {ColourMode::kMono, true, 0x1F, -1, -1, true, false, false},
      {ColourMode::kMono, true, 0x3B, -1, -1, true, false, true},
      {ColourMode::kMono, true, 0x07, -1, -1, false, false, false},
      {ColourMode::kMono, false, 0x8F, -1, -1, true, false, true},  // bright black background
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attr " << std::hex << int(c.attr) << " blink " << c.blink);
    Renderer r(TermCaps::Ansi(), c.mode, true, 25, 80);
    r.SetBlink(c.blink);
    TerminalModel m(25, 80);
    Screen s;
    s.Put(5, 5, 'X', c.attr);
    std::string out;
    r.Present(s, out);
    m.Feed(out);
    const Look& got = m.At(5, 5);
    EXPECT_EQ(got.ch, U'X');
    EXPECT_EQ(got.fg, c.fg);
    EXPECT_EQ(got.bg, c.bg);
    EXPECT_EQ(got.bold, c.bold);
    EXPECT_EQ(got.blink, c.blinking);
    EXPECT_EQ(got.reverse, c.reverse);
  }
}

TEST(Renderer, WithoutUtf8BoxLinesUseTheLineDrawingSet) {
  Renderer r(TermCaps::Ansi(), ColourMode::k16, false, 25, 80);
  TerminalModel m(25, 80);
  Screen s;
  const char* text = "\xC9\xCD\xBB Financi\x89n \x10";
  for (int i = 0; text[i]; ++i) s.Put(i, 0, static_cast<uint8_t>(text[i]), 0x1F);
  std::string out;
  r.Present(s, out);
  m.Feed(out);
  for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << out;
  EXPECT_EQ(m.At(0, 0).ch, 0x10000u | 'l');
  EXPECT_EQ(m.At(1, 0).ch, 0x10000u | 'q');
  EXPECT_EQ(m.At(2, 0).ch, 0x10000u | 'k');
  EXPECT_EQ(m.At(11, 0).ch, U'e');  // the letter without its diaeresis
  EXPECT_EQ(m.At(14, 0).ch, U'>');
  EXPECT_EQ(m.At(13, 0).ch, U' ');
}

// A Latin-1 terminal shows the letters it has as themselves; ISO-8859-15 has the euro sign where
// -1 has the half.
TEST(Renderer, ALatinTerminalShowsItsOwnLetters) {
  struct Case {
    int part;
    const char* cp437;
    std::string shown;
  } cases[] = {
      {1, "Financi\x89n \x82\xAB", "Financi\xEBn \xE9\xBD"},
      {15, "Financi\x89n \x82\xAB", "Financi\xEBn \xE9"},  // no half: a stand-in
      {0, "Financi\x89n \x82", "Financien e"},
  };
  for (const Case& c : cases) {
    Renderer r(TermCaps::Ansi(), ColourMode::k16, false, 25, 80);
    r.SetLatin(c.part);
    Screen s;
    for (int i = 0; c.cp437[i]; ++i) s.Put(i, 0, static_cast<uint8_t>(c.cp437[i]), 0x1F);
    std::string out;
    r.Present(s, out);
    EXPECT_NE(out.find(c.shown), std::string::npos) << c.part;
  }
}

}  // namespace

namespace {
// The viewer's layout: a double frame, a header with the line number, text rows with keywords.
struct ViewerLayout {
  static constexpr uint8_t kFrame = 0x1E, kText = 0x17, kMark = 0x1E, kStatus = 0x70,
                           kNumber = 0x0F;
  std::vector<std::string> lines;
  void Draw(Screen& s, int top) const {
    for (Cell& c : s.Cells()) c = Cell{' ', kText};
    for (int x = 1; x < 79; ++x) s.Put(x, 0, 0xCD, kFrame), s.Put(x, 2, 0xC4, kFrame);
    for (int x = 1; x < 79; ++x) s.Put(x, 23, 0xCD, kFrame);
    s.Put(0, 0, 0xC9, kFrame), s.Put(79, 0, 0xBB, kFrame);
    s.Put(0, 23, 0xC8, kFrame), s.Put(79, 23, 0xBC, kFrame);
    s.Put(0, 2, 0xC7, kFrame), s.Put(79, 2, 0xB6, kFrame);
    for (int y = 1; y < 23; ++y)
      if (y != 2) s.Put(0, y, 0xBA, kFrame), s.Put(79, y, 0xBA, kFrame);
    for (int x = 2; x < 78; ++x) s.Put(x, 1, ' ', kStatus);
    char number[8];
    std::snprintf(number, sizeof number, top == 0 ? "BOF " : "%3d", top + 1);
    for (int i = 0; number[i]; ++i) s.Put(4 + i, 1, static_cast<uint8_t>(number[i]), kNumber);
    for (int x = 0; x < 80; ++x) s.Put(x, 24, ' ', kStatus);
    for (int r = 0; r < 20; ++r) {
      const std::string& line = lines[static_cast<size_t>(top + r) % lines.size()];
      bool mark = false;
      for (size_t i = 0; i < line.size() && i < 76; ++i) {
        uint8_t ch = static_cast<uint8_t>(line[i]);
        if (ch == '~') mark = !mark, ch = ' ';
        s.Put(2 + static_cast<int>(i), 3 + r, ch, mark ? kMark : kText);
      }
    }
  }
};
}  // namespace

// Empty when two terminals show the same: the same characters, backgrounds and (for anything but
// a blank) the same colours and attributes.
std::string LookDifference(const TerminalModel& a, const TerminalModel& b, int rows, int columns) {
  if (!a.error.empty()) return "model: " + a.error;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      const Look &p = a.At(x, y), &q = b.At(x, y);
      bool same = p.ch == q.ch && p.bg == q.bg && p.reverse == q.reverse &&
                  (p.ch == U' ' ||
                   (p.fg == q.fg && p.bold == q.bold && p.dim == q.dim && p.blink == q.blink));
      if (!same)
        return "cell " + std::to_string(x) + "," + std::to_string(y) + ": U+" +
               std::to_string(p.ch) + " fg " + std::to_string(p.fg) + " bg " +
               std::to_string(p.bg) + ", drawn whole U+" + std::to_string(q.ch) + " fg " +
               std::to_string(q.fg) + " bg " + std::to_string(q.bg);
    }
  return std::string();
}

// Down in the viewer, on every kind of terminal: the rows scroll, one line comes in and the
// number in the header changes. The terminal then shows the screen, and where it can save the
// cursor and keep the region a Down costs little more than the line's own characters.
TEST(Renderer, ViewerDownOnEveryTerminal) {
  ViewerLayout layout;
  layout.lines = {"verlof door in offerte onderwijs besluit over onderhoud met uit notul",
                  "huur nog r  ~Afdeling sleutel~  in huur baten voor kosten budget ook aan",
                  "contract caf\x82 aan re\x81nie over nog les planning het en als vergaderin",
                  "door de vergadering baten planning docent planning afspraak dir",
                  "",
                  "\xDA\xC4\xC4 een lijn van tekens die het hele venster vult tot aan de rand "
                  "\xC4\xC4\xC4\xC4\xC4\xBF",
                  "maar les offerte naar over maar directie planning verslag door salar"};
  TermCaps xterm = TermCaps::Ansi();
  TermCaps tmux = xterm;  // no background colour erase
  tmux.bce = false;
  TermCaps noRegion = xterm;
  noRegion.csr = "";
  TermCaps noSave = xterm;
  noSave.sc = noSave.rc = "";
  TermCaps immediateWrap = xterm;
  immediateWrap.xenl = false;
  TermCaps noWrap = xterm;
  noWrap.am = false;
  struct Kind {
    const char* name;
    TermCaps caps;
  } kinds[] = {{"xterm", xterm},
               {"tmux", tmux},
               {"no scroll region", noRegion},
               {"no saved cursor", noSave},
               {"immediate wrap", immediateWrap},
               {"no wrap", noWrap}};
  for (const Kind& kind : kinds)
    for (ColourMode mode : {ColourMode::k16, ColourMode::k8, ColourMode::kMono})
      for (bool utf8 : {true, false}) {
        SCOPED_TRACE(testing::Message() << kind.name << " mode " << static_cast<int>(mode)
                                        << (utf8 ? " utf8" : " ascii"));
        Renderer r(kind.caps, mode, utf8, 25, 80);
        TerminalModel m(25, 80, kind.caps.bce);
        m.wrap = !kind.caps.am    ? TerminalModel::Wrap::kNone
                 : kind.caps.xenl ? TerminalModel::Wrap::kDelayed
                                  : TerminalModel::Wrap::kImmediate;
        Screen s(25, 80);
        s.cursorVisible = false;
        ColourMode shownAs = mode == ColourMode::kMono ? ColourMode::kMono : ColourMode::k16;
        const int rows = kind.caps.xenl ? 25 : 24;  // see ScrollRegionIsKeptOnlyWhileItServes
        std::vector<size_t> downs;
        for (int top = 0; top <= 12; ++top) {
          layout.Draw(s, top);
          if (top > 0) s.AddHint({ScreenHint::kScroll, 3, 22, 1});
          s.AddHint({ScreenHint::kScrollNext, 3, 22, 1});
          std::string out;
          r.Present(s, out);
          s.ClearHints();
          m.Feed(out);
          // The same screen drawn whole by a renderer of its own, without hints.
          Renderer whole(kind.caps, mode, utf8, 25, 80);
          TerminalModel w(25, 80, kind.caps.bce);
          std::string all;
          whole.Present(s, all);
          w.Feed(all);
          ASSERT_EQ(LookDifference(m, w, rows, 80), "")
              << "after Down " << top << ": " << testing::PrintToString(out);
          if (utf8 && mode != ColourMode::k8) {
            ASSERT_EQ(Difference(m, s, rows, 80, true, shownAs), "");
          }
          if (top > 0) downs.push_back(out.size());
        }
        if (kind.caps.csr.empty() || kind.caps.sc.empty() || !kind.caps.bce || !utf8 ||
            (kind.caps.am && !kind.caps.xenl) || mode == ColourMode::k8)
          continue;
        // The line's characters in UTF-8 and what the Down adds to them: the scroll, both frame
        // glyphs, the colours and the header's number.
        for (size_t i = 0; i < downs.size(); ++i) {
          const std::string& line = layout.lines[(i + 20) % layout.lines.size()];
          std::string text;
          size_t marks = 0;
          for (char c : line) {
            cp437::AppendUtf8(static_cast<uint8_t>(c), text);
            marks += c == '~';
          }
          size_t bytes = text.size();
          bool mono = mode == ColourMode::kMono;
          size_t allowance = (mono ? 26 : 33) + marks / 2 * (mono ? 7 : 10);
          if (i == 0) allowance += 14;  // "BOF" becomes the number
          EXPECT_LE(downs[i], bytes + allowance) << "Down " << i + 1;
        }
      }
}
