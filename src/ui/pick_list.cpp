// The pick list: a framed, scrolling list with a bar, moved by the cursor keys or by typing.
#include <cstring>

#include "platform/cp437.h"
#include "ui/kit.h"
#include "ui/kit_internal.h"

namespace {
using cp437::FoldCase;
using kit_detail::Length;

// Where needle (already folded) stands in text, without regard to case; -1 when it does not.
int FindFolded(const char* text, const char* needle, int needleLen) {
  // Only text is folded here, so an unfolded needle would miss its match. With a text of 3
  // characters and a needle of 2, the starts tried are 0 and 1.
  int len = Length(text);
  for (int at = 0; at + needleLen <= len; ++at) {
    int i = 0;
    while (i < needleLen &&
           FoldCase(static_cast<uint8_t>(text[at + i])) == static_cast<uint8_t>(needle[i]))
      ++i;
    if (i == needleLen) return at;
  }
  return -1;
}

// These keys end PickList and go back to the caller, who decides what they do to the chosen item.
bool EndsList(KeyCode k) {
  return k == key::kEnter || k == key::kEscape || k == key::kInsert || k == key::kDelete ||
         key::IsFunctionKey(k);
}

// rows is the number of lines on the screen, count the length of items; DrawItems blanks the rows
// that lie behind the last item.
struct ListView {
  int x, y, w, rows, count;
  const char* const* items;
};

void DrawItems(Kit& kit, const ListView& v, int top, int selected, const char* search,
               int searchLen) {
  const KitSettings& s = kit.settings;
  for (int r = 0; r < v.rows; ++r) {
    int item = top + r;
    const char* text = item < v.count && v.items[item] ? v.items[item] : "";
    // An empty list still has selected at 0; the test against count keeps a bar from standing on
    // its blank row.
    bool bar = item == selected && item < v.count;
    PutPadded(kit, v.x, v.y + r, bar ? s.pickSelectColour : s.pickColour, text, v.w);
    if (bar && searchLen > 0) {
      // The match is marked only as far as the list is wide, since a long text may hold it beyond
      // the right edge.
      int at = FindFolded(text, search, searchLen);
      for (int i = 0; at >= 0 && i < searchLen && at + i < v.w; ++i)
        kit.screen.At(v.x + at + i, v.y + r).attr = s.pickMarkColour;
    }
  }
}
}  // namespace

