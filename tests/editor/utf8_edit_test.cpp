// Editing a note written in UTF-8: it is edited in code page 437 and saved as UTF-8, every
// character CP437 lacks kept where it stands, every byte the user did not change unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/edit_entry.h"
#include "editor_fixture.h"
#include "platform/note_text.h"
#include "support/test_env.h"

namespace {

using key::kBackspace, key::kDelete, key::kDown, key::kEnd, key::kEnter, key::kEscape, key::kF10,
    key::kHome, key::kLeft, key::kRight, key::kUp;

KeyCode Char(uint8_t c) {
  return key::ForCharacter(c);
}
constexpr KeyCode kCtrlY = 0x1519;

const std::string kEuro = "\xE2\x82\xAC", kDash = "\xE2\x80\x94", kArrow = "\xE2\x86\x92",
                  kSection = "\xC2\xA7", kSquare = "\xE2\x96\xA0", kSmile = "\xE2\x98\xBA";

// A note with what is hard to keep: accented letters, characters CP437 lacks, the glyphs of the
// control range beside a real control character, a real black square, a character beyond the BMP.
const std::string kNote = "Ingredi\xC3\xABnten " + kEuro + " 5 " + kDash + " cr\xC3\xA8me\r\n" +
                          kSection + " 3 " + kArrow + " " + kSmile + "\x01 " + kSquare +
                          " \xF0\x9F\x8D\xB0\r\n" + "~br\xC3\xBBl\xC3\xA9" + "e~ " + kEuro + "\r\n";

KeyCode Edit(EditorTest& t, const char* fileName, std::vector<KeyCode> keys) {
  for (KeyCode k : keys) t.terminal.PushKey(k);
  return EditTextFile(t.kit, 1, 1, 78, 22, 30000, dos::Resolve(fileName), fileName, 4, nullptr);
}

TEST(Utf8Edit, SavedUnchangedTheNoteKeepsEveryByte) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"the hard characters", kNote},
      {"a byte order mark", "\xEF\xBB\xBF" + kNote},
      {"only stand-ins", kEuro + kDash + kEuro + "\r\n" + kDash + "\r\n"},
      {"a code page 437 note", "Financi\x89n \xFE \x15 \x01\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("N.VBK", c.bytes);
    EditorTest t;
    // A change mark and back: the text is saved as it stands.
    EXPECT_EQ(Edit(t, "N.VBK", {Char('x'), kBackspace, kDown, kEnd, kF10}), kF10);
    EXPECT_EQ(dir.Read("N.VBK"), c.bytes);
  }
}

TEST(Utf8Edit, EditsChangeOnlyWhatTheyTouch) {
  // Line 0: "a€b—c"; line 1: "x■y" with a real black square; line 2: "§z".
  const std::string note =
      "a" + kEuro + "b" + kDash + "c\r\nx" + kSquare + "y\r\n" + kSection + "z\r\n";
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    std::string expected;
  } cases[] = {
      {"a letter typed between kept characters",
       {kRight, kRight, Char('Q')},
       "a" + kEuro + "Qb" + kDash + "c\r\nx" + kSquare + "y\r\n" + kSection + "z\r\n"},
      {"a typed black square beside a kept euro",
       {kRight, Char(0xFE)},
       "a" + kSquare + kEuro + "b" + kDash + "c\r\nx" + kSquare + "y\r\n" + kSection + "z\r\n"},
      {"Backspace over the euro",
       {kRight, kRight, kBackspace},
       "ab" + kDash + "c\r\nx" + kSquare + "y\r\n" + kSection + "z\r\n"},
      {"Del on the dash",
       {kRight, kRight, kRight, kDelete},
       "a" + kEuro + "bc\r\nx" + kSquare + "y\r\n" + kSection + "z\r\n"},
      {"Enter between them",
       {kRight, kRight, kEnter},
       "a" + kEuro + "\r\nb" + kDash + "c\r\nx" + kSquare + "y\r\n" + kSection + "z\r\n"},
      {"Backspace joins two lines",
       {kDown, kBackspace},
       "a" + kEuro + "b" + kDash + "cx" + kSquare + "y\r\n" + kSection + "z\r\n"},
      {"Del at the end joins",
       {kEnd, kDelete},
       "a" + kEuro + "b" + kDash + "cx" + kSquare + "y\r\n" + kSection + "z\r\n"},
      {"Ctrl-Y on the first line", {kCtrlY}, "x" + kSquare + "y\r\n" + kSection + "z\r\n"},
      {"Ctrl-Y after an edit in the line",
       {kRight, Char(0xFE), kCtrlY},
       "x" + kSquare + "y\r\n" + kSection + "z\r\n"},
      {"Ctrl-End cuts the kept characters",
       {kRight, kRight, key::kCtrlEnd},
       "a" + kEuro + "\r\nx" + kSquare + "y\r\n" + kSection + "z\r\n"},
      {"edits on two lines",
       {kDown, kRight, kDelete, kDown, kHome, kDelete},
       "a" + kEuro + "b" + kDash + "c\r\nxy\r\nz\r\n"},
      {"the section sign typed as a glyph, Ctrl-U as a control",
       {kDown, kDown, 0x0015, 0x1615},
       "a" + kEuro + "b" + kDash + "c\r\nx" + kSquare + "y\r\n" + kSection + "\x15" + kSection +
           "z\r\n"},
      {"an arrow typed as a glyph",
       {kDown, kEnd, 0x0018},
       "a" + kEuro + "b" + kDash + "c\r\nx" + kSquare + "y\xE2\x86\x91\r\n" + kSection + "z\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("N.VBK", note);
    EditorTest t;
    std::vector<KeyCode> keys = c.keys;
    keys.push_back(kF10);
    EXPECT_EQ(Edit(t, "N.VBK", keys), kF10);
    EXPECT_EQ(dir.Read("N.VBK"), c.expected);
  }
}

