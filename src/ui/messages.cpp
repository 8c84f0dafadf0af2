// Message boxes, notices and the status line.
#include <cstring>

#include "ui/kit.h"
#include "ui/kit_internal.h"

namespace {
using kit_detail::Length;

// The box of a MessageTable: centred, 4 wider than its longest entry (title included), one row
// per entry counting the closing "", so the rows above the first line and below the last stay
// blank; entry 0 is the title on the top frame row.
void DrawMessage(Kit& kit, StringTable message) {
  int n = kit_detail::TableCount(message);
  if (n == 0) return;
  int longest = 0;
  for (int i = 0; i < n; ++i)
    if (Length(message[i]) > longest) longest = Length(message[i]);
  const KitSettings& s = kit.settings;
  int w = longest + 4, h = n + 1;
  int x = kit.screen.Columns() / 2 - w / 2, y = kit.screen.Rows() / 2 - h / 2;
  DrawFrame(kit, x, y, w, h, s.messageFrameColour, s.messageColour);
  if (std::strcmp(message[0], " ") != 0)
    PutText(kit, x + (w - Length(message[0])) / 2, y - 1, s.messageTitleColour, message[0]);
  for (int i = 1; i < n; ++i) PutText(kit, x + 2, y + i, s.messageColour, message[i]);
}

// The kit's own key hint; the closing pair with an empty key stands for "no credit".
const char* const kEnterHint[] = {"Enter", " \x11\xC4\xD9", "", "", ""};
}  // namespace

KeyCode MessageBox(Kit& kit, StringTable message, StringTable statusLine, int ticks) {
  WindowHandle saved;
  ScreenLayer layer(kit, [&] {
    saved = SaveScreen(kit);
    if (message) {
      DrawMessage(kit, message);
      HideCursor(kit);
    }
    if (statusLine) StatusLine(kit, statusLine);
  });
  KeyCode k = ticks > 0 ? ReadKeyTimed(kit, ticks) : ReadKey(kit);
  if (saved) RestoreScreen(kit, *saved);
  // A box has no rows to choose: a click anywhere closes it as Enter.
  return k == key::kClick ? key::kEnter : k;
}

void ShowNotice(Kit& kit, StringTable message) {
  DrawMessage(kit, message);
  Present(kit);
}

KeyCode ShowNoticeWaitKey(Kit& kit, StringTable message) {
  ScreenLayer layer(kit, [&] {
    DrawMessage(kit, message);
    HideCursor(kit);
    StatusLine(kit, kEnterHint);
  });
  return ReadKey(kit);
}

// Pairs are read up to the pair whose key is "": that one, the credit, stands at the right end
// and ends the table (the "" after it is the table's end).
void StatusLine(Kit& kit, StringTable pairs) {
  const KitSettings& s = kit.settings;
  int cols = kit.screen.Columns(), row = kit.screen.Rows() - 1;
  PutPadded(kit, 0, row, s.statusColour, "", cols);
  if (!pairs) return;
  int x = 1;
  for (int i = 0; pairs[i]; i += 2) {
    const char* keyText = pairs[i];
    const char* hint = pairs[i + 1] ? pairs[i + 1] : "";
    if (keyText[0] == 0) {
      // The credit yields where the keys need its room: a key's hint is never written over.
      int right = cols - Length(hint);
      if (right > x) PutText(kit, right, row, s.statusColour, hint);
      break;
    }
    PutText(kit, x, row, s.statusKeyColour, keyText);
    x += Length(keyText);
    PutText(kit, x, row, s.statusColour, hint);
    x += Length(hint);
  }
}
