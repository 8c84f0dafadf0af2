// Output to a real terminal: keeps a model of what the terminal shows, compares the wanted cells
// with it and appends only the bytes that bring the terminal up to date (cheapest cursor moves,
// only the part of a colour that changed, scroll and insert hints used when they pay). It writes
// to a byte string, never to the terminal itself, so that tests can replay its output.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

// The terminal's strings (terminfo syntax; parameters expanded by ExpandParameters) and flags.
struct TermCaps {
  std::string cup, hpa, vpa, cuf, cuf1, cub, cub1, cuu, cuu1, cud, cr, home;
  std::string csr, ind, indn, ri, rin, il, il1, dl, dl1, ich, ich1, el, clear;
  std::string civis, cnorm, smacs, rmacs, acsc;
  std::string sc, rc;  // save and restore the cursor (its position and rendition)
  std::string dim;     // half-bright (SGR 2): empty where the terminal has none
  bool bce = false;    // erasing fills with the current background
  bool am = true;      // writing the last column wraps
  bool xenl = true;    // ... only at the next character (the bottom-right cell is safe)
  // An xterm-like terminal (tests; stand-ins where terminfo has nothing).
  static TermCaps Ansi();
};

enum class ColourMode : uint8_t {
  kMono,     // no colours: reverse for light backgrounds, bold for bright foregrounds, dim for
             // dark grey (the shadow)
  k8,        // bright foregrounds as bold, bright backgrounds as their dark twins
  k16,       // all 16 colours (SGR 90-97, 100-107), in the palette the program sets
  k16Fixed,  // all 16 colours in a palette that cannot be set: a foreground too close to its
             // background is shown in the nearest colour that reads
};

// A terminal string with its parameters a and b put in, as tiparm puts them; empty for a string
// tiparm could not expand with two numbers.
std::string ExpandParameters(const std::string& cap, int a, int b = 0);
// Whether tiparm can expand cap given count numbers: each of its % codes is one that works on
// numbers (a %s or %l wants a string, which tiparm would read from a number), and it uses no
// parameter beyond count.
bool ExpandableWithNumbers(std::string_view cap, int count);

// The terminal's graphic rendition: ANSI colours 0..15 (-1 the terminal's default).
struct Pen {
  int8_t fg = -1, bg = -1;
  bool bold = false, dim = false, blink = false, reverse = false;
  bool operator==(const Pen&) const = default;
};
// How a PC attribute is shown. blink: whether the high bit blinks (else a bright background).
Pen PenFor(uint8_t attr, ColourMode mode, bool blink);
// PC colour order (blue in bit 0) to ANSI order (red in bit 0), intensity bit kept.
constexpr int AnsiColour(int pc) {
  return (pc & 8) | ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}
// How well text in PC colour fg reads on PC colour bg in the standard VGA colours: the ratio of
// their relative luminances (1 the same, 21 black on white).
double Contrast(int fg, int bg);
// Below this a foreground is too close to its background to read.
constexpr double kReadableContrast = 2.5;

class Renderer {
 public:
  Renderer(const TermCaps& caps, ColourMode mode, bool utf8, int terminalRows, int terminalColumns);

  // The terminal's real size (after a resize): what it shows is forgotten; cells beyond it are
  // not drawn.
  void SetTerminalSize(int rowCount, int columnCount);
  // Blink on: the attribute's high bit blinks; off: it gives a bright background.
  void SetBlink(bool on);
  // A terminal without UTF-8 that shows ISO-8859-1 or -15 (part 1 or 15; 0 neither): the
  // characters those have are written as themselves, not as an ASCII stand-in.
  void SetLatin(int part) { latin_ = part; }
  // Someone else wrote to the terminal: its contents, pen and cursor are unknown.
  void Forget();

  // Appends to out what brings the terminal to the cells and cursor of screen, using its hints.
  void Present(const Screen& screen, std::string& out);

 private:
  struct Shown {
    Cell cell;
    bool known = false;
  };
  struct Glyph {
    char ascii = ' ';  // without UTF-8: the character (in the line-drawing set when acs)
    bool acs = false;
  };

