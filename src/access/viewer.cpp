// The read-only text viewer: the whole note in memory, a framed window, scrolling by index.
#include "access/viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "access/printing.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/names.h"
#include "platform/note_text.h"
#include "platform/text_lines.h"
#include "ui/kit.h"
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
// Where every kAnchorStep-th line starts is kept; a line between is found by passing the lines
// before it, each ended by a NUL. A table entry for every line would cost 64 KB for 16383 lines.
constexpr int kAnchorStep = 16;
// Room for the header name so that it never runs into the position indicator.
constexpr int kHeaderNameMax = 58;
constexpr int kMaxRowWidth = 84;

const char* const kViewerStatusLine[] = {
    "Escape",  " Stop  ", "\x18",    ",",   "\x19",     " Beweeg scherm  ", "End ",
    "Einde  ", "Home ",   "Begin  ", "F7 ", "Printen ", VINDBAK_CREDIT_KEY, VINDBAK_CREDIT_TEXT,
    ""};

// One block of characters from the program's allocator, released with the viewer.
struct TextBlock {
  char* bytes = nullptr;
  TextBlock() = default;
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;
  ~TextBlock() { heap::Release(bytes); }
  bool Allocate(size_t n) {
    bytes = heap::AllocateText(n);
    return bytes != nullptr;
  }
};

// One row of a line, its mark colour on where the row starts inside a keyword.
void DrawRow(Kit& kit, int x, int y, int width, uint8_t textColour, uint8_t markColour,
             const char* text, bool marked);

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

// The width of a line with its tabs expanded; expanded gets the line so where it has a tab.
size_t ExpandedWidth(const char* line, size_t length, std::string& expanded) {
  if (!std::memchr(line, '\t', length)) return length;
  const int most = static_cast<int>(length) * kTabWidth;
  expanded.resize(static_cast<size_t>(most + kTabWidth + 1));
  ExpandTabs(line, expanded.data(), most, kTabWidth);
  return std::strlen(expanded.data());
}

}  // namespace

