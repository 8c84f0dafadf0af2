#include "access/viewer_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "access/viewer.h"
#include "index/index_file.h"
#include "platform/text_lines.h"
#include "search/search.h"
#include "ui/program_messages.h"

namespace viewer {

namespace {

constexpr int kIndicatorX = 4;
constexpr int kIndicatorWidth = 5;  // the widest number: 16383
// Room for the header name so that it never runs into the position indicator.
constexpr int kHeaderNameMax = 58;
constexpr int kMaxRowWidth = 84;
// The rows above the text (frame, header, separator) and below it (frame, status line).
constexpr int kRowsAroundText = 5;

const char* const kViewerStatusLine[] = {"Escape",
                                         " Stop  ",
                                         "\x18",
                                         ",",
                                         "\x19",
                                         " Beweeg scherm  ",
                                         "End ",
                                         "Einde  ",
                                         "Home ",
                                         "Begin  ",
                                         "F3 ",
                                         "Zoek  ",
                                         "F7 ",
                                         "Printen ",
                                         VINDBAK_CREDIT_KEY,
                                         VINDBAK_CREDIT_TEXT,
                                         ""};

// A match on a row, in the row's columns, and whether it is the current one.
struct RowSpan {
  int from, to;
  bool current;
};

// " 3/12 " at the right end of the header row while a search stands.
void DrawCount(Kit& kit, const ViewerFind& find, int& countWidth) {
  const KitSettings& s = kit.settings;
  constexpr int kRight = kTextLeft + kTextColumns;  // one past the header's last column
  if (countWidth > 0) PutPadded(kit, kRight - countWidth, 1, s.statusColour, "", countWidth);
  countWidth = 0;
  if (!find.Standing()) return;
  char count[32];
  int n = std::snprintf(count, sizeof count, " %d/%d ", find.current + 1,
                        static_cast<int>(find.found.size()));
  PutText(kit, kRight - n, 1, s.statusKeyColour, count);
  countWidth = n;
}

// The matches of line (whose text is shown) on the row that shows its columns [from, from + 76).
void RowSpans(const ViewerFind& find, int line, const char* lineText, int from,
              std::vector<RowSpan>& out) {
  out.clear();
  if (!find.Standing()) return;
  const int n = static_cast<int>(find.found.size());
  for (int i = FirstMatchFrom(find, line); i < n && find.found[static_cast<size_t>(i)].line == line;
       ++i) {
    const ViewerMatch& f = find.found[static_cast<size_t>(i)];
    const int a = search::ShownColumn(lineText, f.begin) - from;
    const int b = search::ShownColumn(lineText, f.end) - from;
    if (b > 0 && a < kTextColumns) out.push_back(RowSpan{a, b, i == find.current});
  }
}

// number: the 1-based number of the line in the first text row.
void DrawIndicator(Kit& kit, int top, int bottom, int number) {
  const KitSettings& s = kit.settings;
  // A shorter text must not leave digits of a longer one behind.
  PutPadded(kit, kIndicatorX, 1, s.statusColour, "", kIndicatorWidth);
  if (top == 0)
    PutText(kit, kIndicatorX, 1, s.statusKeyColour, "BOF ");
  else if (top == bottom)
    PutText(kit, kIndicatorX, 1, s.statusKeyColour, "EOF ");
  else
    PutFormatted(kit, kIndicatorX, 1, s.statusKeyColour, "%3d", number);
}

// One row of a line, its mark colour on where the row starts inside a keyword; the matches of a
// search in their colours over the text's.
void DrawRow(Kit& kit, int x, int y, int width, uint8_t textColour, uint8_t markColour,
             const char* text, bool marked, const std::vector<RowSpan>& spans = {}) {
  const int columns = kit.screen.Columns();
  if (x < 0 || y < 0 || x >= columns || y >= kit.screen.Rows()) return;
  if (width > kMaxRowWidth) width = kMaxRowWidth;
  if (width > columns - x) width = columns - x;  // never past the end of the screen row
  if (width <= 0) return;

  Cell cells[kMaxRowWidth];
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text ? text : "");
  for (int i = 0; i < width; ++i) {
    uint8_t ch = ' ';
    if (*t) {
      ch = *t++;
      if (ch == '~') {
        marked = !marked;
        ch = ' ';
      }
    }
    cells[i] = Cell{ch, marked ? markColour : textColour};
  }
  for (const RowSpan& sp : spans)
    for (int i = sp.from < 0 ? 0 : sp.from; i < sp.to && i < width; ++i)
      cells[i].attr = sp.current ? kit.settings.findCurrentColour : kit.settings.findColour;
  CopyVideo(kit, cells, y * columns + x, width);
}

// The rows of a text that wraps from row top: row by row through the lines, each line's tabs
// expanded once.
void DrawWrappedRows(Kit& kit, const ViewerText& text, const ViewerFind& find,
                     const ViewerPage& page, int top) {
  const KitSettings& s = kit.settings;
  if (page.height <= 0) return;
  const int topLine = text.LineOfRow(top);
  const char* next = text.Line(topLine);
  int index = topLine, sub = top - text.FirstRow(topLine);
  const char* shownLine = nullptr;
  const char* heldLine = nullptr;
  std::string expanded;
  std::vector<RowSpan> spans;
  for (int r = 0; r < page.height; ++r) {
    if (!shownLine) {
      shownLine = heldLine = next;
      next += std::strlen(next) + 1;
      if (std::strchr(shownLine, '\t')) {
        ExpandedWidth(shownLine, std::strlen(shownLine), expanded);
        shownLine = expanded.c_str();
      }
    }
    const size_t from = static_cast<size_t>(sub) * kTextColumns;
    const bool marked = std::count(shownLine, shownLine + from, '~') % 2 != 0;
    RowSpans(find, index, heldLine, static_cast<int>(from), spans);
    DrawRow(kit, kTextLeft, kFirstTextRow + r, kTextColumns, s.windowTextColour, s.windowMarkColour,
            shownLine + from, marked, spans);
    if (++sub == text.RowsOf(index)) {
      ++index;
      sub = 0;
      shownLine = nullptr;
    }
  }
}

// The rows of a DOS-form text from line top: each shows the first 76 columns of its line, tabs
// expanded.
void DrawLineRows(Kit& kit, const ViewerText& text, const ViewerFind& find, const ViewerPage& page,
                  int top) {
  const KitSettings& s = kit.settings;
  if (page.height <= 0) return;
  const char* next = text.Line(top);
  char expanded[kExpandMax + kTabWidth + 1];
  std::vector<RowSpan> spans;
  for (int r = 0; r < page.height; ++r) {
    const char* shownLine = next;
    next += std::strlen(next) + 1;
    RowSpans(find, top + r, shownLine, 0, spans);
    if (std::strchr(shownLine, '\t')) {
      ExpandTabs(shownLine, expanded, kExpandMax, kTabWidth);
      shownLine = expanded;
    }
    DrawRow(kit, kTextLeft, kFirstTextRow + r, kTextColumns, s.windowTextColour, s.windowMarkColour,
            shownLine, false, spans);
  }
}

}  // namespace