WindowHandle PickList(Kit& kit, int x, int y, int width, int rows, const char* title, int count,
                      const char* const* items, int& top, int& selected, KeyCode& key) {
  const KitSettings& s = kit.settings;
  if (!title) title = "";
  if (count < 0) count = 0;
  // The layer below overwrites x and y at each drawing. Starting again from the caller's values
  // places the list anew after a resize, not from the last clamped position.
  const int givenX = x, givenY = y;
  int w = 0, shown = 0;
  ListView view{};
  char search[256];
  int searchLen = 0;
  int last = count > 0 ? count - 1 : 0;
  // Clamps the bar first, then moves top to it. With 10 items, 4 rows, top 0 and selected 6, top
  // becomes 3 and rows 3 to 6 show. An empty list has shown 1, so count - shown is -1; the last
  // test brings top back to 0.
  auto keepInView = [&] {
    if (selected > last) selected = last;
    if (selected < 0) selected = 0;
    if (top > selected) top = selected;
    if (top < selected - shown + 1) top = selected - shown + 1;
    if (top > count - shown) top = count - shown;
    if (top < 0) top = 0;
  };
  WindowHandle saved;
  // Runs at once and again at each change of size, so that saved holds what lies beneath at the
  // new size. The locals it captures are declared before layer and so outlive it.
  ScreenLayer layer(kit, [&] {
    const int cols = kit.screen.Columns(), screenRows = kit.screen.Rows();
    w = width > Length(title) ? width : Length(title);
    if (w > cols - 2) w = cols - 2;
    if (w < 1) w = 1;
    // A screen taller than the usual 25 rows shows as many rows more.
    const int wanted = rows + (screenRows > kUsualRows ? screenRows - kUsualRows : 0);
    shown = wanted < count ? wanted : count;
    if (shown > screenRows - 2) shown = screenRows - 2;
    if (shown < 1) shown = 1;
    x = kit_detail::CentreX(kit, givenX, w);
    y = kit_detail::CentreY(kit, givenY, shown);
    // The frame must stay on the screen; the shadow may fall off it.
    if (x + w + 1 > cols) x = cols - 1 - w;
    // The left and top limits are tested last, so they win when the list is too large for both
    // sides.
    if (x < 1) x = 1;
    if (y + shown + 1 > screenRows) y = screenRows - 1 - shown;
    if (y < 1) y = 1;

    // The area is saved before anything is drawn on it: the frame adds two columns and two rows,
    // the shadow two more columns and one more row.
    saved = OpenWindow(kit, x - 1, y - 1, w + 4, shown + 3);
    HideCursor(kit);
    DrawFrame(kit, x, y, w, shown, s.pickFrameColour, s.pickColour);
    int titleLen = Length(title) < w ? Length(title) : w;
    PutPadded(kit, x + (w - titleLen) / 2, y - 1, s.pickFrameColour, title, titleLen);
    view = ListView{x, y, w, shown, count, items};
    keepInView();
    DrawItems(kit, view, top, selected, search, searchLen);
  });

  for (;;) {
    keepInView();
    DrawItems(kit, view, top, selected, search, searchLen);

    KeyCode k = ReadKey(kit);
    if (k == key::kClick) {
      // A row of the list clicked is chosen as Enter chooses the bar's; elsewhere nothing.
      const ClickPoint at = LastClick(kit);
      // With top 5, a click two rows below y means item 7.
      const int item = top + at.y - y;
      if (at.x < x || at.x >= x + w || at.y < y || at.y >= y + shown || item >= count) continue;
      selected = item;
      // Puts the bar on the clicked row, without search marks, as this drawing is the last before
      // the return.
      DrawItems(kit, view, top, selected, search, 0);
      k = key::kEnter;
    }
    if (EndsList(k)) {
      key = k;
      // The list stays drawn and the caller gets what it covers, to hand to CloseWindow; top and
      // selected keep their last values.
      return saved;
    }
    switch (k) {
      case key::kUp:
        selected -= 1;
        break;
      case key::kDown:
        selected += 1;
        break;
      case key::kPgUp:
        // Moving top by the same amount keeps the bar on its row: with 10 rows, top 20 and
        // selected 23 become 10 and 13. keepInView corrects both at the ends of the list.
        selected -= shown;
        top -= shown;
        break;
      case key::kPgDn:
        selected += shown;
        top += shown;
        break;
      case key::kHome:
        selected = 0;
        break;
      case key::kEnd:
        selected = last;
        break;
      case key::kBackspace:
        // The bar stays where it is; only the marked text gets shorter. The continue skips the
        // reset of the search below.
        if (searchLen > 0) --searchLen;
        continue;
      default:
        if (kit_detail::IsPrintableKey(k) && count > 0 &&
            searchLen < static_cast<int>(sizeof search)) {
          search[searchLen] = static_cast<char>(FoldCase(key::Character(k)));
          for (int i = 0; i < count; ++i) {
            // The search starts at the bar's own item, so typing on keeps it while it still
            // matches, and then wraps: with 5 items and selected 3 the order is 3, 4, 0, 1, 2.
            // When nothing matches, searchLen is not raised and the character is dropped.
            int item = (selected + i) % count;
            if (items[item] && FindFolded(items[item], search, searchLen + 1) >= 0) {
              selected = item;
              ++searchLen;
              break;
            }
          }
        }
        continue;
    }
    searchLen = 0;  // a movement key starts a new search
  }
}
