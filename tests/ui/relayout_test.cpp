// The kit's screens when the terminal gets other rows: each is drawn again for the new size, on
// what lies under it, and the change of size is no key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "support/recording_terminal.h"
#include "ui/kit.h"
#include "ui/yes_no.h"

namespace {

const char* const kStatus[] = {"Escape", " Stop", "", "", ""};
const MenuRow kMenu[] = {{"  Keuze "}, {"*"}, {"   ~Eerste  ", 1}, {"*"}, {"   ~Tweede  ", 2},
                         {"*"},        {""}};
const char* const kBox[] = {"Bericht", "Het doosje staat er nog", ""};
const char* const kItems[] = {"  een  ", "  twee  ", "  drie  ", "  vier  "};
const char* const kForm[] = {" Zoeken ", " Tekst: <a          ", ""};

struct Rig {
  explicit Rig() : terminal(clock, 25, 80, 2), kit(terminal, clock) { VideoStart(kit); }
  FakeClock clock;
  RecordingTerminal terminal;
  Kit kit;
};

// Where a screen stands when the rows change: centred, or at a distance from the bottom row.
enum class Anchor { kCentred, kBottom };

// The row of the first cell of text, or -1.
int RowWith(const Screen& screen, const std::string& text) {
  for (int y = 0; y < screen.Rows(); ++y)
    if (RowText(screen, y).find(text) != std::string::npos) return y;
  return -1;
}

TEST(Relayout, EveryKindOfKitScreenIsDrawnAgainForTheNewRowsAndAnsweredByTheSameKeys) {
  struct Case {
    const char* what;
    const char* marker;   // text of the screen itself
    const char* lastRow;  // what the bottom row of the screen shows at every size
    Anchor anchor;
    KeyCode answer;  // the key that ends the screen after the resizes
    int expected;    // what the screen gives for it
    std::function<int(Kit&)> run;
  } cases[] = {
      {"menu", "Tweede", "Escape Stop", Anchor::kCentred, key::ForCharacter('t'), 2,
       [](Kit& kit) {
         int item = 1;
         return PopupMenu(kit, -1, -1, kMenu, item) == key::kEnter ? item : 0;
       }},
      {"message box", "Het doosje staat er nog", "Escape Stop", Anchor::kCentred, key::kF5,
       key::kF5, [](Kit& kit) { return static_cast<int>(MessageBox(kit, kBox, nullptr, 50)); }},
      {"notice", "Het doosje staat er nog", "Enter", Anchor::kCentred, key::kEnter, key::kEnter,
       [](Kit& kit) { return static_cast<int>(ShowNoticeWaitKey(kit, kBox)); }},
      {"pick list", "  drie  ", "Escape Stop", Anchor::kCentred, key::kEnter, 2,
       [](Kit& kit) {
         int top = 0, selected = 2;
         KeyCode ended = 0;
         WindowHandle w = PickList(kit, -1, -1, 12, 15, " lijst ", 4, kItems, top, selected, ended);
         CloseWindow(kit, std::move(w));
         return ended == key::kEnter ? selected : -1;
       }},
      {"form", " Tekst: ", "Escape Stop", Anchor::kCentred, key::kEnter, 'q',
       [](Kit& kit) {
         char text[11] = "";
         FormDialog(kit, -1, -1, kForm, {FormField{text, 10}});
         return static_cast<int>(text[0]);
       }},
      {"question", "Nee", "\xB0\xB0\xB0\xB0", Anchor::kBottom, key::ForCharacter('j'), 1,
       [](Kit& kit) { return AskYesNo(kit, "Wis?") ? 1 : 0; }},
  };
  for (const Case& c : cases) {
    for (int rows : {24, 40}) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(rows) + " rows");
      Rig r;
      ScreenLayer under(r.kit, [&] {
        ClearScreen(r.kit);
        StatusLine(r.kit, kStatus);
      });
      if (std::string(c.what) == "form") r.terminal.PushText("q");
      r.terminal.PushResize(rows);
      r.terminal.PushResize(25);
      r.terminal.PushKey(c.answer);
      EXPECT_EQ(c.run(r.kit), c.expected);
      EXPECT_EQ(r.terminal.PendingKeys(), 0u) << "keys left: the resize acted as a key";

      // The reads: the screen as it was, at the new rows, and back at 25.
      const auto& reads = r.terminal.reads;
      size_t at = 0;
      while (at < reads.size() && reads[at].screen.Rows() != rows) ++at;
      ASSERT_TRUE(at > 0 && at + 1 < reads.size());
      const Screen& before = reads[at - 1].screen;
      const Screen& resized = reads[at].screen;
      const Screen& back = reads[at + 1].screen;

      EXPECT_NE(RowText(resized, rows - 1).find(c.lastRow), std::string::npos)
          << ScreenText(resized);
      const int was = RowWith(before, c.marker), now = RowWith(resized, c.marker);
      ASSERT_GE(was, 0);
      ASSERT_GE(now, 0) << ScreenText(resized);
      if (c.anchor == Anchor::kBottom)
        EXPECT_EQ(now - was, rows - 25);
      else
        EXPECT_LE(std::abs((now - was) - (rows - 25) / 2), 1) << ScreenText(resized);
      // Laid out again in the rows it was made for, the screen is as it was drawn at first.
      EXPECT_EQ(back.Cells(), before.Cells()) << ScreenText(back);
      EXPECT_EQ(back.cursorVisible, before.cursorVisible);
    }
  }
}

