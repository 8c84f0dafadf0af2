// The read-only text viewer: the whole note in memory, a framed window, scrolling by index.
#include "access/viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "access/printing.h"
#include "access/search_form.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/names.h"
#include "platform/note_text.h"
#include "platform/text_lines.h"
#include "search/search.h"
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
constexpr KeyCode kShiftF4 = key::kShiftF1 + 0x300;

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

// A match of the standing search: bytes [begin, end) of line.
struct Found {
  int line;
  uint32_t begin, end;
};

// The search that stands in the viewer: every match of the text, in the order of the text, and
// the one the viewer went to last.
struct ViewerFind {
  std::vector<Found> found;
  int current = -1;
  int countWidth = 0;  // of the count last drawn in the header
  bool Standing() const { return !found.empty(); }
};

// A match on a row, in the row's columns, and whether it is the current one.
struct RowSpan {
  int from, to;
  bool current;
};

// One row of a line, its mark colour on where the row starts inside a keyword; the matches of a
// search in their colours over the text's.
void DrawRow(Kit& kit, int x, int y, int width, uint8_t textColour, uint8_t markColour,
             const char* text, bool marked, const std::vector<RowSpan>& spans = {});

// " 3/12 " at the right end of the header row while a search stands.
void DrawCount(Kit& kit, ViewerFind& find) {
  const KitSettings& s = kit.settings;
  constexpr int kRight = kTextLeft + kTextColumns;  // one past the header's last column
  if (find.countWidth > 0)
    PutPadded(kit, kRight - find.countWidth, 1, s.statusColour, "", find.countWidth);
  find.countWidth = 0;
  if (!find.Standing()) return;
  char count[32];
  int n = std::snprintf(count, sizeof count, " %d/%d ", find.current + 1,
                        static_cast<int>(find.found.size()));
  PutText(kit, kRight - n, 1, s.statusKeyColour, count);
  find.countWidth = n;
}

// The first match on line or after it, wrapping past the end to the beginning.
int FirstFrom(const ViewerFind& find, int line) {
  auto it = std::lower_bound(find.found.begin(), find.found.end(), line,
                             [](const Found& f, int l) { return f.line < l; });
  return it == find.found.end() ? 0 : static_cast<int>(it - find.found.begin());
}

