#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_env.h"
#include "ui/kit.h"
#include "ui_test_util.h"

namespace {

// Rows 1..9 like the program's main menu: items behind empty inactive rows, a divider, an
// inactive item that has a hot key.
const char* const kMenu[] = {"  Hoofdmenu ",
                             "*",
                             "    ~Informatie  ",
                             "*",
                             "    ~Configuratie  ",
                             "-",
                             "%   ~Alpha",
                             "*",
                             "*   ~Beta",
                             "*",
                             ""};
// Shown width: the longest row without its mark and '~'.
constexpr int kWidth = 17;  // "   Configuratie  "
constexpr int kRows = 9;
constexpr int kX = (80 - kWidth) / 2, kY = (25 - kRows) / 2;

struct MenuRun {
  KeyCode result;
  int choice;
};

MenuRun RunMenu(ScreenTest& t, int choice, std::initializer_list<KeyCode> keys) {
  t.terminal.PushKeys(keys);
  t.terminal.PushKey(key::kEscape);  // in case the menu does not end on the keys
  KeyCode k = PopupMenu(t.kit, -1, -1, kMenu, choice);
  return {k, choice};
}

TEST(PopupMenu, ChoiceOnARowThatCannotBeChosenMovesToTheNext) {
  struct Case {
    int start, expected;
  } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4},  {5, 6},  {6, 6},
               {7, 2}, {8, 2}, {9, 2}, {10, 2}, {99, 2}, {-4, 2}};
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    MenuRun r = RunMenu(t, c.start, {});
    EXPECT_EQ(r.result, key::kEscape);
    EXPECT_EQ(r.choice, c.expected) << "from " << c.start;
  }
}

TEST(PopupMenu, MovingWrapsAndSkipsRowsThatCannotBeChosen) {
  struct Case {
    const char* what;
    int start;
    std::vector<KeyCode> keys;
    int expected;
  } cases[] = {
      {"down", 2, {key::kDown}, 4},
      {"down past the divider", 4, {key::kDown}, 6},
      {"down wraps past the inactive item", 6, {key::kDown}, 2},
      {"up wraps", 2, {key::kUp}, 6},
      {"space moves down", 2, {key::kSpace, key::kSpace}, 6},
      {"end", 2, {key::kEnd}, 6},
      {"home", 6, {key::kHome}, 2},
      {"other keys do nothing", 4, {key::kLeft, key::kTab, key::kPgDn, key::kShiftF1}, 4},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    for (KeyCode k : c.keys) t.terminal.PushKey(k);
    t.terminal.PushKey(key::kEnter);
    int choice = c.start;
    EXPECT_EQ(PopupMenu(t.kit, -1, -1, kMenu, choice), key::kEnter) << c.what;
    EXPECT_EQ(choice, c.expected) << c.what;
    EXPECT_EQ(t.terminal.PendingKeys(), 0u) << c.what;
  }
}

TEST(PopupMenu, HotKeysInEitherCaseButNotOnInactiveRows) {
  struct Case {
    KeyCode typed;
    KeyCode result;
    int choice;
  } cases[] = {
      {key::ForCharacter('c'), key::kEnter, 4},  {key::ForCharacter('C'), key::kEnter, 4},
      {key::ForCharacter('a'), key::kEnter, 6},  {key::ForCharacter('I'), key::kEnter, 2},
      {key::ForCharacter('b'), key::kEscape, 2},  // "Beta" is inactive
      {key::ForCharacter('x'), key::kEscape, 2},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    MenuRun r = RunMenu(t, 2, {c.typed});
    EXPECT_EQ(r.result, c.result) << char(c.typed & 0xFF);
    EXPECT_EQ(r.choice, c.choice) << char(c.typed & 0xFF);
  }
}

