// The screen: start-up, windows, frames, text output, cursor and keyboard.
#include <cstdio>
#include <utility>

#include "platform/heap.h"
#include "ui/kit.h"
#include "ui/kit_internal.h"

namespace {

// Colour schemes. Colour adapters get the program's defaults; a monochrome adapter only knows
// normal, bright and reverse, so every slot is one of those.
void ChooseColours(KitSettings& s, int adapter) {
  // Adapters from 1 up get the colour scheme, while VideoStart reads the palette only from 2 up.
  if (adapter >= 1) {
    s.backgroundAttr = 0x70;
    s.statusColour = 0x3B;
    s.statusKeyColour = 0x3E;
    s.messageFrameColour = 0x70;
    s.messageColour = 0x70;
    s.messageTitleColour = 0x7E;
    s.menuSelectColour = 0x1F;
    s.menuSelectKeyColour = 0x1E;
    s.menuColour = 0x70;
    s.menuKeyColour = 0x74;
    s.menuFrameColour = 0x70;
    s.pickSelectColour = 0x1F;
    s.pickMarkColour = 0x1E;
    s.pickColour = 0x70;
    s.pickFrameColour = 0x70;
    s.fieldEntryColour = 0x1F;
    s.fieldColour = 0x30;
    s.windowFrameColour = 0x78;
    s.windowTextColour = 0x70;
    s.windowMarkColour = 0x7E;
    s.findColour = 0x2F;
    s.findCurrentColour = 0x4F;
    s.shadowColour = 0x08;
  } else {
    s.backgroundAttr = 0x07;
    s.statusColour = 0x70;
    s.statusKeyColour = 0x0F;
    s.messageFrameColour = 0x07;
    s.messageColour = 0x07;
    s.messageTitleColour = 0x0F;
    s.menuSelectColour = 0x70;
    s.menuSelectKeyColour = 0x7F;
    s.menuColour = 0x07;
    s.menuKeyColour = 0x0F;
    s.menuFrameColour = 0x07;
    s.pickSelectColour = 0x70;
    s.pickMarkColour = 0x0F;
    s.pickColour = 0x07;
    s.pickFrameColour = 0x07;
    s.fieldEntryColour = 0x70;
    s.fieldColour = 0x0F;
    s.windowFrameColour = 0x07;
    s.windowTextColour = 0x07;
    s.windowMarkColour = 0x0F;
    s.findColour = 0x70;
    s.findCurrentColour = 0x7F;
    s.shadowColour = 0x08;
  }
  // Both schemes share this fill character; ClearScreen and FillBackground use it until
  // SetBackground sets another.
  s.backgroundChar = 0xB0;
}

// Saves a rectangle already clipped to the screen. The program's allocator decides whether there
// is room, so that a failing allocation reaches the callers' "no memory" paths.
WindowHandle SaveArea(Kit& kit, int x, int y, int w, int h) {
  Screen& sc = kit.screen;
  // The part off the screen is cut away: x -2 with w 10 becomes x0 0 and x1 8, an area 8 wide.
  int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int x1 = x + w > sc.Columns() ? sc.Columns() : x + w;
  int y1 = y + h > sc.Rows() ? sc.Rows() : y + h;
  // A rectangle wholly off the screen would get a negative size; this makes it empty before the
  // sizes are multiplied as size_t.
  if (x1 < x0) x1 = x0;
  if (y1 < y0) y1 = y0;
  size_t n = static_cast<size_t>(x1 - x0) * (y1 - y0);
  if (n > 0) {
    // The block only asks whether there is room and is released at once; the cells themselves live
    // in the vector. A null handle tells the caller that nothing was saved.
    void* probe = heap::Allocate(n * sizeof(Cell));
    if (!probe) return nullptr;
    heap::Release(probe);
  }
  auto area = std::make_unique<SavedArea>();
  area->x = x0;
  area->y = y0;
  area->w = x1 - x0;
  area->h = y1 - y0;
  area->cells.reserve(n);
  for (int row = y0; row < y1; ++row)
    for (int col = x0; col < x1; ++col) area->cells.push_back(sc.At(col, row));
  // The cursor is saved even for an empty area, because RestoreScreen puts it back along with the
  // cells.
  area->cursorX = sc.cursorX;
  area->cursorY = sc.cursorY;
  area->cursorVisible = sc.cursorVisible;
  return area;
}

// The ends take one cell each of w: with w 5, mid fills x + 1 to x + 3. With w 1 only left is
// drawn.
void PutLine(Kit& kit, int x, int y, uint8_t left, uint8_t mid, uint8_t right, int w,
             uint8_t colour) {
  kit.screen.Put(x, y, left, colour);
  for (int i = 1; i < w - 1; ++i) kit.screen.Put(x + i, y, mid, colour);
  if (w > 1) kit.screen.Put(x + w - 1, y, right, colour);
}

void Fill(Kit& kit, int x, int y, int w, int h, uint8_t ch, uint8_t attr) {
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) kit.screen.Put(col, row, ch, attr);
}

}  // namespace