TEST(Relayout, AWindowClosedAfterAResizeGivesBackWhatLiesUnderItAtTheNewSize) {
  for (int rows : {24, 40}) {
    Rig r;
    ScreenLayer under(r.kit, [&] {
      ClearScreen(r.kit);
      StatusLine(r.kit, kStatus);
    });
    r.terminal.PushResize(rows);
    r.terminal.PushKey(key::kEnter);
    MessageBox(r.kit, kBox, nullptr, 0);
    // The box is gone and the screen under it is whole: the status line on the new last row.
    EXPECT_EQ(r.kit.screen.Rows(), rows);
    EXPECT_EQ(RowWith(r.kit.screen, "Het doosje"), -1) << ScreenText(r.kit.screen);
    EXPECT_EQ(RowWith(r.kit.screen, "Escape Stop"), rows - 1) << ScreenText(r.kit.screen);
  }
}

TEST(Relayout, AResizeDoesNotEndATimedBoxOrStretchItsTime) {
  Rig r;
  r.terminal.PushResize(30);
  // No key: the box closes when its time is up, counted from when it opened.
  const int64_t opened = r.clock.Millis();
  EXPECT_EQ(MessageBox(r.kit, kBox, nullptr, 50), key::kNone);
  EXPECT_EQ(r.clock.Millis() - opened, TicksToMillis(50));
  EXPECT_EQ(r.kit.screen.Rows(), 30);
}

TEST(Relayout, APickListGrowsWithATallerScreen) {
  std::string items[40];
  const char* table[40];
  for (int i = 0; i < 40; ++i) {
    items[i] = "  regel " + std::to_string(i + 1) + "  ";
    table[i] = items[i].c_str();
  }
  struct Case {
    int rows, shown;
  } cases[] = {{24, 15}, {25, 15}, {30, 20}, {40, 30}};
  for (const Case& c : cases) {
    Rig r;
    r.terminal.PushResize(c.rows);
    r.terminal.PushKey(key::kEscape);
    int top = 0, selected = 0;
    KeyCode ended = 0;
    WindowHandle w = PickList(r.kit, -1, -1, 14, 15, " lijst ", 40, table, top, selected, ended);
    const Screen& s = r.terminal.reads.back().screen;
    const int first = RowWith(s, "  regel 1  ");
    EXPECT_NE(RowText(s, first + c.shown - 1).find(items[c.shown - 1]), std::string::npos)
        << c.rows << " rows\n"
        << ScreenText(s);
    EXPECT_EQ(RowWith(s, items[c.shown]), -1) << c.rows << " rows\n" << ScreenText(s);
  }
}

TEST(Relayout, KeyWaitingTakesAResizeAndTellsOnlyOfKeys) {
  Rig r;
  ScreenLayer under(r.kit, [&] {
    ClearScreen(r.kit);
    StatusLine(r.kit, kStatus);
  });
  r.terminal.PushResize(30);
  EXPECT_FALSE(KeyWaiting(r.kit));
  EXPECT_EQ(r.kit.screen.Rows(), 30);
  EXPECT_EQ(RowWith(r.terminal.Shown(), "Escape Stop"), 29);
  r.terminal.PushResize(26);
  r.terminal.PushKey(key::kEscape);
  EXPECT_TRUE(KeyWaiting(r.kit));
  EXPECT_EQ(r.kit.screen.Rows(), 26);
  EXPECT_EQ(ReadKey(r.kit), key::kEscape);
}

}  // namespace
