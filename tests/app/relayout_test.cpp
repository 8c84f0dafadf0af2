// The program's screens when the terminal gets other rows: the screen in use is laid out again
// for them, the screens under it too, and no key is lost or taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app_fixture.h"

namespace {

// Sixty lines, a keyword on the first: more than a page at every size tried.
std::string LongNote() {
  std::string text = "  Regel 1 ~Sleutel~\r\n";
  for (int i = 2; i <= 60; ++i) text += "  Regel " + std::to_string(i) + "\r\n";
  return text;
}

class RelayoutTest : public AppTest, public ::testing::Test {
 protected:
  RelayoutTest() {
    dir.Write("VINDBAK.CFG", "1\r\nGebouwen\r\n");
    dir.Write("Gebouwen/LANG.VBK", LongNote());
    Names({"Gebouwen"});
    Start();
  }
  void Run() { MainMenu(kit, config(), session(), table()); }
  // The key read that waited at rows rows first, or -1.
  int FirstReadAt(int rows) const {
    for (size_t i = 0; i < terminal.reads.size(); ++i)
      if (terminal.reads[i].screen.Rows() == rows) return static_cast<int>(i);
    return -1;
  }
  std::string Note() const { return dir.Read("Gebouwen/LANG.VBK"); }
};

int RowWith(const Screen& screen, const std::string& text) {
  for (int y = 0; y < screen.Rows(); ++y)
    if (RowText(screen, y).find(text) != std::string::npos) return y;
  return -1;
}

TEST_F(RelayoutTest, EveryScreenIsLaidOutForTheNewRowsAndAsItWasBackAtTwentyFive) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;  // from the main menu to the screen
    const char* marker;         // text of the screen itself
    const char* lastRow;        // its status line, on the bottom row at every size
    uint8_t frameCorner;        // the bottom left corner of a full-screen frame above it; 0: none
  } cases[] = {
      {"main menu", {}, "Hoofdmenu", "Escape Stop", 0},
      {"information", {Ch('I')}, "VINDBAK.EXE is een programma", "Enter", 0},
      {"configuration", {Ch('C')}, "Epson-compatible printer.", "Escape Stop", 0},
      {"submenu", {Ch('G')}, "Bijwerken van VINDBAK.DAT", "Escape Stop", 0},
      {"index form", {Ch('G'), Ch('B')}, "Gegevens van VINDBAK.DAT", "Escape Stop", 0},
      {"file list", {Ch('G'), Ch('T')}, "Lang.vbk", "F5 Wijzigen", 0},
      {"keyword list", {Ch('G'), Ch('V')}, "Sleutel", "Escape Stop", 0},
      {"viewer", {Ch('G'), Ch('T'), key::kEnter}, "Regel 1", "Escape Stop", 0xC8},
      {"editor", {Ch('G'), Ch('T'), key::kF5, key::kEnter}, "Regel 1", "F10 Bewaar", 0xC0},
  };
  for (const Case& c : cases) {
    for (int rows : {24, 40}) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(rows) + " rows");
      terminal.reads.clear();
      for (KeyCode k : c.keys) terminal.PushKey(k);
      terminal.PushResize(rows);
      terminal.PushResize(25);
      Run();  // the keys run out: Escape leaves every screen
      const int at = FirstReadAt(rows);
      ASSERT_GT(at, 0);
      ASSERT_LT(at + 1, static_cast<int>(terminal.reads.size()));
      const Screen& before = terminal.reads[static_cast<size_t>(at) - 1].screen;
      const Screen& resized = terminal.reads[static_cast<size_t>(at)].screen;
      const Screen& back = terminal.reads[static_cast<size_t>(at) + 1].screen;
      ASSERT_GE(RowWith(before, c.marker), 0) << ScreenText(before);
      EXPECT_GE(RowWith(resized, c.marker), 0) << ScreenText(resized);
      EXPECT_NE(RowText(resized, rows - 1).find(c.lastRow), std::string::npos)
          << ScreenText(resized);
      if (c.frameCorner) {
        EXPECT_EQ(resized.At(0, rows - 2).ch, c.frameCorner) << ScreenText(resized);
      }
      EXPECT_EQ(back.Cells(), before.Cells()) << ScreenText(back);
      EXPECT_EQ(back.cursorVisible, before.cursorVisible);
      if (before.cursorVisible) {
        EXPECT_EQ(back.cursorX, before.cursorX);
        EXPECT_EQ(back.cursorY, before.cursorY);
      }
    }
  }
}

