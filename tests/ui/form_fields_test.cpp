// The form's parts without a screen: the template laid out, and an input field edited by keys
// with the cursor and the scroll the dialog would show.
#include "ui/form_fields.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ui_test_util.h"

namespace {

// Fields come back in the order their markers stand in the template, d before c, while a marker's
// letter picks the entry of the fields array. Lines are counted from the first one after the
// title, and '<' makes an input field, '>' an output field.
TEST(FormLayout, FieldsStandWhereTheirMarkersStood) {
  // Output fields a, b and input fields c, d; the template names d before c; "<e" has no field.
  const char* const tmpl[] = {"  Gegevens ", " Map >a        : >b   ", " Tweede: <d   <e",
                              " Eerste: <c", ""};
  char a[] = "Personeel", b[] = "7", c[8] = "", d[8] = "";
  const FormField fields[] = {{a, 10}, {b, 3}, {c, 5}, {d, 2}};
  const form::FormLayout layout = form::LayOutForm(tmpl, fields);
  EXPECT_STREQ(layout.title, "  Gegevens ");
  const std::vector<std::string> lines = {" Map           :      ", " Tweede:      <e",
                                          " Eerste:      "};
  EXPECT_EQ(layout.lines, lines);
  EXPECT_EQ(layout.width, 22);
  struct Want {
    int line, column;
    const char* buffer;
    bool input;
  } want[] = {{0, 5, a, false}, {0, 17, b, false}, {1, 9, d, true}, {2, 9, c, true}};
  ASSERT_EQ(layout.fields.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layout.fields[i].line, want[i].line);
    EXPECT_EQ(layout.fields[i].column, want[i].column);
    // Compares addresses, not text: the laid-out field must point at the caller's own buffer, and
    // c and d hold the same empty text.
    EXPECT_EQ(layout.fields[i].field.buffer, want[i].buffer);
    EXPECT_EQ(layout.fields[i].input, want[i].input);
  }
  // A title wider than every line sets the width; an empty template has no lines.
  const char* const wide[] = {" Een titel breder dan de regel ", " <a", ""};
  EXPECT_EQ(form::LayOutForm(wide, fields).width, 31);
  const char* const none[] = {""};
  const form::FormLayout empty = form::LayOutForm(none, fields);
  EXPECT_TRUE(empty.lines.empty());
  EXPECT_TRUE(empty.fields.empty());
  EXPECT_STREQ(empty.title, "");
}

TEST(FieldEdit, KeysMoveTheCursorAndScrollTheText) {
  using Keys = std::vector<KeyCode>;
  const KeyCode L = key::kLeft, R = key::kRight, H = key::kHome, E = key::kEnd,
                BS = key::kBackspace, DEL = key::kDelete;
  // The column is pos less scroll, but at most 7, the last of the 8 cells. Twelve letters typed
  // give pos 12, scroll 5, column 7. An untouched LANGENAAM has pos 9 and scroll 0, yet its column
  // stays 7.
  struct Case {
    const char* what;
    const char* offered;
    int capacity;  // the field is 8 wide
    Keys keys;
    const char* text;
    int pos, scroll, column;
  } cases[] = {
      {"an offered text is shown from its start", "LANGENAAM", 32, {}, "LANGENAAM", 9, 0, 7},
      {"a short offered text: the cursor behind it", "VERLOF", 0, {}, "VERLOF", 6, 0, 6},
      {"typing past the width scrolls", "", 32, Text("ABCDEFGHIJKL"), "ABCDEFGHIJKL", 12, 5, 7},
      {"Left inside the shown cells does not scroll", "", 32, Text("ABCDEFGHIJKL") + Keys{L},
       "ABCDEFGHIJKL", 11, 5, 6},
      {"Home scrolls back to the start", "", 32, Text("ABCDEFGHIJKL") + Keys{H}, "ABCDEFGHIJKL", 0,
       0, 0},
      {"Right past the last cell scrolls by one", "", 32,
       Text("ABCDEFGHIJKL") + Keys{H, R, R, R, R, R, R, R, R, R}, "ABCDEFGHIJKL", 9, 2, 7},
      {"a full field keeps the cursor on its last character", "ABCDEFGH", 0, Keys{E}, "ABCDEFGH", 8,
       0, 7},
      {"a touched long text: End shows its end", "VERGADERING", 32, Keys{E}, "VERGADERING", 11, 4,
       7},
      {"Delete at the end does nothing", "ABC", 0, Keys{E, DEL}, "ABC", 3, 0, 3},
      {"Backspace takes the character before the cursor", "ABCD", 0, Keys{L, BS}, "ABD", 2, 0, 2},
      {"a fresh text replaced by the first character", "OUD", 0, Text("n"), "n", 1, 0, 1},
      {"an unknown key keeps the text: typing then inserts", "AB", 0, Keys{key::kF1} + Text("c"),
       "ABc", 3, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s", c.offered);
    FormField f{buffer, 8, c.capacity};
    // As the dialog does: the cursor behind the offered text, its column found after each key.
    form::FieldEdit edit;
    edit.pos = static_cast<int>(std::strlen(buffer));
    // Found once before the first key, because the cases without keys check this value.
    int column = form::CursorColumn(f, edit);
    for (KeyCode k : c.keys) {
      form::EditField(f, edit, k);
      column = form::CursorColumn(f, edit);
    }
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(edit.pos, c.pos);
    EXPECT_EQ(edit.scroll, c.scroll);
    EXPECT_EQ(column, c.column);
  }
}

// With capacity 0 the width is the limit; otherwise it is the capacity less one for the
// terminating zero, even when that is below the width, as 5 and 5 give 4.
TEST(FieldEdit, NeverLongerThanTheRoomOfItsBuffer) {
  struct Case {
    int width, capacity, most;
  } cases[] = {{8, 0, 8}, {8, 12, 11}, {1, 0, 1}, {5, 5, 4}};
  for (const Case& c : cases) {
    char buffer[16] = "";
    FormField f{buffer, c.width, c.capacity};
    EXPECT_EQ(form::MaxLength(f), c.most);
    form::FieldEdit edit;
    // Fifteen letters are more than the largest limit, 11, and with the terminator they still fit
    // the 16 bytes of the buffer.
    for (KeyCode k : Text("ABCDEFGHIJKLMNO")) form::EditField(f, edit, k);
    EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(c.most)) << c.width << "/" << c.capacity;
    EXPECT_EQ(edit.pos, c.most);
  }
}

}  // namespace
