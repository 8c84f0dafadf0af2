/*
 * Checks the kit's drawing calls cell by cell on a test terminal: start-up colours, frames and
 * shadows, text, saved windows, the cursor, the background and the large banner. Drawing changes
 * only kit.screen, and the terminal gets to see it when a key is read, so most tests look at
 * kit.screen directly. Many fill the screen with the sentinel pattern first, so that a cell the
 * call should have left alone can be told from one it wrote. ScreenTest's Start has to run before
 * the drawing, since it sets the size, the colours and the background the tests rely on.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/heap.h"
#include "support/test_env.h"
#include "ui/kit.h"
#include "ui_test_util.h"

namespace {

// The colours that must hold to the limits of the adapter. A new colour in KitSettings is checked
// only if it is added here; shadowColour is not in the list.
std::vector<uint8_t> AllColours(const KitSettings& s) {
  return {s.backgroundAttr, s.statusColour,       s.statusKeyColour,  s.messageFrameColour,
          s.messageColour,  s.messageTitleColour, s.menuSelectColour, s.menuSelectKeyColour,
          s.menuColour,     s.menuKeyColour,      s.menuFrameColour,  s.pickSelectColour,
          s.pickMarkColour, s.pickColour,         s.pickFrameColour,  s.fieldEntryColour,
          s.fieldColour,    s.windowFrameColour,  s.windowTextColour, s.windowMarkColour};
}

TEST(VideoStart, ScreenSizeAdapterAndBackground) {
  // The last case has a terminal 120 columns wide, while the kit's screen stays at 80. The rows do
  // follow the terminal.
  struct Case {
    int rows, columns, adapter;
  } cases[] = {{25, 80, 2}, {24, 80, 1}, {30, 120, 0}};
  for (const Case& c : cases) {
    ScreenTest t(c.rows, c.columns, c.adapter);
    // Set beforehand, so that the hidden cursor below is the work of Start and not just the
    // initial state.
    t.kit.screen.cursorVisible = true;
    t.Start();
    SCOPED_TRACE(c.rows);
    EXPECT_EQ(t.kit.screen.Rows(), c.rows);
    EXPECT_EQ(t.kit.screen.Columns(), 80);
    EXPECT_EQ(t.kit.adapter, c.adapter);
    EXPECT_FALSE(t.kit.screen.cursorVisible);
    const Cell bg{t.kit.settings.backgroundChar, t.kit.settings.backgroundAttr};
    EXPECT_EQ(t.kit.screen.At(0, 0), bg);
    EXPECT_EQ(t.kit.screen.At(79, c.rows - 1), bg);
    EXPECT_EQ(t.kit.settings.backgroundChar, 0xB0);
  }
}

TEST(VideoStart, ColourSchemeFitsTheAdapter) {
  ScreenTest colour(25, 80, 2);
  colour.Start();
  // The scheme for adapter 2 is pinned to exact values. The loop below asks of each adapter only
  // that the colours do not blink and can be told apart.
  const KitSettings& s = colour.kit.settings;
  EXPECT_EQ(s.statusColour, 0x3B);
  EXPECT_EQ(s.statusKeyColour, 0x3E);
  EXPECT_EQ(s.windowTextColour, 0x70);
  EXPECT_EQ(s.windowMarkColour, 0x7E);
  EXPECT_EQ(s.windowFrameColour, 0x78);
  EXPECT_EQ(s.messageTitleColour, 0x7E);
  EXPECT_EQ(s.backgroundAttr, 0x70);

  for (int adapter : {0, 1, 2}) {
    ScreenTest t(25, 80, adapter);
    t.Start();
    const KitSettings& k = t.kit.settings;
    SCOPED_TRACE(adapter);
    // Blink is on at start: a set high bit would blink.
    for (uint8_t c : AllColours(k)) EXPECT_LT(c, 0x80) << std::hex << int(c);
    // A bar, a hot key and an active field must stand out from the text around them.
    EXPECT_NE(k.menuSelectColour, k.menuColour);
    EXPECT_NE(k.menuKeyColour, k.menuColour);
    EXPECT_NE(k.menuSelectKeyColour, k.menuSelectColour);
    EXPECT_NE(k.pickSelectColour, k.pickColour);
    EXPECT_NE(k.fieldEntryColour, k.fieldColour);
    EXPECT_NE(k.fieldColour, k.messageColour);
    EXPECT_NE(k.statusKeyColour, k.statusColour);
    if (adapter == 0) {
      // Monochrome knows normal, bright, reverse and bright reverse only.
      const std::set<uint8_t> mono = {0x07, 0x0F, 0x70, 0x7F};
      // The differences asked for above must therefore be made with these four attributes alone.
      for (uint8_t c : AllColours(k)) EXPECT_TRUE(mono.count(c)) << std::hex << int(c);
    }
  }
}

// A frame's inside is x, y, w, h; the line lies one cell outside and the shadow 2 columns to the
// right and 1 row below. The printer's progress window saves exactly the area frame and shadow
// take.
TEST(DrawFrame, FrameAndShadowFillThePrintersSavedArea) {
  for (int rows : {25, 24, 30}) {
    ScreenTest t(rows, 80);
    t.Start();
    Kit& kit = t.kit;
    FillSentinel(kit);
    const int cols = 80;
    // The width and height given are those of the inside: with 25 rows it covers columns 4 to 73
    // and rows 9 to 13.
    DrawFrame(kit, 4, rows / 2 - 3, cols - 10, 5, 0x78, 0x70);
    // The area is the inside plus the frame on both sides plus the shadow: 70 + 2 + 2 = 74 columns
    // and 5 + 2 + 1 = 8 rows. With 25 rows that is columns 3 to 76 and rows 8 to 15. If the shadow
    // or the frame changes size, these numbers and the area the progress window saves must change
    // with it.
    const int ax = 3, ay = rows / 2 - 4, aw = cols - 6, ah = 8;
    SCOPED_TRACE(rows);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) {
        bool inArea = x >= ax && x < ax + aw && y >= ay && y < ay + ah;
        // Only cells outside the area are checked here. Two cells inside it that stay untouched,
        // beside the shadow's ends, are checked at the end of the loop.
        if (!inArea) {
          EXPECT_TRUE(IsSentinel(kit, x, y)) << x << "," << y;
        }
      }
    const int top = rows / 2 - 4, bottom = rows / 2 + 2;
    EXPECT_EQ(kit.screen.At(3, top), (Cell{0xDA, 0x78}));
    EXPECT_EQ(kit.screen.At(74, top), (Cell{0xBF, 0x78}));
    EXPECT_EQ(kit.screen.At(3, bottom), (Cell{0xC0, 0x78}));
    EXPECT_EQ(kit.screen.At(74, bottom), (Cell{0xD9, 0x78}));
    EXPECT_EQ(kit.screen.At(40, top), (Cell{0xC4, 0x78}));
    EXPECT_EQ(kit.screen.At(3, top + 1), (Cell{0xB3, 0x78}));
    EXPECT_EQ(kit.screen.At(4, top + 1), (Cell{' ', 0x70}));
    EXPECT_EQ(kit.screen.At(73, bottom - 1), (Cell{' ', 0x70}));
    // The shadow keeps the characters beneath and darkens them.
    for (auto [x, y] : {std::pair{75, top + 1}, {76, bottom + 1}, {5, bottom + 1}, {76, top + 1}}) {
      EXPECT_EQ(kit.screen.At(x, y).attr, 0x08) << x << "," << y;
      // This is the sentinel's own character for the cell, so only the attribute may have changed.
      EXPECT_EQ(kit.screen.At(x, y).ch, static_cast<uint8_t>('a' + (x + y) % 26));
    }
    EXPECT_TRUE(IsSentinel(kit, 75, top));        // the shadow starts one row down
    EXPECT_TRUE(IsSentinel(kit, 4, bottom + 1));  // and two columns in
  }
}

TEST(DrawFrame, CentredBannerWindowAndNoShadowWhenSwitchedOff) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  // A -1 centres: (80 - 70) / 2 = 5 and (25 - 9) / 2 = 8.
  DrawFrame(kit, -1, -1, 70, 9, 0x3B, 0x3E);
  EXPECT_EQ(kit.screen.At(4, 7).ch, 0xDA);  // inside from column 5, row 8
  EXPECT_EQ(kit.screen.At(75, 17).ch, 0xD9);
  EXPECT_EQ(kit.screen.At(5, 8), (Cell{' ', 0x3E}));

  FillSentinel(kit);
  kit.settings.shadows = false;
  // The frame takes columns 9 to 30 and rows 4 to 8, so a shadow would show first in row 9 and
  // column 31.
  DrawFrame(kit, 10, 5, 20, 3, 0x70, 0x70);
  for (int x = 0; x < 80; ++x) EXPECT_TRUE(IsSentinel(kit, x, 9)) << x;
  for (int y = 0; y < 25; ++y) EXPECT_TRUE(IsSentinel(kit, 31, y)) << y;
}

TEST(Drawing, EverythingOffTheScreenIsClipped) {
  ScreenTest t(24, 80);
  t.Start();
  Kit& kit = t.kit;
  // Each of these lies partly or wholly outside 80 x 24; none may write out of bounds.
  DrawFrame(kit, 70, 20, 30, 10, 0x70, 0x70);
  DrawFrame(kit, -5, -5, 3, 3, 0x70, 0x70);
  DrawBox(kit, 78, 22, 10, 10, 0x70);
  DrawHeaderFrame(kit, 60, 20, 40, 10, 0x70);
  PutText(kit, 75, 23, 0x70, "abcdefghij");
  PutText(kit, -3, 0, 0x70, "xyz!");
  PutPadded(kit, 79, 0, 0x70, "", 50);
  BigBanner(kit, 70, 20, 0x70, "VINDBAK");
  std::vector<Cell> cells(300, Cell{'#', 0x70});
  // Offset 1910 is column 70 of the last row, so only the first 10 of the 300 cells fit. In the
  // copy after it the first five cells fall before the screen and the sixth lands on offset 0.
  // Both copies come last, so nothing drawn earlier can cover the '#' cells looked for below.
  CopyVideo(kit, cells.data(), 24 * 80 - 10, 300);
  CopyVideo(kit, cells.data(), -5, 6);
  EXPECT_EQ(kit.screen.At(79, 23).ch, '#');
  EXPECT_EQ(kit.screen.At(70, 23).ch, '#');
  EXPECT_EQ(kit.screen.At(0, 0).ch, '#');  // only offset 0 of the second copy is on the screen
  EXPECT_NE(kit.screen.At(1, 0).ch, '#');
  EXPECT_EQ(kit.screen.Cells().size(), 24u * 80u);
}

TEST(Drawing, BoxAndHeaderFrameLines) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  FillSentinel(kit);
  // DrawBox takes the inside, as DrawFrame does: 78 by 22 from (1, 1) puts the lines on columns 0
  // and 79 and rows 0 and 23.
  DrawBox(kit, 1, 1, 78, 22, 0x78);
  EXPECT_EQ(ScreenText(kit, 0, 0, 3), "\xDA\xC4\xC4");
  EXPECT_EQ(kit.screen.At(79, 0).ch, 0xBF);
  EXPECT_EQ(kit.screen.At(0, 23).ch, 0xC0);
  EXPECT_EQ(kit.screen.At(79, 23).ch, 0xD9);
  EXPECT_EQ(kit.screen.At(0, 12).ch, 0xB3);
  EXPECT_EQ(kit.screen.At(40, 12), (Cell{' ', 0x78}));
  EXPECT_TRUE(IsSentinel(kit, 40, 24));  // no shadow
  EXPECT_EQ(kit.screen.At(5, 24).attr, 0x5A);

  // The viewer: outer edge columns 0 and 79, rows 0 .. 3 + page.
  const int page = 20;
  FillSentinel(kit);
  // Here x, y, w and h are the outer edge, not the inside. Row 1 holds the header, row 2 the
  // dividing line and rows 3 to 22 the page, so the height is the page plus 4.
  DrawHeaderFrame(kit, 0, 0, 80, 4 + page, 0x7E);
  EXPECT_EQ(kit.screen.At(0, 0).ch, 0xC9);
  EXPECT_EQ(kit.screen.At(79, 0).ch, 0xBB);
  EXPECT_EQ(kit.screen.At(40, 0).ch, 0xCD);
  EXPECT_EQ(kit.screen.At(0, 1).ch, 0xBA);
  EXPECT_EQ(kit.screen.At(79, 1).ch, 0xBA);
  const uint8_t left = kit.screen.At(0, 2).ch, mid = kit.screen.At(40, 2).ch,
                right = kit.screen.At(79, 2).ch;
  // The dividing line may be single or double, but its ends must match it; a mix of the two sets
  // fails.
  EXPECT_TRUE((left == 0xC7 && mid == 0xC4 && right == 0xB6) ||
              (left == 0xCC && mid == 0xCD && right == 0xB9));
  EXPECT_EQ(kit.screen.At(0, 3 + page).ch, 0xC8);
  EXPECT_EQ(kit.screen.At(79, 3 + page).ch, 0xBC);
  EXPECT_EQ(kit.screen.At(0, 3).ch, 0xBA);
  EXPECT_TRUE(IsSentinel(kit, 0, 4 + page));
}

TEST(Text, PutTextPutPaddedPutFormattedAndCopyVideo) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  PutText(kit, -1, 3, 0x1F, "abcd");  // (80 - 4) / 2
  EXPECT_EQ(ScreenText(kit, 38, 3, 4), "abcd");
  EXPECT_EQ(kit.screen.At(38, 3).attr, 0x1F);
  EXPECT_EQ(kit.screen.At(37, 3).ch, 0xB0);
  PutText(kit, -1, 4, 0x1F, "abc");  // (80 - 3) / 2 = 38
  EXPECT_EQ(ScreenText(kit, 38, 4, 3), "abc");

  PutPadded(kit, 2, 5, 0x70, "toolong", 4);
  // The background character behind the text shows that exactly four cells were written.
  EXPECT_EQ(ScreenText(kit, 2, 5, 5), "tool\xB0");
  PutPadded(kit, 2, 6, 0x70, "ab", 5);
  EXPECT_EQ(ScreenText(kit, 2, 6, 6), "ab   \xB0");
  EXPECT_EQ(kit.screen.At(6, 6).attr, 0x70);

  PutFormatted(kit, -1, 7, 0x70, " %s %3d ", "Notitie.vbk", 7);  // 17 characters
  // The text starts at (80 - 17) / 2 = 31, so centring goes by the formatted length and not by
  // that of the format string.
  EXPECT_EQ(ScreenText(kit, 31, 7, 17), " Notitie.vbk   7 ");

  Cell row[3] = {{'x', 1}, {'y', 2}, {'z', 3}};
  // The place is counted in cells from the top left, row times 80 plus column, so this is column 5
  // of row 10.
  CopyVideo(kit, row, 10 * 80 + 5, 3);
  EXPECT_EQ(ScreenText(kit, 5, 10, 3), "xyz");
  EXPECT_EQ(kit.screen.At(7, 10).attr, 3);
}

TEST(Windows, SaveRestoreAndOpenCloseKeepCellsAndCursor) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  FillSentinel(kit);
  SetCursor(kit, 7, 9);
  const std::vector<Cell> before = kit.screen.Cells();

  WindowHandle all = SaveScreen(kit);
  ASSERT_TRUE(all);
  DrawFrame(kit, 5, 5, 30, 10, 0x70, 0x70);
  HideCursor(kit);
  // RestoreScreen leaves the handle with the caller, while CloseWindow below takes it over. The
  // cursor is part of the saved state: it was hidden after the save and must come back visible at
  // its old place.
  RestoreScreen(kit, *all);
  EXPECT_EQ(kit.screen.Cells(), before);
  EXPECT_TRUE(kit.screen.cursorVisible);
  EXPECT_EQ(kit.screen.cursorX, 7);
  EXPECT_EQ(kit.screen.cursorY, 9);

  WindowHandle area = OpenWindow(kit, 10, 10, 20, 5);
  ASSERT_TRUE(area);
  // Clearing everything while the window is open shows that closing it writes back its own 20 by 5
  // cells and nothing around them.
  ClearScreen(kit);
  CloseWindow(kit, std::move(area));
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x) {
      bool inside = x >= 10 && x < 30 && y >= 10 && y < 15;
      EXPECT_EQ(IsSentinel(kit, x, y), inside) << x << "," << y;
    }

  // An area that reaches past the screen saves what is on it.
  WindowHandle edge = OpenWindow(kit, 70, 20, 20, 10);
  ASSERT_TRUE(edge);
  // Of 20 by 10 cells from (70, 20) only 80 - 70 = 10 columns and 25 - 20 = 5 rows exist.
  EXPECT_EQ(edge->w, 10);
  EXPECT_EQ(edge->h, 5);
}

TEST(Windows, NoMemoryForTheCopyGivesNoHandle) {
  ScreenTest t;
  t.Start();
  // The failure is set just before the call and switched off right after it, before the check, so
  // that no other allocation runs into it.
  heap::FailNth(1);
  WindowHandle all = SaveScreen(t.kit);
  heap::FailNth(0);
  EXPECT_FALSE(all);
  heap::FailNth(1);
  WindowHandle area = OpenWindow(t.kit, 1, 1, 5, 5);
  heap::FailNth(0);
  EXPECT_FALSE(area);
  CloseWindow(t.kit, nullptr);  // a failed save closes without harm
}

TEST(Cursor, HideRemembersAndShowPutsBack) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  // Hidden from the start: a HideCursor/ShowCursor pair leaves it hidden.
  HideCursor(kit);
  ShowCursor(kit);
  EXPECT_FALSE(kit.screen.cursorVisible);

  SetCursor(kit, 12, 4);
  HideCursor(kit);
  EXPECT_FALSE(kit.screen.cursorVisible);
  // The second call finds the cursor hidden already and must not remember that as the state to put
  // back.
  HideCursor(kit);  // twice: the place is still known
  ShowCursor(kit);
  EXPECT_TRUE(kit.screen.cursorVisible);
  EXPECT_EQ(kit.screen.cursorX, 12);
  EXPECT_EQ(kit.screen.cursorY, 4);

  // ClearScreen hides the cursor the same way.
  ClearScreen(kit);
  EXPECT_FALSE(kit.screen.cursorVisible);
  ShowCursor(kit);
  EXPECT_TRUE(kit.screen.cursorVisible);
  EXPECT_EQ(kit.screen.cursorX, 12);
}

TEST(Present, OnlyReadingAKeyPresents) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  // Presents are counted from here, so one made during Start does not matter.
  const int start = t.terminal.presentCount;
  PutText(kit, 0, 0, 0x70, "hello");
  DrawFrame(kit, 10, 10, 5, 5, 0x70, 0x70);
  WindowHandle w = OpenWindow(kit, 0, 0, 10, 10);
  CloseWindow(kit, std::move(w));
  EXPECT_EQ(t.terminal.presentCount, start);

  // A hint belongs to one present: once ReadKey has presented, the list must be empty, or the next
  // present would get the same scroll again.
  kit.screen.AddHint(ScreenHint{ScreenHint::kScroll, 3, 20, 1});
  t.terminal.PushKeys({key::kEnter});
  EXPECT_EQ(ReadKey(kit), key::kEnter);
  EXPECT_EQ(t.terminal.presentCount, start + 1);
  EXPECT_EQ(t.terminal.Row(0).substr(0, 5), "hello");
  EXPECT_TRUE(kit.screen.Hints().empty());

  // A queued kNone plays the part of a wait that ends without a key. The screen is presented for
  // it all the same.
  t.terminal.PushKeys({key::kNone});
  EXPECT_EQ(ReadKeyTimed(kit, 10), key::kNone);
  EXPECT_EQ(t.terminal.presentCount, start + 2);
}

TEST(StartScreen, RestoreGivesTheTerminalBackWithTheCursor) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  // The cursor is placed before the save, and ClearScreen then hides it, so its return at (3, 17)
  // can only come from RestoreStartScreen.
  SetCursor(kit, 3, 17);
  SaveStartScreen(kit);
  ClearScreen(kit);
  EXPECT_FALSE(t.terminal.restored);
  RestoreStartScreen(kit);
  EXPECT_TRUE(t.terminal.restored);
  EXPECT_TRUE(kit.screen.cursorVisible);
  EXPECT_EQ(kit.screen.cursorX, 3);
  EXPECT_EQ(kit.screen.cursorY, 17);
  // Nothing is drawn over the shell's screen after that, not even by a fade.
  const int presents = t.terminal.presentCount;
  Palette black;
  FadePalette(kit, black, 32);
  EXPECT_EQ(t.terminal.presentCount, presents);
}

TEST(Background, ClearSetAndFill) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  // SetBackground repaints the whole screen at once and also becomes what FillBackground and
  // ClearScreen use from then on.
  SetBackground(kit, 0x8F, ' ');
  EXPECT_EQ(kit.screen.At(40, 12), (Cell{' ', 0x8F}));
  FillSentinel(kit);
  FillBackground(kit, 0, 24, 80, 1);
  EXPECT_EQ(kit.screen.At(0, 24), (Cell{' ', 0x8F}));
  EXPECT_EQ(kit.screen.At(79, 24), (Cell{' ', 0x8F}));
  EXPECT_TRUE(IsSentinel(kit, 0, 23));
  ClearScreen(kit);
  EXPECT_EQ(kit.screen.At(0, 0), (Cell{' ', 0x8F}));
}

TEST(BigBanner, LettersAreDistinctBlocksCentred) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  // Each letter becomes one string of the 7 by 8 cells it is drawn in. Equal strings fall together
  // in the set, so 26 entries mean that no two letters look alike.
  std::set<std::string> shapes;
  for (char c = 'A'; c <= 'Z'; ++c) {
    ClearScreen(kit);
    const char word[2] = {c, 0};
    BigBanner(kit, 0, 0, 0x3E, word);
    std::string shape;
    for (int y = 0; y < 8; ++y) shape += ScreenText(kit, 0, y, 7);
    // Besides the background character, only the full block and the lower and upper half blocks
    // may occur.
    for (char ch : shape)
      EXPECT_TRUE(static_cast<uint8_t>(ch) == 0xB0 || static_cast<uint8_t>(ch) == 0xDB ||
                  static_cast<uint8_t>(ch) == 0xDC || static_cast<uint8_t>(ch) == 0xDF);
    EXPECT_NE(shape.find('\xDB'), std::string::npos) << c;
    shapes.insert(shape);
  }
  EXPECT_EQ(shapes.size(), 26u);

  // Centred: the drawn cells are as far from the left edge as from the right, and from the top
  // as from the bottom (within one cell).
  ClearScreen(kit);
  BigBanner(kit, -1, -1, 0x3E, "VINDBAK");
  // The limits start at the wrong ends, so the first drawn cell sets all four. With nothing drawn
  // they would pass the centring checks, as 80 - (79 + 1) is 0; the height, then -25, is what
  // fails.
  int minX = 80, maxX = -1, minY = 25, maxY = -1;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x)
      if (kit.screen.At(x, y).ch != 0xB0) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        EXPECT_EQ(kit.screen.At(x, y).attr, 0x3E);
      }
  EXPECT_LE(std::abs(minX - (79 - maxX)), 1);
  EXPECT_LE(std::abs(minY - (24 - maxY)), 1);
  int height = maxY - minY + 1;
  EXPECT_TRUE(height == 5 || height == 7) << height;
  // It fits inside the banner's window (inside columns 5..74, rows 8..16).
  EXPECT_GE(minX, 5);
  EXPECT_LE(maxX, 74);
  EXPECT_GE(minY, 8);
  EXPECT_LE(maxY, 16);
}

}  // namespace