// A click chooses the row it falls on, wherever the bar stands; on a row that cannot be chosen,
// the frame, the divider or outside the menu it does nothing (the Escape after it ends the menu).
TEST(PopupMenu, AClickChoosesTheRowClicked) {
  struct Case {
    const char* what;
    int x, y;
    KeyCode result;
    int choice;
  } cases[] = {
      {"Informatie, first column", kX, kY + 1, key::kEnter, 2},
      {"Alpha, last column", kX + kWidth - 1, kY + 5, key::kEnter, 6},
      {"the bar's own row", kX + 3, kY + 3, key::kEnter, 4},
      {"inactive Beta", kX + 4, kY + 7, key::kEscape, 4},
      {"an empty row", kX + 4, kY + 2, key::kEscape, 4},
      {"the divider", kX + 4, kY + 4, key::kEscape, 4},
      {"the left frame", kX - 1, kY + 1, key::kEscape, 4},
      {"the right frame", kX + kWidth, kY + 1, key::kEscape, 4},
      {"the title", kX + 4, kY - 1, key::kEscape, 4},
      {"below the menu", kX + 4, kY + kRows + 1, key::kEscape, 4},
      {"nowhere", -1, -1, key::kEscape, 4},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    t.terminal.PushClick(c.x, c.y);
    MenuRun r = RunMenu(t, 4, {});
    EXPECT_EQ(r.result, c.result) << c.what;
    EXPECT_EQ(r.choice, c.choice) << c.what;
    if (c.result == key::kEnter) {
      // The bar stands on the row chosen.
      EXPECT_EQ(t.kit.screen.At(kX, kY + c.choice - 1).attr, t.kit.settings.menuSelectColour)
          << c.what;
      EXPECT_EQ(t.terminal.PendingKeys(), 1u) << c.what;
    }
  }
}

TEST(PopupMenu, FunctionKeysEndTheMenu) {
  for (KeyCode k : {key::kF1, key::kF5, key::kF10}) {
    ScreenTest t;
    t.Start();
    MenuRun r = RunMenu(t, 4, {key::kDown, k});
    EXPECT_EQ(r.result, k);
    EXPECT_EQ(r.choice, 6);
  }
}

// The same menu with an item id on each row that is an item, and a row put in front of the
// items: the ids choose the same items as before.
enum Item : int { kInfo = 7, kConfig = 3, kAlpha = 11, kBeta = 5 };
const MenuRow kItems[] = {{"  Hoofdmenu "},
                          {"*"},
                          {"-Nieuw"},
                          {"    ~Informatie  ", kInfo},
                          {"*"},
                          {"    ~Configuratie  ", kConfig},
                          {"-"},
                          {"%   ~Alpha", kAlpha},
                          {"*"},
                          {"*   ~Beta", kBeta},
                          {"*"},
                          {""}};

TEST(PopupMenu, ItemsAreChosenAndStartedOnByTheirIds) {
  struct Case {
    const char* what;
    int start;
    std::vector<KeyCode> keys;
    int chosen;
  } cases[] = {
      {"starts on its item", kConfig, {key::kEnter}, kConfig},
      {"moves on from it", kConfig, {key::kDown, key::kEnter}, kAlpha},
      {"an inactive item moves on to the next", kBeta, {key::kEnter}, kInfo},
      {"an id that is no item starts on the first", 42, {key::kEnter}, kInfo},
      {"no item starts on the first", kNoItem, {key::kDown, key::kEnter}, kConfig},
      {"a hot key chooses its item", kInfo, {key::ForCharacter('a')}, kAlpha},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    for (KeyCode k : c.keys) t.terminal.PushKey(k);
    int item = c.start;
    EXPECT_EQ(PopupMenu(t.kit, -1, -1, kItems, item), key::kEnter) << c.what;
    EXPECT_EQ(item, c.chosen) << c.what;
    EXPECT_EQ(t.terminal.PendingKeys(), 0u) << c.what;
  }
}

TEST(PopupMenu, TheNextItemSkipsRowsThatCannotBeChosenAndWraps) {
  struct Case {
    int item, next;
  } cases[] = {{kInfo, kConfig}, {kConfig, kAlpha}, {kAlpha, kInfo}, {kBeta, kInfo}, {42, kInfo}};
  for (const Case& c : cases) EXPECT_EQ(NextMenuItem(kItems, c.item), c.next) << c.item;
  const MenuRow none[] = {{" Leeg "}, {"*   ~Niets", 1}, {""}};
  EXPECT_EQ(NextMenuItem(none, 1), 1) << "no row can be chosen: the item stays";
}