ViewerPage LayOutPage(int screenRows, int textRows) {
  ViewerPage page;
  page.height = std::min(screenRows - kRowsAroundText, textRows);
  page.bottom = textRows - page.height;
  return page;
}

int FirstMatchFrom(const ViewerFind& find, int line) {
  auto it = std::lower_bound(find.found.begin(), find.found.end(), line,
                             [](const ViewerMatch& f, int l) { return f.line < l; });
  return it == find.found.end() ? 0 : static_cast<int>(it - find.found.begin());
}

int TopForMatch(const ViewerText& text, const ViewerPage& page, const ViewerFind& find, int i,
                int top) {
  const ViewerMatch& f = find.found[static_cast<size_t>(i)];
  const int row = text.RowOf(f.line, f.begin);
  if (row >= top && row < top + page.height) return top;
  return row < page.bottom ? row : page.bottom;
}

void DrawViewerWindow(Kit& kit, const ViewerPage& page, const char* shownName) {
  const KitSettings& s = kit.settings;
  ClearScreen(kit);
  DrawHeaderFrame(kit, 0, 0, 80, page.height + 4, s.windowMarkColour);
  PutPadded(kit, kTextLeft, 1, s.statusColour, "", kTextColumns);
  // A name too long for the row keeps its end, as the lists show it: the part that tells a series
  // of notes apart.
  const std::string name = ColumnName(shownName, kHeaderNameMax);
  PutFormatted(kit, -1, 1, s.statusKeyColour, " %s ", name.c_str());
  StatusLine(kit, kViewerStatusLine);
}

void DrawViewerPage(Kit& kit, const ViewerText& text, const ViewerFind& find,
                    const ViewerPage& page, int top, ViewerDrawn& drawn) {
  const int lastTextRow = kFirstTextRow + page.height - 1;
  // A small move lets the renderer scroll the rows instead of repainting them.
  if (drawn.top >= 0 && std::abs(top - drawn.top) < page.height)
    kit.screen.AddHint(ScreenHint{ScreenHint::kScroll, kFirstTextRow,
                                  static_cast<int16_t>(lastTextRow),
                                  static_cast<int16_t>(top - drawn.top)});
  DrawIndicator(kit, top, page.bottom, text.LineOfRow(top) + 1);
  DrawCount(kit, find, drawn.countWidth);
  if (text.Wraps())
    DrawWrappedRows(kit, text, find, page, top);
  else
    DrawLineRows(kit, text, find, page, top);
  drawn.top = top;
  // The next key is most likely Down: the renderer may make the terminal ready for it.
  if (page.bottom > 0)
    kit.screen.AddHint(
        ScreenHint{ScreenHint::kScrollNext, kFirstTextRow, static_cast<int16_t>(lastTextRow), 1});
}

int MoveTop(KeyCode k, int top, const ViewerPage& page) {
  switch (k) {
    case key::kEnter:
    case key::kPgDn:
      return top + page.height < page.bottom ? top + page.height : page.bottom;
    case key::kPgUp:
      return top - page.height > 0 ? top - page.height : 0;
    case key::kDown:
      return top < page.bottom ? top + 1 : top;
    case key::kUp:
      return top > 0 ? top - 1 : top;
    case key::kHome:
      return 0;
    case key::kEnd:
      return page.bottom;
    default:
      return top;
  }
}

}  // namespace viewer

void DrawTextRow(Kit& kit, int x, int y, int width, uint8_t textColour, uint8_t markColour,
                 const char* text) {
  viewer::DrawRow(kit, x, y, width, textColour, markColour, text, false);
}