namespace kit_detail {
// Takes the outer size of a frame and changes only attributes, so the characters beneath stay.
// With fx 10 and fw 5 the columns 15 and 16 darken on the right, and 12 to 14 in the row below;
// the side loop reaches that row too and closes the corner. Cells off the screen are skipped.
void DrawShadow(Kit& kit, int fx, int fy, int fw, int fh) {
  if (!kit.settings.shadows) return;
  Screen& sc = kit.screen;
  auto darken = [&](int x, int y) {
    if (sc.Contains(x, y)) sc.At(x, y).attr = kit.settings.shadowColour;
  };
  for (int row = fy + 1; row <= fy + fh; ++row) {
    darken(fx + fw, row);
    darken(fx + fw + 1, row);
  }
  for (int col = fx + 2; col < fx + fw; ++col) darken(col, fy + fh);
}
}  // namespace kit_detail

// ---- start-up, adapter ----

void VideoStart(Kit& kit) {
  // The order matters: the size must be set and the adapter known before ChooseColours and
  // ClearScreen, which fills the screen with the background just chosen.
  int rows = kit.terminal.Rows();
  kit.screen.Resize(rows, 80);
  kit.adapter = kit.terminal.DetectAdapter();
  ChooseColours(kit.settings, kit.adapter);
  kit.blink = true;
  kit.terminalRestored = false;
  // Fades start from what the adapter shows now.
  if (kit.adapter >= 2)
    kit.terminal.ReadPalette(kit.current);
  else
    kit.current = vga::StandardPalette();
  ClearScreen(kit);
}

void SaveStartScreen(Kit& kit) {
  WindowHandle all = SaveArea(kit, 0, 0, kit.screen.Columns(), kit.screen.Rows());
  // When there was no room for the copy, startScreen keeps the cells it had; the cursor is noted
  // below in either case.
  if (all) kit.startScreen = std::move(*all);
  kit.startScreen.cursorX = kit.screen.cursorX;
  kit.startScreen.cursorY = kit.screen.cursorY;
  kit.startScreen.cursorVisible = kit.screen.cursorVisible;
}

void RestoreStartScreen(Kit& kit) {
  // This changes only kit.screen. After terminal.Restore the flag makes Present do nothing, so
  // later drawing no longer reaches the display.
  RestoreScreen(kit, kit.startScreen);
  kit.terminal.Restore();
  kit.terminalRestored = true;
}

int DetectAdapter(Kit& kit) {
  // Asks the terminal again and leaves kit.adapter and the chosen colours as they are.
  return kit.terminal.DetectAdapter();
}

void SetBlink(Kit& kit, bool on) {
  kit.terminal.SetBlink(on);
  kit.blink = on;
}

// ---- screen ----

void ClearScreen(Kit& kit) {
  Fill(kit, 0, 0, kit.screen.Columns(), kit.screen.Rows(), kit.settings.backgroundChar,
       kit.settings.backgroundAttr);
  // Going through HideCursor keeps the cursor's place, so that a later ShowCursor can put it back.
  HideCursor(kit);
}

