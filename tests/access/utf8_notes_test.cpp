// Notes written in UTF-8 on the roads to a text: the file list, the index and the keyword list,
// the viewer. Inside they are code page 437; a code page 437 note beside them reads as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "access/access_fixture.h"
#include "access/file_browser.h"
#include "access/keyword_list.h"
#include "access/viewer.h"
#include "index/index_file.h"

namespace access_test {
namespace {

// "Recept": accented letters, the euro sign and a dash, a keyword on its second line.
const std::string kRecept =
    "Ingredi\xC3\xABnten voor cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
    "e \xE2\x82\xAC 5 \xE2\x80\x94 ok\r\n"
    "~cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
    "e~ en \xC2\xA7 3 \xE2\x86\x92 klaar\r\n"
    "Prijs ~\xE2\x82\xAC 12,50~\r\n";
// The same text as the program shows it: CP437, the stand-in for what CP437 lacks.
const std::string kReceptLine0 =
    "Ingredi\x89nten voor cr\x8Ame br\x96l\x82"
    "e \xFE 5 \xFE ok";
// A code page 437 note, as the program writes them.
const std::string kOud = "Financi\x89n ~Begroting~\r\n";

class Utf8NotesTest : public AccessTest {
 protected:
  void Fixtures() {
    dir.Write("RECEPT.VBK", kRecept);
    dir.Write("OUD.VBK", kOud);
  }
  std::string Row(int y) const { return RowText(Shown(), y); }
  bool OnScreen(const std::string& text) const {
    return ScreenText(Shown()).find(text) != std::string::npos;
  }
};

TEST_F(Utf8NotesTest, FileListShowsTheFirstLineInCodePage437) {
  Fixtures();
  // "§" is a character of the note and stays; the real control character goes, as in any note.
  dir.Write("WET.VBK",
            "\xC2\xA7 3 Huurwet \xE2\x80\x94 \x07"
            "bel\r\n");
  char path[kPathBufferSize] = {};
  Keys({key::kEscape});
  BrowseFiles(kit, dos::Folder(), -1, -1, 15, " 3 vindbakbestanden ", "*.vbk", path);
  EXPECT_TRUE(OnScreen("  Wet.vbk         \x15 3 Huurwet \xFE bel  ")) << terminal.Dump();
  EXPECT_TRUE(OnScreen("  Recept.vbk      " + kReceptLine0 + "  ")) << terminal.Dump();
  EXPECT_TRUE(OnScreen("  Oud.vbk         Financi\x89n ~Begroting~  ")) << terminal.Dump();
}

TEST_F(Utf8NotesTest, IndexHoldsTheKeywordsInCodePage437AndTheListShowsThem) {
  Fixtures();
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  EXPECT_EQ(dir.Read("VINDBAK.DAT"), std::string(kIndexFormLine) +
                                         "\r\n"
                                         "3\r\n2\r\n"
                                         "Oud.vbk~Begroting\r\n0\r\n"
                                         "Recept.vbk~cr\x8Ame br\x96l\x82"
                                         "e\r\n1\r\n"
                                         "Recept.vbk~\xFE 12,50\r\n2\r\n");
  // Loaded back as written.
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  ASSERT_EQ(table().keywordCount, 3);
  EXPECT_STREQ(table().table[1].keyword.c_str(),
               "cr\x8Ame br\x96l\x82"
               "e");

  // The list, and Enter on the keyword: the viewer opens at its line.
  Keys({key::kDown, key::kEnter, key::kEscape, key::kEscape});
  EXPECT_EQ(ShowKeywordList(kit, table(), "", 1), 1);
  EXPECT_TRUE(
      terminal.Shows(" Recept.vbk   ; cr\x8Ame br\x96l\x82"
                     "e "))
      << terminal.Dump();
  const Screen* viewer = terminal.FrameWith("Beweeg scherm");
  ASSERT_NE(viewer, nullptr);
  // The keyword without its tildes, "§" as its glyph, "→" as the stand-in.
  EXPECT_EQ(RowText(*viewer, 3).substr(2, kReceptLine0.size()), kReceptLine0);
  EXPECT_EQ(RowText(*viewer, 4).substr(2, 29),
            " cr\x8Ame br\x96l\x82"
            "e  en \x15 3 \xFE klaar");
}

TEST_F(Utf8NotesTest, KeywordLinesAreCountedAsTheViewerCountsThem) {
  // 100 characters in 200 bytes are one display line: the keyword below it is on line 1.
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "\xC3\xA9";
  dir.Write("LANG.VBK", wide + "\r\n~Sleutel~ \xE2\x80\x94\r\n");
  ASSERT_EQ(ShownResult(kit, UpdateIndex(table())), 1);
  ASSERT_EQ(table().keywordCount, 1);
  EXPECT_EQ(table().table[0].line, 1);
  EXPECT_STREQ(table().table[0].keyword.c_str(), "Sleutel");
}

TEST_F(Utf8NotesTest, ViewerCountsOneColumnPerCharacter) {
  // 76 letters of two bytes each fill the row exactly; a UTF-8 note's longer line goes on in the
  // next row, with no message and no character lost.
  std::string full;
  for (int i = 0; i < 76; ++i) full += "\xC3\xA9";
  dir.Write("VOL.VBK", full + "\r\n" + full + "\xE2\x82\xAC\r\n\t\xE2\x80\x94\r\n");
  Keys({key::kEscape});
  EXPECT_EQ(ViewTextFile(kit, 1, dos::Resolve("VOL.VBK"), 0), 1);
  EXPECT_FALSE(terminal.Shows("te lang")) << terminal.Dump();
  const Screen* viewer = terminal.LastFrameWith("Beweeg scherm");
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(RowText(*viewer, 3).substr(2, 76), std::string(76, '\x82'));
  EXPECT_EQ(RowText(*viewer, 4).substr(2, 76), std::string(76, '\x82'));
  EXPECT_EQ(RowText(*viewer, 5).substr(2, 2), "\xFE ");    // the 77th character: the euro sign
  EXPECT_EQ(RowText(*viewer, 6).substr(2, 4), "  \xFE ");  // a tab at column 0 is two blanks

  // The code page 437 note shows its bytes as they are.
  Fixtures();
  Keys({key::kEscape});
  EXPECT_EQ(ViewTextFile(kit, 1, dos::Resolve("OUD.VBK"), 0), 1);
  EXPECT_EQ(RowText(Shown(), 3).substr(2, 21), "Financi\x89n  Begroting ");
}

// A note in its own form whose every line is a comment has no line to show: the viewer opens on
// the empty window and leaves on Escape, as it does for a code page 437 note.
TEST_F(Utf8NotesTest, ViewerShowsANoteOfCommentsOnlyEmpty) {
  for (const char* name : {"OPM.VBK", "OPMDOS.VBK"}) {
    dir.Write(name, std::string(name) == "OPM.VBK" ? ";\xC3\xA9\xC3\xA9n\n;twee\n" : ";een\r\n");
    Keys({key::kDown, key::kEnd, key::kEscape});
    EXPECT_EQ(ViewTextFile(kit, 1, dos::Resolve(name), 3), 1) << name;
    EXPECT_TRUE(terminal.Shows("Beweeg scherm")) << name << terminal.Dump();
  }
}

}  // namespace
}  // namespace access_test
