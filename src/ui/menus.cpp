// The pop-up menu.
#include <cstring>

#include "platform/cp437.h"
#include "ui/kit.h"
#include "ui/kit_internal.h"

namespace {
using kit_detail::Length;

// Draws a pop-up menu and runs its key loop, for a plain string table or a table of MenuRow with
// item ids. Both are read through Rows, where the title is entry 0 and the rows count from 1.
// RunMenu finds a start row, draws the menu through a ScreenLayer and reads keys until one ends
// it; the layer's draw fills the box that the loop reads, so both follow a new screen size. The
// item-id calls turn the item into a row before the run and the row back into an item after it.
bool Selectable(const char* row) {
  return row[0] == ' ' || row[0] == '%';
}

// The width a text takes on the screen: the '~' marks the hot key and is not shown.
int ShownLength(const char* text) {
  int n = 0;
  for (const char* p = text; *p; ++p)
    if (*p != '~') ++n;
  return n;
}

uint8_t HotKey(const char* row) {
  // The search starts behind the mark character. " ~Open" gives 'O' as written, without case
  // folding; a '~' that ends the text gives 0, no hot key.
  const char* tilde = std::strchr(row + 1, '~');
  return tilde && tilde[1] ? static_cast<uint8_t>(tilde[1]) : 0;
}

// Writes text (without its '~') from x; the character behind '~' in hotColour when it is given.
void PutMenuText(Kit& kit, int x, int y, const char* text, uint8_t colour, uint8_t hotColour,
                 bool showHot) {
  bool hotNext = false;
  for (const char* p = text; *p; ++p) {
    if (*p == '~') {
      hotNext = true;
      continue;
    }
    // x moves on only for a cell written, so '~' takes no room. The cast keeps CP437 codes above
    // 0x7F from turning negative where char is signed.
    kit.screen.Put(x++, y, static_cast<uint8_t>(*p), hotNext && showHot ? hotColour : colour);
    hotNext = false;
  }
}

// A menu's rows, from a MenuItemTable or a table of MenuRow.
class Rows {
 public:
  explicit Rows(StringTable table) : table_(table) {}
  explicit Rows(const MenuRow* rows) : rows_(rows) {}
  const char* operator[](int row) const { return rows_ ? rows_[row].text : table_[row]; }
  // Entries before the closing "", the title included.
  int Count() const {
    if (!rows_) return kit_detail::TableCount(table_);
    int n = 0;
    while (rows_[n].text && rows_[n].text[0]) ++n;
    return n;
  }

