#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "ui/kit.h"
#include "ui_test_util.h"

namespace {

using Keys = std::vector<KeyCode>;

// One input field, as the file-name form: the name offered, width 8.
const char* const kNameForm[] = {" Wijzig bestandenlijst ", " ", " Type de naam:", " <a", " ", ""};

TEST(FormDialog, EditingOneField) {
  const KeyCode L = key::kLeft, R = key::kRight, H = key::kHome, E = key::kEnd,
                BS = key::kBackspace, DEL = key::kDelete;
  struct Case {
    const char* what;
    const char* start;
    int capacity;
    std::vector<KeyCode> keys;
    const char* result;
  } cases[] = {
      {"the first key typed replaces the offered text", "NOTITIE", 0, Text("NIEUW"), "NIEUW"},
      {"keeping the offered text", "NOTITIE", 0, {}, "NOTITIE"},
      {"a cursor key first keeps the text: typing inserts", "NOTITIE", 0, Keys{E} + Text("2"),
       "NOTITIE2"},
      {"home then insert at the start", "ABC", 0, Keys{H} + Text("x"), "xABC"},
      {"left, backspace", "ABC", 0, {L, BS}, "AC"},
      {"home, delete", "ABC", 0, {H, DEL}, "BC"},
      {"right at the end stays", "ABC", 0, {R, R, BS}, "AB"},
      {"backspace at the start does nothing", "ABC", 0, {H, BS, BS}, "ABC"},
      {"never longer than the width without a capacity", "", 0, Text("ABCDEFGHIJ"), "ABCDEFGH"},
      {"a capacity allows more than the width", "", 12, Text("ABCDEFGHIJKLMN"), "ABCDEFGHIJK"},
      {"a full field refuses more", "ABCDEFGH", 0, Keys{E} + Text("X"), "ABCDEFGH"},
      {"inserting in the middle", "ABEF", 0, Keys{L, L} + Text("CD"), "ABCDEF"},
      {"the text is trimmed", "  ABC ", 0, {}, "ABC"},
      {"typed blanks are trimmed", "", 0, Text(" x "), "x"},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s", c.start);
    for (KeyCode k : c.keys) t.terminal.PushKey(k);
    t.terminal.PushKey(key::kEnter);
    KeyCode k = FormDialog(t.kit, -1, -1, kNameForm, {{buffer, 8, c.capacity}});
    EXPECT_EQ(k, key::kEnter) << c.what;
    EXPECT_STREQ(buffer, c.result) << c.what;
    EXPECT_EQ(t.terminal.PendingKeys(), 0u) << c.what;
  }
}

TEST(FormDialog, EndingKeys) {
  struct Case {
    KeyCode end;
    size_t left;  // keys still waiting afterwards
  } cases[] = {{key::kEscape, 1}, {key::kPgUp, 1}, {key::kPgDn, 1},
               {key::kF1, 1},     {key::kF10, 1},  {key::kEnter, 1}};
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    char buffer[16] = "n";
    t.terminal.PushKeys({c.end, key::kEnter});
    EXPECT_EQ(FormDialog(t.kit, -1, -1, kNameForm, {{buffer, 1}}), c.end);
    EXPECT_EQ(t.terminal.PendingKeys(), c.left);
  }
}

// Output fields a, b and input fields c, d; the template names d before c.
const char* const kForm[] = {
    "  Gegevens ", " ", " Map >a        : >b   ", " Tweede: <d     ", " Eerste: <c     ", " ", ""};

TEST(FormDialog, FieldsInLetterOrderAndEnterMovesOn) {
  ScreenTest t;
  t.Start();
  char a[] = "Personeel-lang", b[] = "7", c[16] = "oud", d[16] = "ander";
  // Enter in the first input field on the form (d) moves on to the next (c), Enter there ends.
  t.terminal.PushKeys({key::ForCharacter('1'), key::kEnter, key::ForCharacter('2'), key::kEnter});
  KeyCode k = FormDialog(t.kit, -1, -1, kForm, {{a, 10}, {b, 3}, {c, 5}, {d, 5}});
  EXPECT_EQ(k, key::kEnter);
  EXPECT_STREQ(d, "1");
  EXPECT_STREQ(c, "2");
  EXPECT_STREQ(a, "Personeel-lang");  // output fields are never edited

  // What was shown while the form waited for the last key.
  const int w = 22, h = 5, x = (80 - w) / 2, y = (25 - h) / 2;
  EXPECT_EQ(t.terminal.Row(y + 1).substr(x, w), " Map Personeel-: 7    ");
  EXPECT_EQ(t.terminal.Row(y + 2).substr(x, 14), " Tweede: 1    ");
  EXPECT_EQ(t.terminal.Row(y + 3).substr(x, 14), " Eerste: 2    ");
  EXPECT_EQ(t.terminal.Row(y - 1).substr(x + (w - 11) / 2, 11), "  Gegevens ");
  const KitSettings& s = t.kit.settings;
  EXPECT_EQ(t.terminal.AttrAt(x + 9, y + 3), s.fieldEntryColour);
  EXPECT_EQ(t.terminal.AttrAt(x + 9, y + 2), s.fieldColour);
  EXPECT_EQ(t.terminal.AttrAt(x + 5, y + 1), s.messageColour);
  EXPECT_TRUE(t.terminal.Shown().cursorVisible);
  EXPECT_EQ(t.terminal.Shown().cursorX, x + 10);
  EXPECT_EQ(t.terminal.Shown().cursorY, y + 3);
}

