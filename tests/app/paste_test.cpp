// A paste in the whole program: on every screen that does not take text it changes nothing (the
// same screens, the same files as without it, where typing its bytes would act); in a form's
// field and in the editor it is typed text that never submits, saves or ends anything.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/main_menu.h"
#include "app_fixture.h"

namespace {

// What the user does: a key, or a paste of text.
struct Input {
  Input(KeyCode k) : key(k) {}  // NOLINT: a key stands for itself in a road
  KeyCode key;
  std::string paste;
  bool pasted = false;
};
Input Paste(std::string text) {
  Input in(key::kNone);
  in.paste = std::move(text);
  in.pasted = true;
  return in;
}

// A road taken with its pastes left out, pasted, or with their bytes typed as keys.
enum class How { kWithout, kPasted, kTyped };

struct Outcome {
  std::vector<std::string> reads;  // the screen at every wait for a key
  std::string config, newNote;
  int bells = 0;
};

const std::string kConfig = "0\r\nAlpha\r\n";

// The program started (with its banner) in a folder with one subdirectory of two notes; the road,
// then Escape until it ends.
Outcome Take(const std::vector<Input>& road, How how) {
  AppTest t;
  t.dir.Write("VINDBAK.CFG", kConfig);
  std::string note;
  for (int i = 0; i < 40; ++i) note += "Regel " + std::to_string(i) + " van de lange notitie\r\n";
  t.dir.Write("Alpha/A.VBK", "Eerste ~Rooster~\r\n" + note);
  t.dir.Write("Alpha/B.VBK", "Tweede ~Sleutel~\r\n");
  for (const Input& in : road) {
    if (!in.pasted) {
      t.terminal.PushKey(in.key);
    } else if (how == How::kPasted) {
      t.terminal.PushPaste(in.paste);
    } else if (how == How::kTyped) {
      for (unsigned char b : in.paste) t.terminal.PushKey(key::ForCharacter(b));
    }
  }
  Outcome out;
  EXPECT_EQ(RunVindbak(t.kit, 1), 0);
  for (const auto& r : t.terminal.reads) out.reads.push_back(r.text);
  out.config = t.dir.Read("VINDBAK.CFG");
  if (t.dir.Exists("Alpha/NIEUW.VBK")) out.newNote = t.dir.Read("Alpha/NIEUW.VBK");
  out.bells = t.terminal.bells;
  return out;
}

TEST(PasteInTheProgram, WhereNoTextIsTypedItChangesNothing) {
  using key::kEnter, key::kNone;
  struct Case {
    const char* where;
    std::vector<Input> road;  // the first key (kNone) lets the banner's time run out
  } cases[] = {
      {"the banner", {Paste("x\r"), kNone}},
      {"the main menu", {kNone, Paste("Configuratie: Epson\n")}},
      {"the information box", {kNone, Ch('i'), Paste("x\r")}},
      {"the configuration menu", {kNone, Ch('c'), Paste("E\r")}},
      {"the submenu", {kNone, Ch('a'), Paste("Tekst\r")}},
      {"the file list", {kNone, Ch('a'), Ch('t'), Paste("B\r\x1b[21~")}},
      {"the viewer", {kNone, Ch('a'), Ch('t'), kEnter, Paste("\r \x1b[6~\x1b[B")}},
      {"the keyword list", {kNone, Ch('a'), Ch('v'), Paste("Sleutel\r")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Outcome without = Take(c.road, How::kWithout);
    Outcome pasted = Take(c.road, How::kPasted);
    Outcome typed = Take(c.road, How::kTyped);
    EXPECT_EQ(pasted.reads, without.reads);
    EXPECT_EQ(pasted.config, without.config);
    EXPECT_EQ(pasted.bells, 0);
    // The same bytes typed do act there: the paste is one that could have done harm.
    EXPECT_NE(typed.reads, without.reads);
  }
  // Typed in the main menu, the paste chooses Epson and rewrites the configuration.
  EXPECT_NE(Take({kNone, Paste("Configuratie: Epson\n")}, How::kTyped).config, kConfig);
}

TEST(PasteInTheProgram, InTheNameFormAndTheEditorItIsTypedTextThatNeverEnds) {
  using key::kEnter, key::kEscape, key::kF10, key::kNone;
  Outcome run = Take({kNone, Ch('a'), Ch('t'), key::kF5,
                      // The name typed over the offered one; its line end submits nothing.
                      Paste("nieuw\r\n"), kEnter,
                      // In the editor: two lines, a Ctrl-Y, a Tab, an F10 and a euro sign.
                      Paste("Een ~Plak~\r\nTwee\x19\tdrie\x1b[21~ \xe2\x82\xac!"), kF10, kEscape},
                     How::kPasted);
  EXPECT_EQ(run.newNote, "Een ~Plak~\r\nTwee    drie[21~ !\r\n");
  EXPECT_EQ(run.bells, 1);
  EXPECT_EQ(run.config, kConfig);
  // The index follows the saved note, as after typing.
  bool listed = false;
  for (const std::string& screen : run.reads)
    listed |= screen.find("Nieuw.vbk") != std::string::npos;
  EXPECT_TRUE(listed);
}

}  // namespace