void SetBackground(Kit& kit, uint8_t attr, uint8_t ch) {
  // The settings are kept for later fills, such as the one FollowTerminalSize makes. Unlike
  // ClearScreen, this leaves the cursor alone.
  kit.settings.backgroundAttr = attr;
  kit.settings.backgroundChar = ch;
  Fill(kit, 0, 0, kit.screen.Columns(), kit.screen.Rows(), ch, attr);
}

void FillBackground(Kit& kit, int x, int y, int w, int h) {
  Fill(kit, x, y, w, h, kit.settings.backgroundChar, kit.settings.backgroundAttr);
}

WindowHandle SaveScreen(Kit& kit) {
  return SaveArea(kit, 0, 0, kit.screen.Columns(), kit.screen.Rows());
}

void RestoreScreen(Kit& kit, const SavedArea& saved) {
  // i also counts cells that no longer fit the screen. Without that, the rest of the copy would
  // shift after the screen became smaller.
  size_t i = 0;
  for (int row = saved.y; row < saved.y + saved.h; ++row)
    for (int col = saved.x; col < saved.x + saved.w; ++col, ++i)
      if (i < saved.cells.size() && kit.screen.Contains(col, row))
        kit.screen.At(col, row) = saved.cells[i];
  kit.screen.cursorX = saved.cursorX;
  kit.screen.cursorY = saved.cursorY;
  kit.screen.cursorVisible = saved.cursorVisible;
  // The restored cursor replaces the place HideCursor kept; otherwise a later ShowCursor would
  // move it back to the older one.
  if (saved.cursorVisible) kit.cursorHidden = false;
}

WindowHandle OpenWindow(Kit& kit, int x, int y, int w, int h) {
  // Nothing is drawn here: the area is only saved, and a negative size counts as empty. w and h
  // must include frame and shadow if CloseWindow is to remove those too.
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  return SaveArea(kit, kit_detail::CentreX(kit, x, w), kit_detail::CentreY(kit, y, h), w, h);
}

void CloseWindow(Kit& kit, WindowHandle handle) {
  // A null handle, as SaveArea gives when memory is short, leaves the screen as it is.
  if (handle) RestoreScreen(kit, *handle);
}

void DrawFrame(Kit& kit, int x, int y, int w, int h, uint8_t frame, uint8_t fill, bool shadow) {
  x = kit_detail::CentreX(kit, x, w);
  y = kit_detail::CentreY(kit, y, h);
  // DrawBox also blanks the inside, in the frame's colour, so the fill must come after it. The
  // shadow gets the outer size, one cell more on each side.
  DrawBox(kit, x, y, w, h, frame);
  Fill(kit, x, y, w, h, ' ', fill);
  if (shadow) kit_detail::DrawShadow(kit, x - 1, y - 1, w + 2, h + 2);
}

void DrawBox(Kit& kit, int x, int y, int w, int h, uint8_t colour) {
  x = kit_detail::CentreX(kit, x, w);
  y = kit_detail::CentreY(kit, y, h);
  // x, y, w and h describe the inside, and the border lies around it: with x 10 and w 20 the sides
  // stand in columns 9 and 30.
  PutLine(kit, x - 1, y - 1, 0xDA, 0xC4, 0xBF, w + 2, colour);
  for (int row = y; row < y + h; ++row) {
    kit.screen.Put(x - 1, row, 0xB3, colour);
    kit.screen.Put(x + w, row, 0xB3, colour);
  }
  PutLine(kit, x - 1, y + h, 0xC0, 0xC4, 0xD9, w + 2, colour);
  Fill(kit, x, y, w, h, ' ', colour);
}