TEST(FormDialog, TabDownAndUpMoveBetweenInputFields) {
  struct Case {
    std::vector<KeyCode> moves;
    const char* c;
    const char* d;
  } cases[] = {
      {{key::kTab}, "x", "ander"},          {{key::kDown}, "x", "ander"},
      {{key::kUp}, "x", "ander"},  // up from the first wraps to the last
      {{key::kTab, key::kTab}, "oud", "x"}, {{key::kDown, key::kUp}, "oud", "x"},
  };
  for (const Case& cs : cases) {
    ScreenTest t;
    t.Start();
    char a[] = "A", b[] = "B", c[16] = "oud", d[16] = "ander";
    for (KeyCode k : cs.moves) t.terminal.PushKey(k);
    t.terminal.PushKeys({key::ForCharacter('x'), key::kEscape});
    EXPECT_EQ(FormDialog(t.kit, -1, -1, kForm, {{a, 10}, {b, 3}, {c, 5}, {d, 5}}), key::kEscape);
    EXPECT_STREQ(c, cs.c);
    EXPECT_STREQ(d, cs.d);
  }
}

TEST(FormDialog, ScreenAndCursorComeBack) {
  ScreenTest t;
  t.Start();
  Kit& kit = t.kit;
  FillSentinel(kit);
  const std::vector<Cell> before = kit.screen.Cells();
  char buffer[16] = "n";
  t.terminal.PushKeys({key::ForCharacter('j'), key::kEnter});
  EXPECT_EQ(FormDialog(kit, -1, -1, kNameForm, {{buffer, 1}}), key::kEnter);
  EXPECT_STREQ(buffer, "j");
  EXPECT_EQ(kit.screen.Cells(), before);
  EXPECT_FALSE(kit.screen.cursorVisible);
}

TEST(FormDialog, ALongTextScrollsInItsField) {
  ScreenTest t;
  t.Start();
  char buffer[32] = "";
  for (KeyCode k : Text("ABCDEFGHIJKL")) t.terminal.PushKey(k);
  t.terminal.PushKey(key::kEnter);
  // The last present is the wait for Enter, with all twelve typed.
  ASSERT_EQ(FormDialog(t.kit, -1, -1, kNameForm, {{buffer, 8, 32}}), key::kEnter);
  EXPECT_STREQ(buffer, "ABCDEFGHIJKL");
  const int w = 23, x = (80 - w) / 2, y = (25 - 4) / 2;
  const std::string shown = t.terminal.Row(y + 2).substr(x + 1, 8);
  EXPECT_EQ(shown, "FGHIJKL ");
  EXPECT_EQ(t.terminal.Shown().cursorX, x + 1 + 7);
}

// The offered text is seen from its start, with the cursor in the field, until it is touched.
TEST(FormDialog, AnOfferedNameIsShownWhole) {
  struct Case {
    const char* offered;
    std::vector<KeyCode> keys;  // before the screen is looked at
    const char* shown;
    int cursor;  // column in the field
  } cases[] = {
      {"VERGADER", {}, "VERGADER", 7},
      {"VERLOF", {}, "VERLOF  ", 6},
      {"LANGENAAM", {}, "LANGENAA", 7},
      {"VERGADER", {key::kEnd}, "ERGADER ", 7},  // touched: the cursor goes behind the text
      {"VERGADER", {key::kLeft}, "VERGADER", 7},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", c.offered);
    for (KeyCode k : c.keys) t.terminal.PushKey(k);
    t.terminal.PushKey(key::kEscape);
    ASSERT_EQ(FormDialog(t.kit, -1, -1, kNameForm, {{buffer, 8, 32}}), key::kEscape);
    const int w = 23, x = (80 - w) / 2, y = (25 - 4) / 2;
    EXPECT_EQ(t.terminal.Row(y + 2).substr(x + 1, 8), c.shown) << c.offered;
    EXPECT_EQ(t.terminal.Shown().cursorX, x + 1 + c.cursor) << c.offered;
    EXPECT_STREQ(buffer, c.offered);
  }
}

}  // namespace

namespace {

// A field takes its marker's place and the blanks behind it that it needs; a narrow field closes
// the line up and a wide one without room pushes the rest on.
TEST(FormDialog, FieldsTakeTheRoomOfTheirMarkers) {
  struct Case {
    const char* line;
    const char* text;
    int width;
    const char* shown;
  } cases[] = {
      {" Updaten? <a (j/n) ", "n", 1, " Updaten? n (j/n) "},
      {" Map >a        : ", "Personeel-lang", 10, " Map Personeel-: "},
      {" Tal: >a        ", "3000", 4, " Tal: 3000      "},
      {" >a: rest", "ABCDE", 5, " ABCDE: rest"},
      {" >a   |", "AB", 4, " AB   |"},
  };
  for (const Case& c : cases) {
    ScreenTest t;
    t.Start();
    const char* const form[] = {"T", c.line, ""};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", c.text);
    t.terminal.PushKeys({key::kEscape});
    FormDialog(t.kit, 0, 5, form, {{buffer, c.width}});
    EXPECT_EQ(t.terminal.Row(5).substr(0, std::strlen(c.shown)), c.shown) << c.line;
    EXPECT_EQ(static_cast<uint8_t>(t.terminal.Row(5)[std::strlen(c.shown)]), 0xB3) << c.line;
  }
}

}  // namespace