TEST_F(RelayoutTest, TheBannerStaysCentredAndItsTimeRunsOn) {
  terminal.PushResize(40);
  const int64_t shown = clock.Millis();
  ShowBanner(kit, palettes());
  EXPECT_EQ(clock.Millis() - shown, TicksToMillis(50)) << "a resize is no key and adds no time";
  ASSERT_EQ(terminal.reads.size(), 2u);
  const Screen& before = terminal.reads[0].screen;
  const Screen& after = terminal.reads[1].screen;
  ASSERT_EQ(after.Rows(), 40);
  // The frame and the word, moved down by half the rows added.
  for (int y = 0; y < 25; ++y)
    EXPECT_EQ(RowText(after, y + 7), RowText(before, y)) << "row " << y << "\n"
                                                         << ScreenText(after);
}

TEST_F(RelayoutTest, TheViewersPageFollowsTheRowsAndKeepsItsIndicatorRight) {
  struct Case {
    int rows;
    std::vector<KeyCode> keys;  // in the viewer, before the resize
    const char* indicator;
    const char* firstRow;  // on row 3, the first text row
    const char* lastRow;   // on the last text row, rows - 3
  } cases[] = {
      {24, {}, "BOF", "Regel 1", "Regel 19"},
      {40, {}, "BOF", "Regel 1", "Regel 35"},
      {40, {key::kEnd}, "EOF", "Regel 26", "Regel 60"},
      {24, {key::kDown, key::kDown}, "3", "Regel 3", "Regel 21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, indicator " + c.indicator);
    terminal.reads.clear();
    Keys({Ch('G'), Ch('T'), key::kEnter});
    for (KeyCode k : c.keys) terminal.PushKey(k);
    terminal.PushResize(c.rows);
    // A page key after the resize moves by the new page.
    terminal.PushKey(key::kHome);
    terminal.PushKey(key::kPgDn);
    terminal.PushResize(25);  // for the next case
    Run();
    const int at = FirstReadAt(c.rows);
    ASSERT_GE(at, 0);
    const Screen& s = terminal.reads[static_cast<size_t>(at)].screen;
    EXPECT_NE(RowText(s, 1).find(c.indicator), std::string::npos) << ScreenText(s);
    EXPECT_NE(RowText(s, 3).find(std::string(c.firstRow) + " "), std::string::npos)
        << ScreenText(s);
    EXPECT_NE(RowText(s, c.rows - 3).find(std::string(c.lastRow) + " "), std::string::npos)
        << ScreenText(s);
    const Screen& paged = terminal.reads[static_cast<size_t>(at) + 2].screen;
    // A page on, as far as the last page: 20 on 25 rows, 35 on 40 (the last page begins at 26).
    const int page = c.rows - 5;
    const std::string pageTop = "Regel " + std::to_string(std::min(page, 60 - page) + 1) + " ";
    EXPECT_NE(RowText(paged, 3).find(pageTop), std::string::npos) << ScreenText(paged);
  }
}