// The matches of line (whose text is shown) on the row that shows its columns [from, from + 76).
void RowSpans(const ViewerFind& find, int line, const char* lineText, int from,
              std::vector<RowSpan>& out) {
  out.clear();
  if (!find.Standing()) return;
  const int n = static_cast<int>(find.found.size());
  for (int i = FirstFrom(find, line); i < n && find.found[static_cast<size_t>(i)].line == line;
       ++i) {
    const Found& f = find.found[static_cast<size_t>(i)];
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

// The width of a line with its tabs expanded; expanded gets the line so where it has a tab.
size_t ExpandedWidth(const char* line, size_t length, std::string& expanded) {
  if (!std::memchr(line, '\t', length)) return length;
  const int most = static_cast<int>(length) * kTabWidth;
  expanded.resize(static_cast<size_t>(most + kTabWidth + 1));
  ExpandTabs(line, expanded.data(), most, kTabWidth);
  return std::strlen(expanded.data());
}

}  // namespace

int16_t ViewTextFile(Kit& kit, int printerType, const dos::DiskPath& note, int16_t startLine,
                     bool searchStanding) {
  const KitSettings& s = kit.settings;
  HideCursor(kit);
  const std::string shownName = dos::Shown(note);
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

  // Second pass: every line stored and measured as it will be drawn. Of a UTF-8 note, the code
  // points of the lines' ambiguous bytes are kept too, in order, for the search to read.
  const notetext::Encoding encoding = file.encoding();
  std::u32string codes;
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
    if (encoding == notetext::Encoding::kUtf8)
      codes.append(file.CodesBefore(notetext::CountAmbiguous(std::string_view(line, length))));
    std::memcpy(text.bytes + used, line, length + 1);
    if (count % kAnchorStep == 0) anchors[count / kAnchorStep] = static_cast<uint32_t>(used);
    used += length + 1;
    ++count;
  }
  file.Close();

  // The window scrolls by rows; in DOS form a row is a line.
  const int rows = wrap && count > 0 ? static_cast<int>(rowStart[count]) : count;
  // The page follows the screen's rows (20 text rows on 25).
  int pageHeight = 0, bottom = 0;  // bottom: the highest top row
  auto fitPage = [&] {
    pageHeight = kit.screen.Rows() - 5;
    if (rows < pageHeight) pageHeight = rows;
    bottom = rows - pageHeight;
  };
  fitPage();
  auto lineOfRow = [&](int row) {
    if (!wrap || count == 0) return row;  // no line, no table of rows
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
  // note of the folder would then show alike. A folder before the name stays as it is spelled,
  // as the lists show it ("Financiën/Begroot.vbk").
  char shown[kPathBufferSize];
  std::snprintf(shown, sizeof shown, "%s", name);
  if (!dos::HasCaseTwin(note)) CapitaliseName(FileNamePart(shown));

  auto drawWindow = [&] {
    ClearScreen(kit);
    DrawHeaderFrame(kit, 0, 0, 80, pageHeight + 4, s.windowMarkColour);
    PutPadded(kit, kTextLeft, 1, s.statusColour, "", kTextColumns);
    PutFormatted(kit, -1, 1, s.statusKeyColour, " %.*s ", kHeaderNameMax, shown);
    StatusLine(kit, kViewerStatusLine);
  };
  drawWindow();

  const int startLine0 = start;
  if (wrap && start > 0) start = start < count ? static_cast<int>(rowStart[start]) : rows;
  int top = start < bottom ? start : bottom;

  // Every match of a search text, found once when it is asked for.
  ViewerFind find;
  auto findAll = [&](const std::string& typed, std::vector<Found>& out) {
    out.clear();
    search::Matcher matcher(search::Query::Parse(typed));
    const char* at = text.bytes;
    size_t codesAt = 0;
    for (int i = 0; i < count; ++i) {
      std::string_view l(at);
      at += l.size() + 1;
      std::u32string_view lineCodes;
      if (encoding == notetext::Encoding::kUtf8) {
        lineCodes = std::u32string_view(codes).substr(std::min(codesAt, codes.size()));
        codesAt += notetext::CountAmbiguous(l);
      }
      for (const search::Span& sp : matcher.Find(l, encoding, lineCodes).spans)
        out.push_back(Found{i, sp.begin, sp.end});
    }
  };
  // Brings match i into view: the top row moves only when the match's row is not shown.
  auto goTo = [&](int i) {
    find.current = i;
    const Found& f = find.found[static_cast<size_t>(i)];
    int row = f.line;
    if (wrap)
      row = static_cast<int>(rowStart[f.line]) +
            search::ShownColumn(lineText(f.line), f.begin) / kTextColumns;
    if (row < top || row >= top + pageHeight) top = row < bottom ? row : bottom;
  };
  if (searchStanding && !kit.searchText.empty()) {
    findAll(kit.searchText, find.found);
    if (find.Standing()) goTo(FirstFrom(find, startLine0));
  }
  int drawnTop = -1;
  bool repaint = true;  // the matches' colours changed
  std::vector<RowSpan> rowSpans;
  auto drawPage = [&] {
    {
      // A small move lets the renderer scroll the rows instead of repainting them.
      if (drawnTop >= 0 && std::abs(top - drawnTop) < pageHeight)
        kit.screen.AddHint(ScreenHint{ScreenHint::kScroll, kFirstTextRow,
                                      static_cast<int16_t>(kFirstTextRow + pageHeight - 1),
                                      static_cast<int16_t>(top - drawnTop)});
      const int topLine = lineOfRow(top);
      DrawIndicator(kit, top, bottom, topLine + 1);
      DrawCount(kit, find);
      const char* next = nullptr;
      if (pageHeight > 0) next = lineText(topLine);
      if (wrap) {
        // Row by row through the lines, each line's tabs expanded once.
        int index = topLine, sub = top - static_cast<int>(pageHeight > 0 ? rowStart[topLine] : 0);
        const char* shownLine = nullptr;
        const char* heldLine = nullptr;
        for (int r = 0; r < pageHeight; ++r) {
          if (!shownLine) {
            shownLine = heldLine = next;
            next += std::strlen(next) + 1;
            if (std::strchr(shownLine, '\t')) {
              ExpandedWidth(shownLine, std::strlen(shownLine), expandedLong);
              shownLine = expandedLong.c_str();
            }
          }
          const size_t from = static_cast<size_t>(sub) * kTextColumns;
          const bool marked = std::count(shownLine, shownLine + from, '~') % 2 != 0;
          RowSpans(find, index, heldLine, static_cast<int>(from), rowSpans);
          DrawRow(kit, kTextLeft, kFirstTextRow + r, kTextColumns, s.windowTextColour,
                  s.windowMarkColour, shownLine + from, marked, rowSpans);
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
        RowSpans(find, top + r, shownLine, 0, rowSpans);
        if (std::strchr(shownLine, '\t')) {
          ExpandTabs(shownLine, expanded, kExpandMax, kTabWidth);
          shownLine = expanded;
        }
        DrawRow(kit, kTextLeft, kFirstTextRow + r, kTextColumns, s.windowTextColour,
                s.windowMarkColour, shownLine, false, rowSpans);
      }
      drawnTop = top;
      repaint = false;
      // The next key is most likely Down: the renderer may make the terminal ready for it.
      if (bottom > 0)
        kit.screen.AddHint(ScreenHint{ScreenHint::kScrollNext, kFirstTextRow,
                                      static_cast<int16_t>(kFirstTextRow + pageHeight - 1), 1});
    }
  };
  // Drawn again whole for another size of the screen: the top row stays, as far as the page
  // lets it.
  bool pageUp = false;
  ScreenLayer layer(kit, [&] {
    if (!pageUp) return;
    fitPage();
    if (top > bottom) top = bottom;
    drawWindow();
    drawnTop = -1;
    drawPage();
  });
  pageUp = true;
  for (;;) {
    if (top != drawnTop || repaint) drawPage();
    KeyCode k = ReadKey(kit);
    if (k == key::kEscape) break;
    if (k == key::kF7) {
      PrintTextFile(kit, printerType, note);
      break;
    }
    // The search: F3 or '/' asks for a text, F4 or 'n' goes to the next match, Shift-F4 or 'N' to
    // the one before; without a search standing they ask first.
    const uint8_t typedChar = static_cast<uint8_t>(k & 0xFF);
    const bool nextMatch = k == key::kF4 || typedChar == 'n';
    const bool previousMatch = k == kShiftF4 || typedChar == 'N';
    if (k == key::kF3 || typedChar == '/' || ((nextMatch || previousMatch) && !find.Standing())) {
      std::string typed;
      if (AskSearchText(kit, SearchWhere::kText, typed)) {
        std::vector<Found> found;
        findAll(typed, found);
        if (found.empty()) {
          ShowError(kit, "Niet gevonden: %.49s", typed.c_str());
        } else {
          find.found = std::move(found);
          // Forward from the line after the first one shown.
          goTo(FirstFrom(find, pageHeight > 0 ? lineOfRow(top) + 1 : 0));
        }
      }
      repaint = true;
      continue;
    }
    if (nextMatch || previousMatch) {
      const int n = static_cast<int>(find.found.size());
      goTo(nextMatch ? (find.current + 1) % n : (find.current + n - 1) % n);
      repaint = true;
      continue;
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
             const char* text, bool marked, const std::vector<RowSpan>& spans) {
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
}  // namespace