 private:
  // One of the two is set by the constructor used. The table is not copied, so it must outlive the
  // Rows.
  StringTable table_ = nullptr;
  const MenuRow* rows_ = nullptr;
};

// The first selectable row from row on, wrapping; 0 when there is none.
int NextSelectable(const Rows& menu, int rows, int row, int direction) {
  // At most one try per row, so a menu of dividers ends with 0. With 5 rows, a start at 6 wraps to
  // 1 and a start at 0 to 5; a lone selectable row finds itself again.
  for (int tries = 0; tries < rows; ++tries) {
    if (row < 1) row = rows;
    if (row > rows) row = 1;
    if (Selectable(menu[row])) return row;
    row += direction;
  }
  return 0;
}

void DrawRow(Kit& kit, int x, int y, int w, const Rows& menu, int row, bool bar) {
  const KitSettings& s = kit.settings;
  const char* text = menu[row];
  const char* shown = text + 1;
  int line = y + row - 1;
  if (text[0] == '-') {
    int len = ShownLength(shown);
    // Keeps the centred start from falling left of x. With w 20 and len 7 the text starts at x +
    // 6.
    if (len > w) len = w;
    for (int i = 0; i < w; ++i) kit.screen.Put(x + i, line, 0xC4, s.menuFrameColour);
    // The divider's ends lie on the frame's side columns, so the frame has to be drawn before the
    // rows.
    kit.screen.Put(x - 1, line, 0xC3, s.menuFrameColour);
    kit.screen.Put(x + w, line, 0xB4, s.menuFrameColour);
    PutMenuText(kit, x + (w - len) / 2, line, shown, s.menuFrameColour, 0, false);
    return;
  }
  uint8_t colour = bar ? s.menuSelectColour : s.menuColour;
  uint8_t hot = bar ? s.menuSelectKeyColour : s.menuKeyColour;
  // Blanks the full width first, so the bar reaches across the row however short its text is.
  PutPadded(kit, x, line, colour, "", w);
  PutMenuText(kit, x, line, shown, colour, hot, Selectable(text));
}

// Where a menu stands and how wide it is, for the screen as it is.
struct MenuBox {
  int x = 0, y = 0, w = 0, rows = 0;
  const char* title = "";
};

MenuBox LayOut(const Kit& kit, int x, int y, const Rows& menu) {
  MenuBox box;
  int count = menu.Count();
  box.rows = count > 0 ? count - 1 : 0;
  box.title = count > 0 && menu[0][0] ? menu[0] + 1 : "";
  // The width is that of the longest text, title or row, without the mark character. It must be
  // final before centring: 20 wide on 80 columns gives x 30.
  box.w = Length(box.title);
  for (int row = 1; row <= box.rows; ++row)
    if (ShownLength(menu[row] + 1) > box.w) box.w = ShownLength(menu[row] + 1);
  box.x = kit_detail::CentreX(kit, x, box.w);
  box.y = kit_detail::CentreY(kit, y, box.rows);
  return box;
}

void DrawMenu(Kit& kit, const MenuBox& box, const Rows& menu, int choice, bool shadow) {
  const KitSettings& s = kit.settings;
  HideCursor(kit);
  DrawFrame(kit, box.x, box.y, box.w, box.rows, s.menuFrameColour, s.menuColour, shadow);
  // The title is written over the frame's top line, so it comes after DrawFrame.
  PutText(kit, box.x + (box.w - Length(box.title)) / 2, box.y - 1, s.menuFrameColour, box.title);
  for (int row = 1; row <= box.rows; ++row)
    DrawRow(kit, box.x, box.y, box.w, menu, row, row == choice);
}

// The bar's row to start on: choice, or the next row that can be chosen.
int StartRow(const Rows& menu, int choice) {
  int count = menu.Count();
  int rows = count > 0 ? count - 1 : 0;
  if (choice < 1 || choice > rows || !Selectable(menu[choice])) {
    // A choice outside the rows searches from row 1, one on a divider from the row below it. When
    // nothing can be chosen, choice stays as it came.
    int next = NextSelectable(menu, rows, choice < 1 || choice > rows ? 1 : choice + 1, +1);
    if (next) choice = next;
  }
  return choice;
}

KeyCode RunMenu(Kit& kit, const MenuPlace& place, const Rows& menu, int& choice, bool shadow) {
  // Comes before the layer, whose constructor draws at once with the bar on choice.
  choice = StartRow(menu, choice);
  MenuBox box;
  bool again = false;  // drawn again for a new size, on what lies under it then: its shadow too
  ScreenLayer layer(kit, [&] {
    const ScreenPoint at = place(kit);
    box = LayOut(kit, at.x, at.y, menu);
    DrawMenu(kit, box, menu, choice, shadow || again);
    again = true;
  });
  // References, because ReadKey may redraw the menu at a new size and change box. The number of
  // rows does not depend on the size, so a copy of it will do.
  const int& x = box.x;
  const int& y = box.y;
  const int& w = box.w;
  const int rows = box.rows;

  for (;;) {
    KeyCode k = ReadKey(kit);
    int moved = choice;
    bool chosen = false;
    // False when no row could be chosen and choice came in outside the rows; the arrow keys then
    // do nothing, and the title is never redrawn as a row.
    bool valid = choice >= 1 && choice <= rows;
    switch (k) {
      case key::kEnter:
      case key::kEscape:
        return k;
      case key::kUp:
        if (valid) moved = NextSelectable(menu, rows, choice - 1, -1);
        break;
      case key::kDown:
      case key::kSpace:
        if (valid) moved = NextSelectable(menu, rows, choice + 1, +1);
        break;
      case key::kHome:
        moved = NextSelectable(menu, rows, 1, +1);
        break;
      case key::kEnd:
        moved = NextSelectable(menu, rows, rows, -1);
        break;
      case key::kClick: {
        // A selectable row clicked is chosen; a click anywhere else does nothing.
        const ClickPoint at = LastClick(kit);
        const int row = at.y - y + 1;
        if (at.x >= x && at.x < x + w && row >= 1 && row <= rows && Selectable(menu[row])) {
          moved = row;
          chosen = true;
        }
        break;
      }
      default:
        // Function keys go back to the caller, with choice on the bar's row.
        if (k >= key::kF1 && k <= key::kF10) return k;
        if (kit_detail::IsPrintableKey(k)) {
          uint8_t typed = cp437::FoldCase(key::Character(k));
          for (int row = 1; row <= rows; ++row) {
            uint8_t hot = HotKey(menu[row]);
            // The first selectable row with the typed letter wins, in either case; an inactive
            // row's letter is passed over.
            if (Selectable(menu[row]) && hot && cp437::FoldCase(hot) == typed) {
              moved = row;
              chosen = true;
              break;
            }
          }
        }
        break;
    }
    // 0 means that no selectable row was found. The old row is drawn plain while choice still
    // names it. A hot key or click on the bar's own row skips the redraw but still ends the menu
    // as Enter.
    if (moved && moved != choice) {
      if (valid) DrawRow(kit, x, y, w, menu, choice, false);
      choice = moved;
      DrawRow(kit, x, y, w, menu, choice, true);
    }
    if (chosen) return key::kEnter;
  }
}

// The row of item in menu; 0 when it has none.
int RowOf(const MenuRow* menu, int item) {
  // Dividers and the title may carry kNoItem too, so a search for it would match a row that is no
  // item.
  if (item == kNoItem) return 0;
  const int count = Rows(menu).Count();
  for (int row = 1; row < count; ++row)
    if (menu[row].item == item) return row;
  return 0;
}
MenuPlace FixedPlace(int x, int y) {
  return [x, y](const Kit&) { return ScreenPoint{x, y}; };
}
}  // namespace