TEST(PopupMenu, DrawsTitleMarksDividerBarAndHotKeys) {
  ScreenTest t;
  t.Start();
  const KitSettings& s = t.kit.settings;
  t.terminal.PushKeys({key::kEscape});
  int choice = 4;
  PopupMenu(t.kit, -1, -1, kMenu, choice);
  const Kit& kit = t.kit;
  // Frame around the inside, title without its first character on the top frame row.
  EXPECT_EQ(kit.screen.At(kX - 1, kY - 1).ch, 0xDA);
  EXPECT_EQ(kit.screen.At(kX + kWidth, kY + kRows).ch, 0xD9);
  EXPECT_EQ(ScreenText(kit, kX + (kWidth - 11) / 2, kY - 1, 11), " Hoofdmenu ");
  // Row r of the table stands on row kY + r - 1; the '~' is not shown.
  EXPECT_EQ(ScreenText(kit, kX, kY + 1, kWidth), "   Informatie    ");
  EXPECT_EQ(ScreenText(kit, kX, kY, kWidth), std::string(kWidth, ' '));  // empty inactive row
  EXPECT_EQ(ScreenText(kit, kX, kY + 7, kWidth), "   Beta          ");
  EXPECT_EQ(ScreenText(kit, kX, kY + 4, kWidth), std::string(kWidth, '\xC4'));
  // Hot keys: highlighted in items, not in the inactive row; the bar in its own colours.
  EXPECT_EQ(kit.screen.At(kX + 3, kY + 1).attr, s.menuKeyColour);
  EXPECT_EQ(kit.screen.At(kX + 4, kY + 1).attr, s.menuColour);
  EXPECT_EQ(kit.screen.At(kX + 3, kY + 7).attr, s.menuColour);
  EXPECT_EQ(kit.screen.At(kX + 3, kY + 3).attr, s.menuSelectKeyColour);
  EXPECT_EQ(kit.screen.At(kX + 4, kY + 3).attr, s.menuSelectColour);
  EXPECT_EQ(kit.screen.At(kX + kWidth - 1, kY + 3).attr, s.menuSelectColour);
  // The shadow.
  EXPECT_EQ(kit.screen.At(kX + kWidth + 1, kY + 2).attr, s.shadowColour);
  // What the user saw while the menu waited.
  EXPECT_EQ(t.terminal.Row(kY + 1), ScreenRow(kit, kY + 1));
}

TEST(PopupMenu, ShadowOnlyWhenAskedForAndSwitchedOn) {
  struct Case {
    bool argument, kitShadows, shadowed;
  } cases[] = {
      {true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "argument " << c.argument << " kit " << c.kitShadows);
    ScreenTest t;
    t.Start();
    FillSentinel(t.kit);
    t.kit.settings.shadows = c.kitShadows;
    t.terminal.PushKeys({key::kEscape});
    int choice = 2;
    PopupMenu(t.kit, -1, -1, kMenu, choice, c.argument);
    const Kit& kit = t.kit;
    // The shadow's cells: two columns right of the frame, one row below it.
    const std::pair<int, int> shadowCells[] = {
        {kX + kWidth + 1, kY}, {kX + kWidth + 2, kY + kRows}, {kX + 2, kY + kRows + 1}};
    for (auto [x, y] : shadowCells) {
      EXPECT_EQ(IsSentinel(kit, x, y), !c.shadowed) << x << "," << y;
      if (c.shadowed) {
        EXPECT_EQ(kit.screen.At(x, y).attr, kit.settings.shadowColour);
      }
    }
    EXPECT_EQ(kit.settings.shadows, c.kitShadows);
    EXPECT_EQ(kit.screen.At(kX - 1, kY - 1).ch, 0xDA);  // the frame is there either way
  }
}

TEST(PopupMenu, DividerTextIsCentredAndAMenuInTheCornerFits) {
  const char* const menu[] = {"*Wis?", "* ", "%   ~Nee  ", "-Of", "%   ~Ja", "* ", ""};
  ScreenTest t;
  t.Start();
  t.terminal.PushKeys({key::ForCharacter('j')});
  int choice = 0;
  // As the printer's question: column cols - 12, row rows - 8.
  EXPECT_EQ(PopupMenu(t.kit, 68, 17, menu, choice), key::kEnter);
  EXPECT_EQ(choice, 4);
  const Kit& kit = t.kit;
  EXPECT_EQ(ScreenText(kit, 68, 19, 8), "\xC4\xC4\xC4Of\xC4\xC4\xC4");
  EXPECT_EQ(ScreenText(kit, 68 + 2, 16, 4), "Wis?");
  EXPECT_EQ(kit.screen.At(76, 22).ch, 0xD9);
  // Frame and shadow stay clear of the status line.
  for (int x = 0; x < 80; ++x) EXPECT_EQ(kit.screen.At(x, 24).ch, 0xB0) << x;
}

}  // namespace