  std::string Param(const std::string& cap, int a, int b = 0) const;
  Shown& At(int x, int y) { return shown_[static_cast<size_t>(y) * width_ + x]; }
  // Whether a shown cell looks like the wanted one (a blank shows only its background).
  bool Same(const Cell& shown, const Cell& want) const;
  bool Matches(int x, int y, const Cell& want) {
    const Shown& s = At(x, y);
    return s.known && Same(s.cell, want);
  }
  bool BlankFits(const Cell& c) const;
  int RowMismatches(const Screen& screen, int wantRow, int shownRow, int shift = 0);
  void ApplyHint(const Screen& screen, const ScreenHint& hint, std::string& out);
  void ApplyScroll(const Screen& screen, int top, int bottom, int count, std::string& out);
  void ApplyInsert(const Screen& screen, int x, int y, std::string& out);
  // The cheapest bytes for a scroll: the cursor is left in column 0 of row (-1 unknown), and the
  // terminal's scroll region is then regionTop..regionBottom.
  // The scroll is done with the cursor in column col; before reaches it (the region and the move),
  // after scrolls. restores: before ends in rc; saves: sc is to be written between the two.
  struct ScrollPlan {
    std::string before, after;
    bool restores = false, saves = false;
    int row = -1, col = 0, regionTop = 0, regionBottom = 0;
    size_t Size(size_t saveBytes) const {
      return before.size() + after.size() + (saves ? saveBytes : 0);
    }
  };
  ScrollPlan ScrollBytes(int top, int bottom, int count, int col) const;
  // The column a scroll of rows whose incoming row is row is best done at: the last one where
  // that row ends in a character and writing it leaves the cursor on the row, else 0.
  int ScrollColumn(const Screen& screen, int row) const;
  // The pen for the blank rows a scroll brings in (see ApplyScroll); fresh receives what they
  // then show.
  void FreshPen(const Screen& screen, int row, int col, bool scrolling, std::string& out,
                Shown* fresh);
  void PrepareScroll(const Screen& screen, const ScreenHint& hint, std::string& out);
  void SaveCursor(std::string& out);
  void RestoredCursor();
  bool CanSave() const { return !caps_.sc.empty() && !caps_.rc.empty(); }
  // Whether the scroll region is the whole terminal (relative vertical moves and line insertion
  // then reach every row), and the bytes that make it top..bottom.
  bool RegionFull() const;
  std::string RegionBytes(int top, int bottom) const;
  // A region may stay set between presents only where writing the last column cannot scroll it.
  bool KeepRegion() const { return caps_.xenl || !caps_.am; }

  void MoveTo(int x, int y, std::string& out);
  // The cheapest bytes from the cursor to x, y (empty when it stands there).
  std::string MoveBytes(int x, int y) const;
  // From fromX, fromY (a known position) to x, y without absolute addressing of both; false
  // where there is no such move.
  bool RelativeMove(int fromX, int fromY, int x, int y, std::string& bytes) const;
  std::string Horizontal(int fromX, int x, int y) const;
  // Whether writing the last column leaves the cursor on its row.
  bool LastColumnKeepsRow() const { return caps_.xenl || !caps_.am; }
  void SetPen(const Pen& pen, std::string& out);
  void SetAcs(bool on, std::string& out);
  void AppendGlyph(uint8_t ch, std::string& out) const;
  Glyph FallbackGlyph(uint8_t ch) const;
  void WriteCell(int x, int y, const Cell& c, std::string& out);
  bool CanErase() const;

  TermCaps caps_;
  ColourMode mode_;
  // The pen of every attribute in this mode and blink setting.
  Pen pens_[256];
  void MakePens();
  const Pen& PenOf(uint8_t attr) const { return pens_[attr]; }
  bool utf8_;
  int latin_ = 0;
  bool blink_ = true;
  int terminalRows_, terminalColumns_;
  int rows_ = 0, width_ = 0;  // the part of the screen the terminal can show
  int screenRows_ = 0, screenColumns_ = 0;
  std::vector<Shown> shown_;
  bool positionKnown_ = false;
  bool rowKnown_ = false;  // while the position is not known: the cursor is on row cursorY_
  int cursorX_ = 0, cursorY_ = 0;
  // What the terminal's saved cursor holds (valid while savedKnown_).
  bool savedKnown_ = false, savedPenKnown_ = false;
  int savedX_ = 0, savedY_ = 0;
  Pen savedPen_;
  bool penKnown_ = false;
  Pen pen_;
  bool acsKnown_ = false, acs_ = false;
  int cursorShown_ = -1;  // -1 unknown
  // The scroll region the terminal has: the whole terminal at first, unknown after a Forget.
  bool regionKnown_ = true;
  int regionTop_ = 0, regionBottom_ = -1;  // -1: the terminal's last row
};
