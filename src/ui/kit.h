// The user-interface kit: screen, keyboard, windows and dialogs for every screen of the program.
// x is a column and y a row, from 0; -1 centres. Texts are CP437. Colours are PC attributes.
//
// String tables end with an empty string "":
//   MenuItemTable: title (its first character is not shown), then one row each. A row's first
//     character is its mark: ' ' or '%' a selectable item, '*' an inactive row, '-' a divider of
//     0xC4 with the row's text centred in it. The letter behind '~' is the hot key.
//   FormTemplate: title, then lines; ">a" (output) or "<a" (input) marks where field a stands.
//   MessageTable: title (a single blank: none), then the lines; the box is 4 wider than the
//     longest text.
//   StatusLineTable: pairs of key text and hint text, from column 1 of the bottom row; the last
//     pair (the credit) stands at the right end of the row. The credit is the pair whose key is ""
//     (its hint may be "" for no credit) and the table's closing "" follows it.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/palette.h"
#include "platform/screen.h"
#include "terminal/terminal.h"

using StringTable = const char* const*;

struct KitSettings {
  bool shadows = true;
  uint8_t backgroundAttr = 0x70;
  uint8_t backgroundChar = 0xB0;  // light shade
  uint8_t statusColour = 0x3B;
  uint8_t statusKeyColour = 0x3E;
  uint8_t messageFrameColour = 0x70;
  uint8_t messageColour = 0x70;
  uint8_t messageTitleColour = 0x7E;
  uint8_t menuSelectColour = 0x0F;
  uint8_t menuSelectKeyColour = 0x0E;
  uint8_t menuColour = 0x70;
  uint8_t menuKeyColour = 0x74;
  uint8_t menuFrameColour = 0x70;
  uint8_t pickSelectColour = 0x0F;
  uint8_t pickMarkColour = 0x3C;
  uint8_t pickColour = 0x70;
  uint8_t pickFrameColour = 0x70;
  uint8_t fieldEntryColour = 0x1F;
  uint8_t fieldColour = 0x70;
  uint8_t windowFrameColour = 0x78;
  uint8_t windowTextColour = 0x70;
  uint8_t windowMarkColour = 0x7E;
  // The viewer's search matches, and the one it went to: apart from the text and keyword colours.
  uint8_t findColour = 0x2F;
  uint8_t findCurrentColour = 0x4F;
  uint8_t shadowColour = 0x08;
};

// A saved area of the screen (or the whole screen), with the cursor as it was.
struct SavedArea {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<Cell> cells;
  int cursorX = 0, cursorY = 0;
  bool cursorVisible = false;
};
using WindowHandle = std::unique_ptr<SavedArea>;  // null when the area could not be saved

struct Kit {
  Kit(Terminal& t, Clock& c) : terminal(t), clock(c) {}
  Terminal& terminal;
  Clock& clock;
  Screen screen;
  KitSettings settings;
  int adapter = 0;  // DetectAdapter's answer
  bool blink = true;
  bool mousePresent = true;
  Palette current;                           // the palette the adapter shows now
  SavedArea startScreen;                     // the screen as found at start-up (cursor state)
  int hiddenCursorX = 0, hiddenCursorY = 0;  // where HideCursor found the cursor
  bool cursorHidden = false;      // HideCursor hid a shown cursor that ShowCursor has not put back
  bool terminalRestored = false;  // RestoreStartScreen gave the terminal back; nothing presents
  // The text last asked for in a search form in this run (CP437): every search form offers it.
  std::string searchText;
  // The screens that are up, the bottom one first (see ScreenLayer).
  std::vector<class ScreenLayer*> layers;
  bool drawingLayers = false;  // FollowTerminalSize is drawing them: nothing presents meanwhile
};

// ---- screens that are up ----
// While it lives, one screen that is up (a menu, a list, the viewer, the editor, a box, a
// question): draw draws it whole as it stands now, working its place out from the screen's size,
// and saving again what it saves under itself. When the terminal gets another size, the kit's key
// reading draws every screen that is up again, the bottom one first, so that each one lies on
// what lies under it at the new size; a key loop's geometry that draw sets is then in effect for
// the next key.
class ScreenLayer {
 public:
  // Draws the screen now and keeps draw while the layer lives.
  ScreenLayer(Kit& kit, std::function<void()> draw);
  ~ScreenLayer();
  ScreenLayer(const ScreenLayer&) = delete;
  ScreenLayer& operator=(const ScreenLayer&) = delete;
  void Draw() { draw_(); }

 private:
  Kit& kit_;
  std::function<void()> draw_;
};
// Gives the screen the terminal's rows and draws the screens that are up again in them.
void FollowTerminalSize(Kit& kit);

// ---- start-up, adapter, palette ----
// Takes the screen size from the terminal, chooses the colour scheme for its adapter, hides
// the cursor and fills the screen with the background.
void VideoStart(Kit& kit);
void SaveStartScreen(Kit& kit);
void RestoreStartScreen(Kit& kit);
// 0 older, 1 EGA (colours that cannot be changed), 2 VGA.
int DetectAdapter(Kit& kit);
void SetBlink(Kit& kit, bool on);
void ReadPalette(Kit& kit, Palette& p);
// Sets one of the 16 text colours (its DAC register) in p.
void SetPaletteColour(Palette& p, int colour, uint8_t r, uint8_t g, uint8_t b);
// Moves every value of the adapter's palette at most step nearer to target per retrace (1/70 s),
// ceil(64/step) passes, then loads target exactly. Presents at each step. A fade to the palette
// already shown, or one after RestoreStartScreen (nothing to see it on), loads target at once.
void FadePalette(Kit& kit, const Palette& target, int step);