void DrawHeaderFrame(Kit& kit, int x, int y, int w, int h, uint8_t colour) {
  x = kit_detail::CentreX(kit, x, w);
  y = kit_detail::CentreY(kit, y, h);
  // Here w and h are the outer size, border included, unlike in DrawBox; below 2 there is no room
  // for two sides.
  if (w < 2 || h < 2) return;
  PutLine(kit, x, y, 0xC9, 0xCD, 0xBB, w, colour);
  for (int row = y + 1; row < y + h - 1; ++row) PutLine(kit, x, row, 0xBA, ' ', 0xBA, w, colour);
  // The dividing line leaves row y + 1 for the header. With h 3, row y + 2 is already the bottom
  // line, so the divider needs h 4 or more.
  if (h > 3) PutLine(kit, x, y + 2, 0xC7, 0xC4, 0xB6, w, colour);
  PutLine(kit, x, y + h - 1, 0xC8, 0xCD, 0xBC, w, colour);
}

void PutText(Kit& kit, int x, int y, uint8_t colour, const char* text) {
  if (!text) return;
  // The length is needed first, as centring depends on it.
  int len = kit_detail::Length(text);
  x = kit_detail::CentreX(kit, x, len);
  y = kit_detail::CentreY(kit, y, 1);
  for (int i = 0; i < len; ++i) kit.screen.Put(x + i, y, static_cast<uint8_t>(text[i]), colour);
}

void PutPadded(Kit& kit, int x, int y, uint8_t colour, const char* text, int w) {
  x = kit_detail::CentreX(kit, x, w);
  y = kit_detail::CentreY(kit, y, 1);
  const char* p = text ? text : "";
  for (int i = 0; i < w; ++i) {
    uint8_t ch = ' ';
    // p stops at the end byte, so the remaining cells become blanks: "abc" with w 5 gives two. A
    // longer text is cut at w.
    if (*p) ch = static_cast<uint8_t>(*p++);
    kit.screen.Put(x + i, y, ch, colour);
  }
}

void PutFormatted(Kit& kit, int x, int y, uint8_t colour, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  // Text beyond 511 bytes is cut off; the end byte is written in either case.
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  PutText(kit, x, y, colour, buffer);
}

void CopyVideo(Kit& kit, const Cell* cells, int offset, int count) {
  std::vector<Cell>& screen = kit.screen.Cells();
  int size = static_cast<int>(screen.size());
  for (int i = 0; i < count; ++i) {
    // offset counts cells, not bytes, through the rows one after another. What falls outside is
    // dropped: with offset -2, cells[2] lands in the first cell of the screen.
    int at = offset + i;
    if (at >= 0 && at < size) screen[at] = cells[i];
  }
}

// ---- cursor and keyboard ----

void SetCursor(Kit& kit, int x, int y) {
  kit.screen.cursorX = x;
  kit.screen.cursorY = y;
  kit.screen.cursorVisible = true;
  // A cursor placed on purpose cancels the hidden one, so a later ShowCursor does not move it
  // away.
  kit.cursorHidden = false;
}

void HideCursor(Kit& kit) {
  // A second HideCursor must not lose the place the first one kept.
  if (kit.screen.cursorVisible) {
    kit.hiddenCursorX = kit.screen.cursorX;
    kit.hiddenCursorY = kit.screen.cursorY;
    kit.cursorHidden = true;
  }
  kit.screen.cursorVisible = false;
}

// Puts back a cursor that HideCursor took away; a cursor that was not shown then stays hidden, so
// that a screen's HideCursor/ShowCursor pair leaves the cursor as it found it.
void ShowCursor(Kit& kit) {
  if (!kit.cursorHidden) return;
  kit.screen.cursorX = kit.hiddenCursorX;
  kit.screen.cursorY = kit.hiddenCursorY;
  kit.screen.cursorVisible = true;
  kit.cursorHidden = false;
}

void Present(Kit& kit) {
  // While FollowTerminalSize draws the layers, their own calls of Present are held back, so no
  // half-built screen reaches the display.
  if (kit.terminalRestored || kit.drawingLayers) return;
  kit.terminal.Present(kit.screen);
  // The hints are cleared only after the terminal has been handed the screen that carries them.
  kit.screen.ClearHints();
}

// ---- screens that are up ----