int16_t ViewTextFile(Kit& kit, int printerType, const dos::DiskPath& note, int16_t startLine) {
  const KitSettings& s = kit.settings;
  HideCursor(kit);
  const std::string shownName = dos::Shown(note.Name());
  const char* name = shownName.c_str();

  notetext::NoteFile file;
  if (!file.Open(note)) {
    char upper[kPathBufferSize];
    std::snprintf(upper, sizeof upper, "%s", name);
    // A long name is cut, not the end of the message (the box holds 64 characters).
    ShowError(kit, "Bestand %.37s is niet te openen!", UpperCasePathToName(upper));
    return 0;
  }
  int start = startLine < 0 ? 0 : startLine;
  // A note in its own form shows its lines whole, on as many rows as each needs; one in DOS form
  // a row per line of at most 159 characters, cut at 76 columns.
  const bool wrap = !file.DosForm();
  const int readSize = wrap ? notetext::kLongLineMax + 1 : kReadSize;

  // First pass: how many display lines and how many characters, so that the line table and the
  // text are each allocated once at their size.
  char shortLine[kReadSize];
  std::vector<char> longLine;
  char* line = shortLine;
  if (wrap) {
    longLine.resize(static_cast<size_t>(readSize));
    line = longLine.data();
  }
  long counted = 0;
  size_t characters = 0;
  while (counted <= kMaxLines && ReadLine(line, readSize, file)) {
    ++counted;
    characters += std::strlen(line) + 1;
  }

  HeapArray<uint32_t> anchors;
  // An empty text needs no table: it is shown as an empty window.
  if (counted > kMaxLines || (counted > 0 && !anchors.Allocate(static_cast<size_t>(
                                                 (counted + kAnchorStep - 1) / kAnchorStep)))) {
    file.Close();
    ShowError(kit, "Te weinig geheugen voor List");
    return 0;
  }
  // The lines as read, one after the other, each ended by a NUL: the text is held once, and its
  // tabs are expanded where a line is drawn.
  TextBlock text;
  if (counted > 0 && !text.Allocate(characters)) {
    anchors.Reset();
    file.Close();
    ShowError(kit, "Te weinig geheugen voor List!");
    return 0;
  }
  // Where each line's rows begin, and at the end how many rows there are.
  HeapArray<uint32_t> rowStart;
  if (wrap && counted > 0 && !rowStart.Allocate(static_cast<size_t>(counted) + 1)) {
    file.Close();
    ShowError(kit, "Te weinig geheugen voor List");
    return 0;
  }
  file.Seek(0);

  // Second pass: every line stored and measured as it will be drawn.
  char expanded[kExpandMax + kTabWidth + 1];
  std::string expandedLong;
  int count = 0;
  bool toldTooLong = false;  // one box says it for the whole text, not one per line
  size_t used = 0;
  while (count < counted && ReadLine(line, readSize, file)) {
    size_t length = std::strlen(line);
    if (used + length + 1 > characters) break;  // the file grew since the first pass
    if (wrap) {
      const size_t width = ExpandedWidth(line, length, expandedLong);
      const size_t rows = std::max<size_t>(1, (width + kTextColumns - 1) / kTextColumns);
      rowStart[static_cast<size_t>(count) + 1] = rowStart[count] + static_cast<uint32_t>(rows);
    } else if (!toldTooLong) {
      size_t width = length;
      if (std::memchr(line, '\t', length)) {
        ExpandTabs(line, expanded, kExpandMax, kTabWidth);
        width = std::strlen(expanded);
      }
      if (width > static_cast<size_t>(kTextColumns)) {
        ShowError(kit, "Regel %d is te lang en wordt ingekort!", count + 1);
        toldTooLong = true;
      }
    }
    std::memcpy(text.bytes + used, line, length + 1);
    if (count % kAnchorStep == 0) anchors[count / kAnchorStep] = static_cast<uint32_t>(used);
    used += length + 1;
    ++count;
  }
  file.Close();

  // The window scrolls by rows; in DOS form a row is a line.
  const int rows = wrap && count > 0 ? static_cast<int>(rowStart[count]) : count;
  int pageHeight = kit.screen.Rows() - 5;
  if (rows < pageHeight) pageHeight = rows;
  const int bottom = rows - pageHeight;  // the highest top row
  auto lineOfRow = [&](int row) {
    if (!wrap) return row;
    const uint32_t* first = &rowStart[0];
    return static_cast<int>(std::upper_bound(first, first + count, static_cast<uint32_t>(row)) -
                            first) -
           1;
  };
  auto lineText = [&](int index) {
    const char* at = text.bytes + anchors[index / kAnchorStep];
    for (int i = index % kAnchorStep; i > 0; --i) at += std::strlen(at) + 1;
    return at;
  };

  // The header shows the name as the print file is named after it: capitalised, unless another
  // note of the folder would then show alike.
  char shown[kPathBufferSize];
  std::snprintf(shown, sizeof shown, "%s", name);
  if (!dos::HasCaseTwin(note)) CapitaliseName(shown);

  ClearScreen(kit);
  DrawHeaderFrame(kit, 0, 0, 80, pageHeight + 4, s.windowMarkColour);
  PutPadded(kit, kTextLeft, 1, s.statusColour, "", kTextColumns);
  PutFormatted(kit, -1, 1, s.statusKeyColour, " %.*s ", kHeaderNameMax, shown);
  StatusLine(kit, kViewerStatusLine);

  if (wrap && start > 0) start = start < count ? static_cast<int>(rowStart[start]) : rows;
  int top = start < bottom ? start : bottom;
  int drawnTop = -1;
  for (;;) {
    if (top != drawnTop) {
      // A small move lets the renderer scroll the rows instead of repainting them.
      if (drawnTop >= 0 && std::abs(top - drawnTop) < pageHeight)
        kit.screen.AddHint(ScreenHint{ScreenHint::kScroll, kFirstTextRow,
                                      static_cast<int16_t>(kFirstTextRow + pageHeight - 1),
                                      static_cast<int16_t>(top - drawnTop)});
      const int topLine = lineOfRow(top);
      DrawIndicator(kit, top, bottom, topLine + 1);
      const char* next = nullptr;
      if (pageHeight > 0) next = lineText(topLine);
      if (wrap) {
        // Row by row through the lines, each line's tabs expanded once.
        int index = topLine, sub = top - static_cast<int>(pageHeight > 0 ? rowStart[topLine] : 0);
        const char* shownLine = nullptr;
        for (int r = 0; r < pageHeight; ++r) {
          if (!shownLine) {
            shownLine = next;
            next += std::strlen(next) + 1;
            if (std::strchr(shownLine, '\t')) {
              ExpandedWidth(shownLine, std::strlen(shownLine), expandedLong);
              shownLine = expandedLong.c_str();
            }
          }
          const size_t from = static_cast<size_t>(sub) * kTextColumns;
          const bool marked = std::count(shownLine, shownLine + from, '~') % 2 != 0;
          DrawRow(kit, kTextLeft, kFirstTextRow + r, kTextColumns, s.windowTextColour,
                  s.windowMarkColour, shownLine + from, marked);
          if (++sub == static_cast<int>(rowStart[index + 1] - rowStart[index])) {
            ++index;
            sub = 0;
            shownLine = nullptr;
          }
        }
      }
      for (int r = 0; !wrap && r < pageHeight; ++r) {
        // The row shows the first 76 columns of the line, tabs expanded.
        const char* shownLine = next;
        next += std::strlen(next) + 1;
        if (std::strchr(shownLine, '\t')) {
          ExpandTabs(shownLine, expanded, kExpandMax, kTabWidth);
          shownLine = expanded;
        }
        DrawTextRow(kit, kTextLeft, kFirstTextRow + r, kTextColumns, s.windowTextColour,
                    s.windowMarkColour, shownLine);
      }
      drawnTop = top;
      // The next key is most likely Down: the renderer may make the terminal ready for it.
      if (bottom > 0)
        kit.screen.AddHint(ScreenHint{ScreenHint::kScrollNext, kFirstTextRow,
                                      static_cast<int16_t>(kFirstTextRow + pageHeight - 1), 1});
    }
    KeyCode k = ReadKey(kit);
    if (k == key::kEscape) break;
    if (k == key::kF7) {
      PrintTextFile(kit, printerType, note);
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
  ShowCursor(kit);
  return 1;
}

void DrawTextRow(Kit& kit, int x, int y, int width, uint8_t textColour, uint8_t markColour,
                 const char* text) {
  DrawRow(kit, x, y, width, textColour, markColour, text, false);
}

namespace {
void DrawRow(Kit& kit, int x, int y, int width, uint8_t textColour, uint8_t markColour,
             const char* text, bool marked) {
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
  CopyVideo(kit, cells, y * columns + x, width);
}
}  // namespace
