// The keyword list against the headless screen: the list, the viewer at the keyword's line, the
// position kept across the viewer and function keys.
#include "access/keyword_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "access/access_fixture.h"
#include "index/index_file.h"
#include "platform/dos_files.h"

namespace access_test {
namespace {

class KeywordListTest : public AccessTest {
 protected:
  // An entry as the index makes it: the capitalised file name and its display line.
  void AddEntry(const char* keyword, const char* fileName, int16_t line) {
    KeywordTable& ix = table();
    int n = ix.keywordCount++;
    ix.table[n].keyword.Assign(keyword);
    ix.table[n].fileName.Assign(fileName);
    ix.table[n].line = line;
    std::string display = " " + std::string(fileName);
    if (display.size() < 13) display.resize(13, ' ');
    display += " ; " + std::string(keyword) + " ";
    ix.listLines[n].Assign(display.c_str());
  }
  void ThreeEntries() {
    dir.Write("brief.vbk", NumberedLines(30));
    dir.Write("NOTITIE.VBK", NumberedLines(30));
    dir.Write("een heel lange naam.vbk", NumberedLines(30));
    AddEntry("Aap", "Brief.vbk", 0);
    AddEntry("Beer", "Notitie.vbk", 4);
    AddEntry("Zeef", "Een heel lange naam.vbk", 7);
  }
  // The colour of the list line that begins with text on the screen shown last (-1: not there).
  int LineAttr(const std::string& text) const {
    int x, y;
    return Find(Shown(), text, x, y) ? Shown().At(x, y).attr : -1;
  }
  const Screen* ViewerFrame() const { return terminal.FrameWith("Beweeg scherm"); }
};

TEST_F(KeywordListTest, ListsEveryEntryUnderItsTitle) {
  ThreeEntries();
  Keys({key::kEscape});
  EXPECT_EQ(ShowKeywordList(kit, table(), subdir, printerType), 1);
  const Screen& s = Shown();
  EXPECT_NE(ScreenText(s).find(" 3 zoekwoorden "), std::string::npos) << terminal.Dump();
  int x, y;
  ASSERT_TRUE(Find(s, " Brief.vbk    ; Aap ", x, y)) << terminal.Dump();
  EXPECT_EQ(RowText(s, y + 1).substr(x, 19), " Notitie.vbk  ; Bee");
  EXPECT_EQ(RowText(s, y + 2).substr(x, 30), " Een heel lange naam.vbk ; Zee");
  // Three lines tall: the frame closes right under the third.
  EXPECT_EQ(s.At(x - 1, y + 2).ch, s.At(x - 1, y).ch);
  EXPECT_NE(s.At(x - 1, y + 3).ch, s.At(x - 1, y).ch);
  EXPECT_EQ(LineAttr(" Brief.vbk"), kit.settings.pickSelectColour);
  std::string status = RowText(s, 24);
  EXPECT_EQ(status.substr(1, 11), "Escape Stop");
  EXPECT_NE(status.find("VINDBAK 1.0"), std::string::npos);
}

TEST_F(KeywordListTest, EnterOpensTheViewerAtTheKeywordsLineAndComesBackThere) {
  ThreeEntries();
  Keys({key::kDown, key::kEnter, key::kEscape, key::kEscape});
  EXPECT_EQ(ShowKeywordList(kit, table(), subdir, printerType), 1);
  const Screen* viewer = ViewerFrame();
  ASSERT_NE(viewer, nullptr) << terminal.Dump();
  EXPECT_NE(RowText(*viewer, 1).find(" Notitie.vbk "), std::string::npos);
  EXPECT_EQ(RowText(*viewer, 3).substr(2, 8), "Regel 5 ");
  EXPECT_EQ(RowText(*viewer, 1).substr(4, 4), "  5 ");
  // The list is back with the same entry selected.
  EXPECT_EQ(LineAttr(" Notitie.vbk  ; Beer"), kit.settings.pickSelectColour) << terminal.Dump();
  EXPECT_NE(LineAttr(" Brief.vbk    ; Aap"), kit.settings.pickSelectColour);
  EXPECT_EQ(terminal.PendingKeys(), 0u);
}

// What stood on the screen before (the submenu's frame, then the viewer) must not show around
// the list: only the background, the subdirectory's title and the status line.
TEST_F(KeywordListTest, ListStandsOnAClearedSubdirectoryScreen) {
  ThreeEntries();
  std::snprintf(subdir, sizeof subdir, "%s", "Personeel");
  PutText(kit, 0, 5, 0x70, "submenu-rest");
  Keys({key::kEnter, key::kEscape, key::kEscape});
  EXPECT_EQ(ShowKeywordList(kit, table(), subdir, printerType), 1);
  const Screen* first = terminal.FrameWith(" 3 zoekwoorden ");
  const Screen* again = terminal.LastFrameWith(" 3 zoekwoorden ");
  ASSERT_NE(first, nullptr) << terminal.Dump();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(ViewerFrame(), nullptr);
  ASSERT_NE(first, again);
  for (const Screen* s : {first, again}) {
    std::string text = ScreenText(*s);
    EXPECT_EQ(text.find("submenu-rest"), std::string::npos) << text;
    EXPECT_EQ(text.find("Beweeg scherm"), std::string::npos) << text;
    EXPECT_EQ(RowText(*s, 0).find("Personeel"), 35u) << text;
    EXPECT_EQ(s->At(0, 5).ch, kit.settings.backgroundChar);
    EXPECT_EQ(s->At(0, 5).attr, kit.settings.backgroundAttr);
    EXPECT_EQ(RowText(*s, 24).substr(1, 11), "Escape Stop");
  }
}

TEST_F(KeywordListTest, KeywordOnTheFirstLineOpensAtTheTop) {
  ThreeEntries();
  Keys({key::kEnter, key::kEscape, key::kEscape});
  EXPECT_EQ(ShowKeywordList(kit, table(), subdir, printerType), 1);
  const Screen* viewer = ViewerFrame();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(RowText(*viewer, 1).substr(4, 4), "BOF ");
  EXPECT_EQ(RowText(*viewer, 3).substr(2, 8), "Regel 1 ");
}

TEST_F(KeywordListTest, FunctionKeysReopenTheListUnchanged) {
  ThreeEntries();
  Keys({key::kDown, key::kDown, key::kF1, key::kInsert, key::kEscape});
  EXPECT_EQ(ShowKeywordList(kit, table(), subdir, printerType), 1);
  EXPECT_EQ(LineAttr(" Een heel lange naam.vbk"), kit.settings.pickSelectColour) << terminal.Dump();
  EXPECT_EQ(ViewerFrame(), nullptr);
}

TEST_F(KeywordListTest, LongFileNameIsViewedWhole) {
  ThreeEntries();
  Keys({key::kEnd, key::kEnter, key::kEscape, key::kEscape});
  EXPECT_EQ(ShowKeywordList(kit, table(), subdir, printerType), 1);
  const Screen* viewer = ViewerFrame();
  ASSERT_NE(viewer, nullptr) << terminal.Dump();
  EXPECT_NE(RowText(*viewer, 1).find(" Een heel lange naam.vbk "), std::string::npos);
  EXPECT_EQ(RowText(*viewer, 3).substr(2, 8), "Regel 8 ");
  EXPECT_FALSE(terminal.Shows("niet te openen"));
}

TEST_F(KeywordListTest, EmptyIndexSaysSoAndReturnsZero) {
  Keys({key::kNone});
  EXPECT_EQ(ShowKeywordList(kit, table(), subdir, printerType), 0);
  const Screen* message = terminal.FrameWith("Geen zoekwoorden gevonden!");
  ASSERT_NE(message, nullptr) << terminal.Dump();
  EXPECT_EQ(RowText(*message, 24).substr(1, 11), "Escape Stop");
  EXPECT_FALSE(terminal.Shows(" 0 zoekwoorden "));
}

TEST_F(KeywordListTest, KeywordWiderThanTheScreenStillFits) {
  ThreeEntries();
  std::string keyword(300, 'k');
  dir.Write("breed.vbk", NumberedLines(3));
  AddEntry(keyword.c_str(), "Breed.vbk", 2);
  Keys({key::kEnd, key::kEnter, key::kEscape, key::kEscape});
  EXPECT_EQ(ShowKeywordList(kit, table(), subdir, printerType), 1);
  int x, y;
  ASSERT_TRUE(Find(Shown(), " Breed.vbk    ; kkkk", x, y)) << terminal.Dump();
  EXPECT_GE(x, 1);  // the window begins on the screen, its frame left of the text
  const Screen* viewer = ViewerFrame();
  ASSERT_NE(viewer, nullptr);
  EXPECT_NE(RowText(*viewer, 1).find(" Breed.vbk "), std::string::npos);
}

// From an index built of NOTE.VBK, note.vbk and a long Unix name: every entry opens its own note,
// and the ';' of every line stands in one column.
TEST_F(KeywordListTest, EveryEntryOpensItsOwnNoteAndTheColumnsLineUp) {
  dir.Write("NOTE.VBK", "Groot ~een~\r\n");
  dir.Write("note.vbk", "klein ~twee~\r\n");
  dir.Write("Boodschappenlijst.vbk", "~drie~ lijst\r\n");
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  struct Case {
    std::initializer_list<KeyCode> keys;
    const char* line;  // the list line, from its leading blank
    const char* text;  // the note's first line in the viewer, a blank for each tilde
  } cases[] = {
      {{key::kEnter, key::kEscape, key::kEscape}, " Boodschappenlijst.vbk ; drie ", " drie  lijst"},
      {{key::kDown, key::kEnter, key::kEscape, key::kEscape},
       " NOTE.VBK              ; een ",
       "Groot  een "},
      {{key::kDown, key::kDown, key::kEnter, key::kEscape, key::kEscape},
       " note.vbk              ; twee ",
       "klein  twee "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    terminal.frames.clear();
    Keys(c.keys);
    EXPECT_EQ(ShowKeywordList(kit, table(), subdir, printerType), 1);
    const Screen* viewer = ViewerFrame();
    ASSERT_NE(viewer, nullptr) << terminal.Dump();
    EXPECT_EQ(RowText(*viewer, 3).substr(2, std::string(c.text).size()), c.text);
    int x, y;
    EXPECT_TRUE(Find(Shown(), c.line, x, y)) << terminal.Dump();
    EXPECT_EQ(x + 23, static_cast<int>(RowText(Shown(), y).find(';')));
  }
}

// A note whose name holds a tilde: its keyword goes into VINDBAK.DAT, comes back from it, and the
// entry opens that very note, also beside a twin that differs from it only in case.
TEST_F(KeywordListTest, NotesWithATildeInTheirNameAreListedAndOpenFromALoadedIndex) {
  struct Pick {
    std::vector<KeyCode> keys;
    const char* line;    // the list line, from its leading blank
    const char* header;  // the name in the viewer's header
    const char* text;    // the note's first line in the viewer, a blank for each tilde
  };
  struct Case {
    const char* folder;
    std::vector<std::pair<const char*, const char*>> notes;  // name, text
    const char* records;                                     // VINDBAK.DAT behind its two counts
    std::vector<Pick> picks;
  } cases[] = {
      {"een",
       {{"tilde~x.VBK", "tilde naam ~ktilde~\r\n"}, {"NOTA.VBK", "~alfa~ nota\r\n"}},
       "Nota.vbk~alfa\r\n0\r\nTilde~x.vbk~ktilde\r\n0\r\n",
       {{{key::kDown, key::kEnter, key::kEscape, key::kEscape},
         " Tilde~x.vbk  ; ktilde ",
         " Tilde~x.vbk ",
         "tilde naam  ktilde "},
        {{key::kEnter, key::kEscape, key::kEscape},
         " Nota.vbk     ; alfa ",
         " Nota.vbk ",
         " alfa  nota"}}},
      {"twee",
       {{"TILDE~X.VBK", "GROOT ~groot~\r\n"}, {"tilde~x.vbk", "klein ~klein~\r\n"}},
       "TILDE~X.VBK~groot\r\n0\r\ntilde~x.vbk~klein\r\n0\r\n",
       {{{key::kEnter, key::kEscape, key::kEscape},
         " TILDE~X.VBK  ; groot ",
         " TILDE~X.VBK ",
         "GROOT  groot "},
        {{key::kDown, key::kEnter, key::kEscape, key::kEscape},
         " tilde~x.vbk  ; klein ",
         " tilde~x.vbk ",
         "klein  klein "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    for (const auto& [name, text] : c.notes) dir.Write(std::string(c.folder) + "/" + name, text);
    ASSERT_TRUE(table().folder.Open(dos::Resolve(c.folder)));
    ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
    EXPECT_EQ(dir.Read(std::string(c.folder) + "/VINDBAK.DAT"),
              std::string(kIndexFormLine) + "\r\n2\r\n" + std::to_string(c.notes.size()) + "\r\n" +
                  c.records);
    // The table as the index file gives it back, not as the build left it.
    table().Clear();
    ReadResult read;
    ASSERT_EQ(LoadIndex(table(), read), IndexLoad::kLoaded);
    ASSERT_EQ(table().keywordCount, 2);
    for (const Pick& p : c.picks) {
      SCOPED_TRACE(p.line);
      terminal.frames.clear();
      for (KeyCode k : p.keys) terminal.PushKey(k);
      EXPECT_EQ(ShowKeywordList(kit, table(), subdir, printerType), 1);
      int x, y;
      EXPECT_TRUE(Find(Shown(), p.line, x, y)) << terminal.Dump();
      const Screen* viewer = ViewerFrame();
      ASSERT_NE(viewer, nullptr) << terminal.Dump();
      EXPECT_NE(RowText(*viewer, 1).find(p.header), std::string::npos) << RowText(*viewer, 1);
      EXPECT_EQ(RowText(*viewer, 3).substr(2, std::string(p.text).size()), p.text);
      EXPECT_EQ(terminal.PendingKeys(), 0u);
    }
    table().Leave();
  }
  EXPECT_FALSE(terminal.Shows("niet te openen"));
}

}  // namespace
}  // namespace access_test