ScreenLayer::ScreenLayer(Kit& kit, std::function<void()> draw) : kit_(kit), draw_(std::move(draw)) {
  // The first drawing comes before the layer is listed, so a resize handled inside draw_ does not
  // draw it a second time. The list holds this object's address, and its order is the order of
  // drawing, newest on top.
  draw_();
  kit_.layers.push_back(this);
}

ScreenLayer::~ScreenLayer() {
  auto& layers = kit_.layers;
  for (size_t i = layers.size(); i-- > 0;) {
    // The layer is looked up by its address, not simply taken from the end, so layers may also go
    // in another order than they came.
    if (layers[i] != this) continue;
    layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
}

void FollowTerminalSize(Kit& kit) {
  // The copy is taken before Resize, as the old cells and cursor are put back from it. Only the
  // number of rows follows the terminal; the columns stay.
  const Screen before = kit.screen;
  const int rows = kit.terminal.Rows();
  kit.screen.Resize(rows, before.Columns());
  Fill(kit, 0, 0, kit.screen.Columns(), rows, kit.settings.backgroundChar,
       kit.settings.backgroundAttr);
  // What no screen that is up draws again keeps its place from the top.
  for (int y = 0; y < rows && y < before.Rows(); ++y)
    for (int x = 0; x < kit.screen.Columns(); ++x) kit.screen.At(x, y) = before.At(x, y);
  kit.screen.cursorX = before.cursorX;
  // A cursor below the new last row moves up to it: row 40 becomes 24 on a screen of 25 rows.
  kit.screen.cursorY = before.cursorY < rows ? before.cursorY : rows - 1;
  kit.screen.cursorVisible = before.cursorVisible;
  // A screen drawn may open or close none; a copy keeps the walk sound all the same.
  const std::vector<ScreenLayer*> layers = kit.layers;
  // The layers are drawn from the oldest to the newest, so that later ones cover earlier ones.
  // Nothing is sent to the display here; the caller must call Present afterwards.
  kit.drawingLayers = true;
  for (ScreenLayer* layer : layers) layer->Draw();
  kit.drawingLayers = false;
}

namespace {
// Reads a key for the screens: a change of size draws them again and is no key.
KeyCode ReadScreenKey(Kit& kit, int64_t timeoutMs) {
  // A fixed end time keeps a resize from starting the wait anew: of 1000 ms with a resize after
  // 400, 600 are left. A negative time-out sets no end.
  const int64_t deadline = timeoutMs >= 0 ? kit.clock.Millis() + timeoutMs : 0;
  for (;;) {
    // Standing inside the loop, this shows what was drawn before the wait and also the screens
    // drawn again after a resize.
    Present(kit);
    int64_t left = timeoutMs;
    if (timeoutMs >= 0) {
      left = deadline - kit.clock.Millis();
      if (left < 0) left = 0;
    }
    const KeyCode k = kit.terminal.ReadKey(left);
    if (k != key::kResize) return k;
    FollowTerminalSize(kit);
  }
}
}  // namespace

KeyCode ReadKey(Kit& kit) {
  return ReadScreenKey(kit, -1);
}

ClickPoint LastClick(Kit& kit) {
  return kit.terminal.LastClick();
}

KeyCode ReadKeyTimed(Kit& kit, int ticks) {
  // Negative ticks wait without limit, as ReadKey does; other values are turned into milliseconds
  // first.
  return ReadScreenKey(kit, ticks < 0 ? -1 : TicksToMillis(ticks));
}

bool KeyWaiting(Kit& kit) {
  while (kit.terminal.KeyWaiting()) {
    if (!kit.terminal.ResizeWaiting()) return true;
    // A waiting resize is no key: it is taken from the terminal, the screens are drawn again at
    // once, and the loop looks for a key behind it. Work that only polls here thus still follows
    // the terminal's size.
    if (kit.terminal.ReadKey(0) == key::kResize) {
      FollowTerminalSize(kit);
      Present(kit);
    }
  }
  return false;
}