TEST_F(RelayoutTest, TheViewerKeepsThePageItsReaderChoseThroughEverySize) {
  struct Step {
    int rows;
    const char* indicator;
    const char* firstRow;  // on row 3
  };
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;  // in the viewer at 25 rows
    std::vector<Step> steps;    // a resize each, and the page then
  } cases[] = {
      {"at the end, taller and back",
       {key::kEnd},
       {{40, "EOF", "Regel 26"}, {25, "EOF", "Regel 41"}}},
      {"at the end, shorter and back",
       {key::kEnd},
       {{24, "EOF", "Regel 42"}, {25, "EOF", "Regel 41"}}},
      {"near the end, pulled up by a taller screen",
       std::vector<KeyCode>(30, key::kDown),
       {{40, "EOF", "Regel 26"}, {24, "31", "Regel 31"}, {25, "31", "Regel 31"}}},
      {"a storm of sizes",
       {key::kPgDn},
       {{24, "21", "Regel 21"},
        {40, "21", "Regel 21"},
        {70, "BOF", "Regel 1"},
        {30, "21", "Regel 21"},
        {25, "21", "Regel 21"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal.reads.clear();
    Keys({Ch('G'), Ch('T'), key::kEnter});
    for (KeyCode k : c.keys) terminal.PushKey(k);
    for (const Step& step : c.steps) terminal.PushResize(step.rows);
    Run();
    const int at = FirstReadAt(c.steps[0].rows);
    ASSERT_GE(at, 0);
    ASSERT_LE(at + c.steps.size(), terminal.reads.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE(std::to_string(step.rows) + " rows");
      const Screen& s = terminal.reads[static_cast<size_t>(at) + i].screen;
      ASSERT_EQ(s.Rows(), step.rows);
      EXPECT_NE(RowText(s, 1).find(std::string(" ") + step.indicator + " "), std::string::npos)
          << ScreenText(s);
      EXPECT_NE(RowText(s, 3).find(std::string(step.firstRow) + " "), std::string::npos)
          << ScreenText(s);
    }
  }
}

TEST_F(RelayoutTest, TheEditorKeepsTheCursorInViewAndLosesNoText) {
  // A note in DOS form, and one in its own form (LF line ends) whose fifth line takes three rows.
  std::string own;
  for (int i = 1; i <= 60; ++i)
    own += "  Regel " + std::to_string(i) + (i == 5 ? std::string(180, 'w') : "") + "\n";
  struct Case {
    const char* what;
    std::string note, lineEnd;
    int downs;  // to line 22: Down moves by rows in a note in its own form
  } cases[] = {{"DOS form", LongNote(), "\r\n", 21}, {"own form", own, "\n", 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("Gebouwen/LANG.VBK", c.note);
    terminal.reads.clear();
    // The cursor on line 22, on the window's last row or below it at 25 rows; the window then
    // loses a row, and later gets sixteen more.
    Keys({Ch('G'), Ch('T'), key::kF5, key::kEnter});
    for (int i = 0; i < c.downs; ++i) terminal.PushKey(key::kDown);
    terminal.PushResize(24);
    terminal.PushText("x");
    terminal.PushResize(40);
    terminal.PushText("y");
    terminal.PushKey(key::kF10);
    terminal.PushResize(25);  // for the next case
    Run();
    const int at = FirstReadAt(24);
    ASSERT_GE(at, 0);
    const Screen& small = terminal.reads[static_cast<size_t>(at)].screen;
    ASSERT_TRUE(small.cursorVisible);
    EXPECT_LE(small.cursorY, 21) << "the cursor below the window";
    EXPECT_NE(RowText(small, small.cursorY).find("Regel 22 "), std::string::npos)
        << ScreenText(small);
    EXPECT_EQ(small.At(0, 22).ch, 0xC0) << ScreenText(small);
    const int tall = FirstReadAt(40);
    ASSERT_GE(tall, 0);
    const Screen& big = terminal.reads[static_cast<size_t>(tall)].screen;
    EXPECT_NE(RowText(big, big.cursorY).find("x  Regel 22 "), std::string::npos) << ScreenText(big);
    EXPECT_EQ(big.At(0, 38).ch, 0xC0) << ScreenText(big);

    std::string expected = c.note;
    expected.insert(expected.find("  Regel 22" + c.lineEnd), "xy");
    EXPECT_EQ(Note(), expected);
  }
}

TEST_F(RelayoutTest, TheEditorsWindowIsAsItWasBackAtTheOldSize) {
  std::string own;  // in its own form, the fifth line on three rows
  for (int i = 1; i <= 60; ++i)
    own += "  Regel " + std::to_string(i) + (i == 5 ? std::string(180, 'w') : "") + "\n";
  struct Case {
    const char* what;
    std::string note;
    int downs;
    std::vector<int> sizes;  // resizes one after the other, ending at 25
  } cases[] = {
      {"cursor on the last row, shorter", LongNote(), 21, {24, 25}},
      {"cursor on the last row, a storm", LongNote(), 21, {24, 40, 24, 30, 25}},
      {"scrolled to the middle, shorter", LongNote(), 35, {24, 25}},
      {"scrolled to the middle, taller", LongNote(), 35, {40, 25}},
      {"own form, cursor on the last row", own, 23, {24, 40, 25}},
      {"own form, scrolled to the middle", own, 40, {24, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("Gebouwen/LANG.VBK", c.note);
    terminal.reads.clear();
    Keys({Ch('G'), Ch('T'), key::kF5, key::kEnter});
    for (int i = 0; i < c.downs; ++i) terminal.PushKey(key::kDown);
    for (int rows : c.sizes) terminal.PushResize(rows);
    Run();
    const int at = FirstReadAt(c.sizes[0]);
    ASSERT_GT(at, 0);
    ASSERT_LE(at + c.sizes.size(), terminal.reads.size());
    const Screen& before = terminal.reads[static_cast<size_t>(at) - 1].screen;
    const Screen& back = terminal.reads[static_cast<size_t>(at) + c.sizes.size() - 1].screen;
    ASSERT_EQ(back.Rows(), 25);
    EXPECT_EQ(ScreenText(back), ScreenText(before));
    EXPECT_EQ(back.cursorX, before.cursorX);
    EXPECT_EQ(back.cursorY, before.cursorY);
    EXPECT_EQ(Note(), c.note) << "nothing typed, nothing saved";
  }
}

TEST_F(RelayoutTest, AnEditorOpenedAfterANewSizeUnderItsFirstQuestionFitsTheNewRows) {
  for (int rows : {24, 40}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    // Unsaved text of an earlier session: "Herstel?" asks before the editing starts.
    dir.Write("Gebouwen/LANG.VBK.herstel", "  hersteld\r\n");
    terminal.reads.clear();
    Keys({Ch('G'), Ch('T'), key::kF5, key::kEnter});
    terminal.PushResize(rows);
    terminal.PushText("j");
    terminal.PushResize(25);  // for the next case
    Run();
    const int at = FirstReadAt(rows);
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, static_cast<int>(terminal.reads.size()));
    EXPECT_GE(RowWith(terminal.reads[static_cast<size_t>(at)].screen, "Herstel?"), 0);
    const Screen& editor = terminal.reads[static_cast<size_t>(at) + 1].screen;
    ASSERT_EQ(editor.Rows(), rows);
    EXPECT_EQ(RowWith(editor, "  hersteld"), 1) << ScreenText(editor);
    EXPECT_EQ(editor.At(0, rows - 2).ch, 0xC0) << ScreenText(editor);
    EXPECT_EQ(editor.At(79, rows - 2).ch, 0xD9) << ScreenText(editor);
    EXPECT_NE(RowText(editor, rows - 1).find("F10 Bewaar"), std::string::npos)
        << ScreenText(editor);
    EXPECT_EQ(RowText(editor, rows - 1).find("\xC4"), std::string::npos)
        << "the frame over the status line\n"
        << ScreenText(editor);
  }
}

TEST_F(RelayoutTest, AQuestionOverTheEditorStaysUpWithTheEditorUnderItAndIsAnswered) {
  Keys({Ch('G'), Ch('T'), key::kF5, key::kEnter});
  terminal.PushText("z");
  bool changed = false;
  // Someone else saves the note while it is being edited: F10 then asks.
  terminal.onRead = [&](int) {
    if (changed || terminal.reads.back().text.find("z  Regel 1") == std::string::npos) return;
    dir.Write("Gebouwen/LANG.VBK", "  elders bewaard\r\n");
    changed = true;
  };
  terminal.PushKey(key::kF10);
  terminal.PushResize(24);
  terminal.PushResize(25);
  terminal.PushText("j");
  Run();
  ASSERT_TRUE(changed);
  const int at = FirstReadAt(24);
  ASSERT_GT(at, 0);
  const Screen& small = terminal.reads[static_cast<size_t>(at)].screen;
  const Screen& before = terminal.reads[static_cast<size_t>(at) - 1].screen;
  const Screen& back = terminal.reads[static_cast<size_t>(at) + 1].screen;
  EXPECT_GE(RowWith(small, "Bewaren?"), 0) << ScreenText(small);
  EXPECT_EQ(RowWith(small, "   Nee  \xB3"), RowWith(before, "   Nee  \xB3") - 1)
      << ScreenText(small);
  EXPECT_GE(RowWith(small, "intussen gewijzigd!"), 0) << ScreenText(small);
  EXPECT_GE(RowWith(small, "z  Regel 1"), 0) << "the editor under the question\n"
                                             << ScreenText(small);
  EXPECT_EQ(back.Cells(), before.Cells()) << ScreenText(back);
  // Answered Ja: the edited text is saved over the other.
  EXPECT_EQ(Note(), "z" + LongNote());
}

}  // namespace