TEST(Utf8Edit, GlyphsOfTheControlRangeTypedAreText) {
  // Typed as characters (no scan code) "↓", "◘" and "⌂" are inserted, not Ctrl-Y, Backspace and
  // Del; "→" would be the end-of-text byte and is not taken.
  const std::vector<KeyCode> keys = {kEnd, 0x0019, 0x0008, 0x007F, 0x001A, 0x000A, kF10};
  struct Case {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"UTF-8", "a\xC3\xA9\r\n", "a\xC3\xA9\xE2\x86\x93\xE2\x97\x98\xE2\x8C\x82\r\n"},
      {"code page 437", "a\x82\r\n", "a\x82\x19\x08\x7F\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("N.VBK", c.before);
    EditorTest t;
    EXPECT_EQ(Edit(t, "N.VBK", keys), kF10);
    EXPECT_EQ(dir.Read("N.VBK"), c.after);
  }
}

TEST(Utf8Edit, TypingAtTheEndOfALongLineKeepsItOneLineWithItsKeptCharacters) {
  TempDir dir;
  // 70 letters, a blank, then "€€": a UTF-8 note keeps its lines as typed, however long.
  dir.Write("N.VBK", std::string(70, 'a') + " " + kEuro + kEuro + "\r\n" + kDash + "\r\n");
  EditorTest t;
  std::vector<KeyCode> keys = {kEnd};
  for (int i = 0; i < 8; ++i) keys.push_back(Char('b'));
  keys.push_back(kF10);
  EXPECT_EQ(Edit(t, "N.VBK", keys), kF10);
  EXPECT_EQ(dir.Read("N.VBK"),
            std::string(70, 'a') + " " + kEuro + kEuro + "bbbbbbbb\r\n" + kDash + "\r\n");
}

TEST(Utf8Edit, TheEditorShowsTheNoteInCodePage437) {
  TempDir dir;
  dir.Write("N.VBK", kNote);
  EditorTest t;
  EXPECT_EQ(Edit(t, "N.VBK", {kEscape}), kEscape);
  EXPECT_EQ(t.Row(1).substr(1, 24), "Ingredi\x89nten \xFE 5 \xFE cr\x8Ame");
  EXPECT_EQ(t.Row(2).substr(1, 12), "\x15 3 \xFE \x01\x01 \xFE \xFE");
  EXPECT_EQ(dir.Read("N.VBK"), kNote);
}

TEST(Utf8Edit, TheTextBufferKeepsOneCodePointPerAmbiguousByte) {
  // Through a long walk of edits, the kept code points match the ambiguous bytes of the text.
  TempDir dir;
  dir.Write("N.VBK", kNote + kNote);
  EditorTest t;
  t.s.left = t.s.top = 1;
  t.s.width = 78;
  t.s.height = 22;
  ASSERT_TRUE(AllocateText(t.s, 100));
  ASSERT_EQ(LoadTextFile(t.s, dos::Resolve("N.VBK")), LoadResult::Loaded);
  ASSERT_EQ(t.s.encoding, notetext::Encoding::kUtf8);
  std::vector<KeyCode> keys = {
      kDown,  kHome,  kDelete, kDelete, kDelete,       kDelete, kDelete, kEnter,  kBackspace,
      kUp,    kEnd,   kDelete, kRight,  kCtrlY,        0x0015,  Char(1), kLeft,   kBackspace,
      kRight, kRight, kRight,  kRight,  key::kCtrlEnd, kDown,   kHome,   kDelete, Char(0xFE)};
  for (KeyCode k : keys) t.terminal.PushKey(k);
  t.terminal.PushKey(kF10);
  t.terminal.onRead = [&](int) {
    size_t count = 0;
    for (int i = 0; i < t.s.lineCount; ++i) {
      const char* text = t.s.lineDirty && i == t.s.heldLine ? t.s.lineBuffer : LineText(t.s, i);
      count += notetext::CountAmbiguous(text);
    }
    EXPECT_EQ(count, t.s.keptCodes.size());
  };
  EXPECT_EQ(RunEditor(t.kit, t.s, "", nullptr), kF10);
  // What a stop signal leaves behind is UTF-8 too, holding every kept character.
  ASSERT_TRUE(WriteRecoveryFile(t.s, dos::Resolve("N.VBK")));
  std::string kept = dir.Read("N.VBK.herstel");
  EXPECT_EQ(notetext::Detect(kept), notetext::Encoding::kUtf8);
  notetext::Kept back;
  notetext::Decode(kept, back);
  EXPECT_EQ(back.codes, t.s.keptCodes);
}

}  // namespace
