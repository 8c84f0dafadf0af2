// A paste in the editor: its text goes in as if its characters had been typed, and nothing in it
// acts as a key.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "editor/run_editor.h"
#include "editor/text_buffer.h"
#include "editor_fixture.h"
#include "index/screen_rig.h"
#include "terminal/headless_terminal.h"

namespace {

using Strings = std::vector<std::string>;

// The cast keeps a byte of 0x80 or more from being sign-extended where char is signed, so that it
// reaches the key code as one byte.
KeyCode Char(char c) {
  return key::ForCharacter(static_cast<uint8_t>(c));
}

// What the user does: a key, or a paste of text.
struct Input {
  Input(KeyCode k) : key(k) {}  // NOLINT: a key stands for itself in a script
  static Input Paste(std::string text) {
    Input in(key::kNone);
    in.paste = std::move(text);
    // This flag, not the length of the text, tells a paste from a key, so even an empty paste is
    // sent as a paste.
    in.pasted = true;
    return in;
  }
  KeyCode key;
  std::string paste;
  bool pasted = false;
};
Input Paste(std::string text) {
  return Input::Paste(std::move(text));
}

TEST(PasteInTheEditor, GoesInAsTypedTextAndNeverActs) {
  // The control byte case gives its length, 8, because the text holds a NUL: built from the bare
  // literal the string would end there and lose the a behind it.
  struct Case {
    const char* what;
    Strings text;
    std::vector<Input> inputs;  // F10 follows
    Strings lines;
    int cursorLine, cursorColumn;
    // One paste rings at most once in these cases: the euro and the dash both lack a code page 437
    // byte, yet one bell is expected, and the three characters that remain leave the cursor at
    // column 3.
    int bells;
  } cases[] = {
      {"CR LF, CR and LF each end one line",
       {"x"},
       {Paste("a\r\nb\rc\nd")},
       {"a", "b", "c", "dx"},
       3,
       1,
       0},
      {"control bytes neither delete nor join nor end the text",
       {"keep", "next"},
       {Paste(std::string("\x19\x08\x7f\x1a\x1b\x0c\x00"
                          "a",
                          8))},
       {"akeep", "next"},
       0,
       1,
       0},
      {"an F-key or cursor sequence inside is its text without the Escape",
       {""},
       {Paste("\x1b[21~\x1b[A")},
       {"[21~[A"},
       0,
       6,
       0},
      {"Tab as Tab", {"b"}, {Paste("a\tz")}, {"a   zb"}, 0, 5, 0},
      {"UTF-8 as code page 437; what it lacks is left out with one bell",
       {""},
       {Paste("\xc3\xab\xe2\x82\xac\xe2\x96\xba\xe2\x80\x94!")},
       {"\x89\x10!"},
       0,
       3,
       1},
      {"a long line wraps as typing wraps",
       {""},
       {Paste(Repeat('x', 100))},
       {Repeat('x', 78), Repeat('x', 22)},
       1,
       22,
       0},
      {"the user's keys after a paste act after it",
       {"z"},
       {Paste("ab"), key::kHome, Char('x')},
       {"xabz"},
       0,
       1,
       0},
      {"in the key help a paste is dropped",
       {"z"},
       {key::kF1, Paste("q\r"), key::kEnter},
       {"z"},
       0,
       0,
       0},
  };
  for (const Case& c : cases) {
    EditorTest t;
    t.SetText({});
    for (const std::string& l : c.text) ASSERT_TRUE(AppendLine(t.s, l.data(), l.size()));
    for (const Input& in : c.inputs) {
      if (in.pasted)
        t.terminal.PushPaste(in.paste);
      else
        t.terminal.PushKey(in.key);
    }
    t.terminal.PushKey(key::kF10);
    EXPECT_EQ(RunEditor(t.kit, t.s, "", nullptr), key::kF10) << c.what;
    EXPECT_EQ(t.Lines(), c.lines) << c.what;
    EXPECT_EQ(t.s.cursorLine, c.cursorLine) << c.what;
    EXPECT_EQ(t.s.cursorColumn, c.cursorColumn) << c.what;
    EXPECT_EQ(t.terminal.bells, c.bells) << c.what;
    // The return value alone cannot show this: ESC [21~ is what many terminals send for F10, so a
    // paste that acted would also end the editor with F10, but it would leave the user's own F10
    // unread.
    EXPECT_EQ(t.terminal.PendingKeys(), 0u) << c.what << ": the user's F10 ended the editor";
  }
}

// A paste of about 100 KB goes in whole, and the key typed after it lands at its end.
TEST(PasteInTheEditor, ALargePasteGoesInWholeAndTheNextKeyFollowsIt) {
  ScreenRig<HeadlessTerminal> rig;
  VideoStart(rig.kit);
  EditorState s;
  s.left = 1;
  s.top = 1;
  s.width = 78;
  s.height = 22;
  s.tabSize = 4;
  // The capacity counts lines, not bytes: 3000 leaves room for the 1701 lines of this paste.
  ASSERT_TRUE(AllocateText(s, 3000));
  Strings want;
  std::string text;
  for (int i = 0; i < 1700; ++i) {
    char line[80];
    // Each line is 12 + 50 = 62 characters, short enough for the window of 78 that nothing wraps.
    // With CR LF that makes 64 bytes, so 1700 lines and EINDE come to 108805 bytes.
    std::snprintf(line, sizeof line, "regel %05d %s", i, Repeat('a', 50).c_str());
    want.push_back(line);
    text += line;
    text += "\r\n";
  }
  text += "EINDE";
  // The paste has no line end behind EINDE, so the X typed next must join that last line.
  want.push_back("EINDEX");
  ASSERT_GT(text.size(), 100000u);
  rig.terminal.PushPaste(text);
  rig.terminal.PushKeys({Char('X'), key::kF10});
  EXPECT_EQ(RunEditor(rig.kit, s, "", nullptr), key::kF10);
  Strings lines;
  for (int i = 0; i < s.lineCount; ++i) lines.emplace_back(LineText(s, i));
  EXPECT_EQ(lines, want);
  ReleaseText(s);
}

}  // namespace
