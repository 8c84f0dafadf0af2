// The read-only text viewer: the whole note in memory, a framed window, scrolling by index.
#include "access/viewer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "access/printing.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "ui/kit.h"
#include "ui/names.h"
#include "ui/program_messages.h"

namespace {

constexpr int kReadSize = 160;  // ReadLine buffer: display lines of at most 159 characters
constexpr int kTabWidth = 2;
constexpr int kExpandMax = 160;
constexpr int kTextColumns = 76;  // columns 2..77 of the window
constexpr int kTextLeft = 2;
constexpr int kFirstTextRow = 3;
constexpr int kIndicatorX = 4;
constexpr int kIndicatorWidth = 5;  // the widest number: 16383
// The line table had to fit one 64 KB allocation of 4-byte references.
constexpr long kMaxLines = 16383;
// Room for the header name so that it never runs into the position indicator.
constexpr int kHeaderNameMax = 58;
constexpr int kMaxRowWidth = 84;

const char* const kViewerStatusLine[] = {
    "Escape",  " Stop  ", "\x18",    ",",   "\x19",     " Beweeg scherm  ", "End ",
    "Einde  ", "Home ",   "Begin  ", "F7 ", "Printen ", VINDBAK_CREDIT_KEY, VINDBAK_CREDIT_TEXT,
    ""};

void DrawIndicator(Kit& kit, int top, int bottom) {
  const KitSettings& s = kit.settings;
  // A shorter text must not leave digits of a longer one behind.
  PutPadded(kit, kIndicatorX, 1, s.statusColour, "", kIndicatorWidth);
  if (top == 0)
    PutText(kit, kIndicatorX, 1, s.statusKeyColour, "BOF ");
  else if (top == bottom)
    PutText(kit, kIndicatorX, 1, s.statusKeyColour, "EOF ");
  else
    PutFormatted(kit, kIndicatorX, 1, s.statusKeyColour, "%3d", top + 1);
}

}  // namespace

int16_t ViewTextFile(Kit& kit, int printerType, const char* name, int16_t startLine) {
  const KitSettings& s = kit.settings;
  HideCursor(kit);

  dos::File file;
  if (!file.Open(name, "rt")) {
    char upper[kPathBufferSize];
    std::snprintf(upper, sizeof upper, "%s", name);
    ShowError(kit, "Bestand %s is niet te openen!", BaseName(upper));
    return 0;
  }
  int start = startLine < 0 ? 0 : startLine;

  // First pass: how many display lines, so that the table is allocated once at its size.
  char line[kReadSize];
  long counted = 0;
  while (counted <= kMaxLines && ReadLine(line, kReadSize, file)) ++counted;

  HeapArray<HeapString> lines;
  // An empty text needs no table: it is shown as an empty window.
  if (counted > kMaxLines || (counted > 0 && !lines.Allocate(static_cast<size_t>(counted)))) {
    file.Close();
    ShowError(kit, "Te weinig geheugen voor List");
    return 0;
  }
  file.Seek(0);

  // Second pass: tabs expanded, cut to the window's width, one heap copy per line.
  char expanded[kExpandMax + kTabWidth + 1];
  int count = 0;
  bool toldTooLong = false;  // one box says it for the whole text, not one per line
  while (count < counted && ReadLine(line, kReadSize, file)) {
    ExpandTabs(line, expanded, kExpandMax, kTabWidth);
    if (std::strlen(expanded) > static_cast<size_t>(kTextColumns)) {
      if (!toldTooLong) ShowError(kit, "Regel %d is te lang en wordt ingekort!", count + 1);
      toldTooLong = true;
      expanded[kTextColumns] = 0;
    }
    if (!lines[count].Assign(expanded)) {
      lines.Reset();
      file.Close();
      ShowError(kit, "Te weinig geheugen voor List!");
      return 0;
    }
    ++count;
  }
  file.Close();

  int pageHeight = kit.screen.Rows() - 5;
  if (count < pageHeight) pageHeight = count;
  const int bottom = count - pageHeight;  // the highest top line

  // The header shows the name as the print file is named after it.
  char shown[kPathBufferSize];
  std::snprintf(shown, sizeof shown, "%s", name);
  CapitaliseName(shown);

  ClearScreen(kit);
  DrawHeaderFrame(kit, 0, 0, 80, pageHeight + 4, s.windowMarkColour);
  PutPadded(kit, kTextLeft, 1, s.statusColour, "", kTextColumns);
  PutFormatted(kit, -1, 1, s.statusKeyColour, " %.*s ", kHeaderNameMax, shown);
  StatusLine(kit, kViewerStatusLine);

  int top = start < bottom ? start : bottom;
  int drawnTop = -1;
  for (;;) {
    if (top != drawnTop) {
      // A small move lets the renderer scroll the rows instead of repainting them.
      if (drawnTop >= 0 && std::abs(top - drawnTop) < pageHeight)
        kit.screen.AddHint(ScreenHint{ScreenHint::kScroll, kFirstTextRow,
                                      static_cast<int16_t>(kFirstTextRow + pageHeight - 1),
                                      static_cast<int16_t>(top - drawnTop)});
      DrawIndicator(kit, top, bottom);
      for (int r = 0; r < pageHeight; ++r)
        DrawTextRow(kit, kTextLeft, kFirstTextRow + r, kTextColumns, s.windowTextColour,
                    s.windowMarkColour, lines[top + r].c_str());
      drawnTop = top;
    }
    KeyCode k = ReadKey(kit);
    if (k == key::kEscape) break;
    if (k == key::kF7) {
      PrintTextFile(kit, printerType, shown);
      break;
    }
    switch (k) {
      case key::kEnter:
      case key::kPgDn:
        top = top + pageHeight < bottom ? top + pageHeight : bottom;
        break;
      case key::kPgUp:
        top = top - pageHeight > 0 ? top - pageHeight : 0;
        break;
      case key::kDown:
        if (top < bottom) ++top;
        break;
      case key::kUp:
        if (top > 0) --top;
        break;
      case key::kHome:
        top = 0;
        break;
      case key::kEnd:
        top = bottom;
        break;
      default:
        break;
    }
  }
  lines.Reset();
  ShowCursor(kit);
  return 1;
}

void DrawTextRow(Kit& kit, int x, int y, int width, uint8_t textColour, uint8_t markColour,
                 const char* text) {
  const int columns = kit.screen.Columns();
  if (x < 0 || y < 0 || x >= columns || y >= kit.screen.Rows()) return;
  if (width > kMaxRowWidth) width = kMaxRowWidth;
  if (width > columns - x) width = columns - x;  // never past the end of the screen row
  if (width <= 0) return;

  Cell cells[kMaxRowWidth];
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text ? text : "");
  bool marked = false;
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
  CopyVideo(kit, cells, y * columns + x, width);
}