KeyCode PopupMenu(Kit& kit, int x, int y, StringTable menu, int& choice, bool shadow) {
  return RunMenu(kit, FixedPlace(x, y), Rows(menu), choice, shadow);
}

KeyCode PopupMenu(Kit& kit, int x, int y, const MenuRow* menu, int& item, bool shadow) {
  return PopupMenu(kit, FixedPlace(x, y), menu, item, shadow);
}

KeyCode PopupMenu(Kit& kit, const MenuPlace& place, const MenuRow* menu, int& item, bool shadow) {
  int choice = RowOf(menu, item);
  KeyCode k = RunMenu(kit, place, Rows(menu), choice, shadow);
  // Row 0 is the title, so a menu without a usable row leaves item as it was.
  if (choice > 0) item = menu[choice].item;
  return k;
}

void DrawPopupMenu(Kit& kit, int x, int y, const MenuRow* menu, int item) {
  const Rows rows(menu);
  // Uses the same StartRow as RunMenu, so the bar lies where PopupMenu would first put it.
  DrawMenu(kit, LayOut(kit, x, y, rows), rows, StartRow(rows, RowOf(menu, item)), true);
}

int NextMenuItem(const MenuRow* menu, int item) {
  const Rows rows(menu);
  const int count = rows.Count();
  // An item not in the table has row 0, so the search starts at row 1. A menu with nothing to
  // choose gives the item back unchanged.
  const int row = count > 1 ? NextSelectable(rows, count - 1, RowOf(menu, item) + 1, +1) : 0;
  return row ? menu[row].item : item;
}
