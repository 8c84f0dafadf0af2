// PENDING: placeholder bodies so that the program links while the kit is built; the kit's real
// files replace this one (delete it then).
#include "ui/kit.h"

// Gives the kit's calls bodies that mostly do nothing: drawing, palette, cursor and status-line
// calls return without touching the screen. The calls that must answer with a key or an adapter
// number hand the question straight to the kit's terminal. Windows come back as null handles and
// menus, forms and lists leave the caller's choices as they were, so no state is kept between
// calls.
void VideoStart(Kit&) {}
void SaveStartScreen(Kit&) {}
void RestoreStartScreen(Kit&) {}
int DetectAdapter(Kit& kit) { return kit.terminal.DetectAdapter(); }
void SetBlink(Kit&, bool) {}
void ReadPalette(Kit&, Palette&) {}
void SetPaletteColour(Palette&, int, uint8_t, uint8_t, uint8_t) {}
void FadePalette(Kit&, const Palette&, int) {}
void ClearScreen(Kit&) {}
void SetBackground(Kit&, uint8_t, uint8_t) {}
void FillBackground(Kit&, int, int, int, int) {}
// Null is the handle's "not saved" value, so a caller has to test it before dereferencing, as
// MessageBox does.
WindowHandle SaveScreen(Kit&) { return nullptr; }
void RestoreScreen(Kit&, const SavedArea&) {}
WindowHandle OpenWindow(Kit&, int, int, int, int) { return nullptr; }
void CloseWindow(Kit&, WindowHandle) {}
void DrawFrame(Kit&, int, int, int, int, uint8_t, uint8_t) {}
void DrawBox(Kit&, int, int, int, int, uint8_t) {}
void DrawHeaderFrame(Kit&, int, int, int, int, uint8_t) {}
void PutText(Kit&, int, int, uint8_t, const char*) {}
void PutPadded(Kit&, int, int, uint8_t, const char*, int) {}
void PutFormatted(Kit&, int, int, uint8_t, const char*, ...) {}
void CopyVideo(Kit&, const Cell*, int, int) {}
void SetCursor(Kit&, int, int) {}
void HideCursor(Kit&) {}
void ShowCursor(Kit&) {}
void Present(Kit&) {}
KeyCode ReadKey(Kit& kit) { return kit.terminal.ReadKey(-1); }
KeyCode ReadKeyTimed(Kit& kit, int) { return kit.terminal.ReadKey(0); }
bool KeyWaiting(Kit& kit) { return kit.terminal.KeyWaiting(); }
void BigBanner(Kit&, int, int, uint8_t, const char*) {}
const char* TimeText(Kit&) { return "00:00:00"; }
const char* DateText(Kit&) { return "01.01.95"; }
bool ReadLine(char* buffer, int, dos::File&) {
  // Ends the buffer before reporting failure, so it reads as an empty text; it needs room for at
  // least one byte.
  buffer[0] = 0;
  return false;
}
void Trim(char*) {}
void ExpandTabs(const char* text, char* out, int, int) {
  // The assignment is the loop's condition, so the closing 0 is copied before the loop ends: "ab"
  // writes three bytes.
  while ((*out++ = *text++)) {
  }
}
// choice is not written: after Enter the caller acts on the row it passed in.
KeyCode PopupMenu(Kit& kit, int, int, StringTable, int&) { return kit.terminal.ReadKey(-1); }
WindowHandle PickList(Kit& kit, int, int, int, int, const char*, int, const char* const*, int&,
                      int&, KeyCode& key) {
  key = kit.terminal.ReadKey(-1);
  return nullptr;
}
KeyCode FormDialog(Kit& kit, int, int, StringTable, std::initializer_list<FormField>) {
  return kit.terminal.ReadKey(-1);
}
KeyCode MessageBox(Kit& kit, StringTable, StringTable, int) { return kit.terminal.ReadKey(0); }
void ShowNotice(Kit&, StringTable) {}
KeyCode ShowNoticeWaitKey(Kit& kit, StringTable) { return kit.terminal.ReadKey(-1); }
void StatusLine(Kit&, StringTable) {}
