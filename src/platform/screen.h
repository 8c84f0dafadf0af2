// The text screen memory: rows x columns cells of (CP437 byte, attribute), plus the cursor.
// The kit writes cells; a Terminal presents them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// What a screen tells the renderer about its last change, so that it can choose a cheaper way to
// bring the terminal up to date. The result is always the cells.
struct ScreenHint {
  // kScrollNext: nothing moved, but rows top..bottom are likely to scroll by count at the next
  // key; the terminal may be made ready for that while it waits.
  enum Kind : uint8_t { kScroll, kInsertChar, kScrollNext } kind;
  int16_t top = 0, bottom = 0;  // kScroll, kScrollNext: rows top..bottom (inclusive)
  int16_t count = 0;            // kScroll, kScrollNext: lines moved up (> 0) or down (< 0)
  int16_t x = 0, y = 0;         // kInsertChar: the cell where a character was inserted
};

class Screen {
 public:
  Screen(int rows = 25, int columns = 80) { Resize(rows, columns); }
  void Resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    cells_.assign(static_cast<size_t>(rows) * columns, Cell{});
    hints_.clear();
  }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < columns_ && y < rows_; }
  Cell& At(int x, int y) { return cells_[static_cast<size_t>(y) * columns_ + x]; }
  const Cell& At(int x, int y) const { return cells_[static_cast<size_t>(y) * columns_ + x]; }
  // Writes a cell when it lies on the screen; cells off the screen are dropped.
  void Put(int x, int y, uint8_t ch, uint8_t attr) {
    if (Contains(x, y)) At(x, y) = Cell{ch, attr};
  }
  std::vector<Cell>& Cells() { return cells_; }
  const std::vector<Cell>& Cells() const { return cells_; }

  // The hardware cursor: a position and whether it is shown.
  int cursorX = 0, cursorY = 0;
  bool cursorVisible = false;

  void AddHint(const ScreenHint& h) { hints_.push_back(h); }
  const std::vector<ScreenHint>& Hints() const { return hints_; }
  void ClearHints() { hints_.clear(); }

 private:
  int rows_ = 0, columns_ = 0;
  std::vector<Cell> cells_;
  std::vector<ScreenHint> hints_;
};

// The characters of row y as CP437 text, all columns; and the whole screen as its rows, each
// ended by '\n'. What tests and tools read a screen back as.
inline std::string RowText(const Screen& screen, int y) {
  std::string row;
  row.reserve(static_cast<size_t>(screen.Columns()));
  for (int x = 0; x < screen.Columns(); ++x) row.push_back(static_cast<char>(screen.At(x, y).ch));
  return row;
}

inline std::string ScreenText(const Screen& screen) {
  std::string text;
  for (int y = 0; y < screen.Rows(); ++y) {
    text += RowText(screen, y);
    text += '\n';
  }
  return text;
}