// ---- screen ----
void ClearScreen(Kit& kit);  // fills with the background, hides the cursor
void SetBackground(Kit& kit, uint8_t attr, uint8_t ch);
void FillBackground(Kit& kit, int x, int y, int w, int h);
WindowHandle SaveScreen(Kit& kit);  // the whole screen
void RestoreScreen(Kit& kit, const SavedArea& saved);
WindowHandle OpenWindow(Kit& kit, int x, int y, int w, int h);  // saves the area
void CloseWindow(Kit& kit, WindowHandle handle);                // restores it
// A single-line frame, with a shadow unless shadow is false or the kit's shadows are off; inside
// filled with fill.
void DrawFrame(Kit& kit, int x, int y, int w, int h, uint8_t frame, uint8_t fill,
               bool shadow = true);
// A single-line box around the rectangle x,y,w,h (the line lies one cell outside it), inside
// blanked.
void DrawBox(Kit& kit, int x, int y, int w, int h, uint8_t colour);
// A double-line frame with a header row and a separator below it; x,y,w,h is its outer edge.
void DrawHeaderFrame(Kit& kit, int x, int y, int w, int h, uint8_t colour);
void PutText(Kit& kit, int x, int y, uint8_t colour, const char* text);
void PutPadded(Kit& kit, int x, int y, uint8_t colour, const char* text, int w);
void PutFormatted(Kit& kit, int x, int y, uint8_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// Copies count cells to the screen from cell offset (row * columns + column).
void CopyVideo(Kit& kit, const Cell* cells, int offset, int count);

// ---- cursor and keyboard ----
void SetCursor(Kit& kit, int x, int y);
void HideCursor(Kit& kit);
void ShowCursor(Kit& kit);
void Present(Kit& kit);     // puts the screen on the display now
KeyCode ReadKey(Kit& kit);  // presents, then waits for a key
// Presents, then waits at most ticks clock ticks; key::kNone when none came.
KeyCode ReadKeyTimed(Kit& kit, int ticks);
// The screen cell of the click that the last key::kClick read came from.
ClickPoint LastClick(Kit& kit);
bool KeyWaiting(Kit& kit);

// ---- texts ----
void BigBanner(Kit& kit, int x, int y, uint8_t colour, const char* word);
std::string TimeText(Kit& kit);  // "%02d:%02d:%02d"
std::string DateText(Kit& kit);  // "%02d.%02d.%02d", day, month, year in two digits
std::string DateText(Clock& clock);

// ---- dialogs ----
// choice is the row (from 1) the bar starts on and, after Enter, the row chosen. shadow false: a
// menu drawn again over itself does not cast its shadow a second time.
KeyCode PopupMenu(Kit& kit, int x, int y, StringTable menu, int& choice, bool shadow = true);
// A menu row and the item it stands for. The screens keep and act on item ids, never on row
// numbers, so that a row added or moved changes no choice. A table of them holds a
// MenuItemTable's rows (title first, "" last); a row that is no item has kNoItem.
constexpr int kNoItem = 0;
struct MenuRow {
  const char* text;
  int item = kNoItem;
};
// PopupMenu on a table of MenuRow: item is the item the bar starts on and, after Enter, the item
// chosen. The bar starts as on its row (an item that cannot be chosen now moves it on to the
// next; one not in the table, to the first).
KeyCode PopupMenu(Kit& kit, int x, int y, const MenuRow* menu, int& item, bool shadow = true);
// The item of the first row after item's row (wrapping round) that can be chosen: where the bar
// goes on to after an item that does its work and comes back.
int NextMenuItem(const MenuRow* menu, int item);
// A menu's place worked out from the screen's size each time it is drawn (x, y as for PopupMenu).
struct ScreenPoint {
  int x = -1, y = -1;
};
using MenuPlace = std::function<ScreenPoint(const Kit&)>;
KeyCode PopupMenu(Kit& kit, const MenuPlace& place, const MenuRow* menu, int& item,
                  bool shadow = true);
// Draws the menu as PopupMenu shows it with the bar on item, without reading a key: a screen
// that stays up under the screens its menu opened draws it so.
void DrawPopupMenu(Kit& kit, int x, int y, const MenuRow* menu, int item);
// The rows the screens are made for; a taller screen gives lists rows more.
constexpr int kUsualRows = 25;
// rows: the list rows shown at once on a screen of kUsualRows rows or fewer.
WindowHandle PickList(Kit& kit, int x, int y, int width, int rows, const char* title, int count,
                      const char* const* items, int& top, int& selected, KeyCode& key);
struct FormField {
  char* buffer;      // the text; an input field's is edited in place and trimmed
  int width;         // the cells the field takes in the form
  int capacity = 0;  // the buffer's size in bytes; 0 means width + 1. A text may be longer than
                     // the width (it scrolls); typing never makes it longer than capacity - 1.
};
KeyCode FormDialog(Kit& kit, int x, int y, StringTable form,
                   std::initializer_list<FormField> fields);
KeyCode MessageBox(Kit& kit, StringTable message, StringTable statusLine, int ticks);
void ShowNotice(Kit& kit, StringTable message);
KeyCode ShowNoticeWaitKey(Kit& kit, StringTable message);
void StatusLine(Kit& kit, StringTable pairs);
