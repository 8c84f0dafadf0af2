// The text viewer against the headless screen: loading, the window, every key, the row drawing.
#include "access/viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "access/access_fixture.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "support/scoped_env.h"

namespace access_test {
namespace {

class ViewerTest : public AccessTest {
 protected:
  // Views name with the keys given, then Escape.
  int16_t View(const char* name, int16_t start, std::vector<KeyCode> keys = {}) {
    for (KeyCode k : keys) terminal.PushKey(k);
    terminal.PushKey(key::kEscape);
    return ViewTextFile(kit, printerType, dos::Resolve(name), start);
  }
  static std::string Indicator(const Screen& s) { return RowText(s, 1).substr(4, 4); }
  // Text row r of the window, without the blanks behind the text.
  static std::string Line(const Screen& s, int r) {
    std::string t = RowText(s, 3 + r).substr(2, 76);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  // The viewer's screens: those with its status line.
  std::vector<const RecordingTerminal::Frame*> ViewerFrames() const {
    std::vector<const RecordingTerminal::Frame*> out;
    for (const auto& f : terminal.frames)
      if (ScreenText(f.cells).find("Beweeg scherm") != std::string::npos) out.push_back(&f);
    return out;
  }
};

TEST_F(ViewerTest, StartLineAndKeysMoveTheTopLine) {
  struct Case {
    const char* what;
    int lines;
    int16_t start;
    std::vector<KeyCode> keys;
    const char* first;  // the line in the first text row
    const char* last;   // the line in the last text row
    const char* indicator;
  } cases[] = {
      {"start past the end", 100, 500, {}, "Regel 81", "Regel 100", "EOF "},
      {"start past the end of a short text", 5, 9, {}, "Regel 1", "Regel 5", "BOF "},
      {"negative start", 100, -3, {}, "Regel 1", "Regel 20", "BOF "},
      {"opened at index 1", 100, 1, {}, "Regel 2", "Regel 21", "  2 "},
      {"End", 100, 0, {key::kEnd}, "Regel 81", "Regel 100", "EOF "},
      {"End then Up", 100, 0, {key::kEnd, key::kUp}, "Regel 80", "Regel 99", " 80 "},
      {"PgUp from 10", 100, 10, {key::kPgUp}, "Regel 1", "Regel 20", "BOF "},
      {"PgUp from 30", 100, 30, {key::kPgUp}, "Regel 11", "Regel 30", " 11 "},
      {"PgDn", 100, 0, {key::kPgDn}, "Regel 21", "Regel 40", " 21 "},
      {"Enter as PgDn", 100, 0, {key::kEnter}, "Regel 21", "Regel 40", " 21 "},
      {"Enter twice", 100, 0, {key::kEnter, key::kEnter}, "Regel 41", "Regel 60", " 41 "},
      {"PgDn stops at the last page", 100, 70, {key::kPgDn}, "Regel 81", "Regel 100", "EOF "},
      {"Down stops at the last page",
       100,
       79,
       {key::kDown, key::kDown},
       "Regel 81",
       "Regel 100",
       "EOF "},
      {"Up stops at the top", 100, 1, {key::kUp, key::kUp}, "Regel 1", "Regel 20", "BOF "},
      {"Home", 100, 50, {key::kHome}, "Regel 1", "Regel 20", "BOF "},
      // The viewer keeps where every 16th line starts and passes the lines in between.
      {"opened at a kept line", 100, 16, {}, "Regel 17", "Regel 36", " 17 "},
      {"the line before a kept one, then Down",
       100,
       14,
       {key::kDown},
       "Regel 16",
       "Regel 35",
       " 16 "},
      {"the line after a kept one, then Up", 100, 33, {key::kUp}, "Regel 33", "Regel 52", " 33 "},
      {"other keys do nothing",
       100,
       5,
       {key::kLeft, key::kF1, key::ForCharacter('a')},
       "Regel 6",
       "Regel 25",
       "  6 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("LANG.VBK", NumberedLines(c.lines));
    EXPECT_EQ(View("LANG.VBK", c.start, c.keys), 1);
    int page = c.lines < 20 ? c.lines : 20;
    EXPECT_EQ(Line(Shown(), 0), c.first);
    EXPECT_EQ(Line(Shown(), page - 1), c.last);
    EXPECT_EQ(Indicator(Shown()), c.indicator) << terminal.Dump();
  }
}

TEST_F(ViewerTest, ShortTextGetsAWindowOfItsSizeThatNoKeyMoves) {
  dir.Write("KORT.VBK", NumberedLines(5));
  ASSERT_EQ(
      View("KORT.VBK", 0,
           {key::kDown, key::kPgDn, key::kEnter, key::kEnd, key::kUp, key::kPgUp, key::kHome}),
      1);
  auto frames = ViewerFrames();
  ASSERT_FALSE(frames.empty());
  for (const auto* f : frames) EXPECT_EQ(ScreenText(f->cells), ScreenText(frames[0]->cells));
  const Screen& s = Shown();
  EXPECT_EQ(Indicator(s), "BOF ");
  EXPECT_EQ(Line(s, 4), "Regel 5");
  EXPECT_EQ(s.At(0, 8).ch, 0xC8) << terminal.Dump();  // bottom border right under the text
  EXPECT_EQ(s.At(79, 8).ch, 0xBC);
  EXPECT_NE(s.At(0, 9).ch, 0xBA);
}

TEST_F(ViewerTest, WindowHeaderAndStatusLine) {
  dir.Write("notitie.vbk", NumberedLines(100));
  ASSERT_EQ(View("NOTITIE.VBK", 0), 1);
  const Screen& s = Shown();
  const KitSettings& k = kit.settings;
  // Frame from column 0 to 79, rows 0 to 23, in the mark colour.
  struct Corner {
    int x, y;
    uint8_t ch;
  } corners[] = {{0, 0, 0xC9}, {79, 0, 0xBB}, {0, 23, 0xC8}, {79, 23, 0xBC}};
  for (const Corner& c : corners) {
    EXPECT_EQ(s.At(c.x, c.y).ch, c.ch) << c.x << "," << c.y << "\n" << terminal.Dump();
    EXPECT_EQ(s.At(c.x, c.y).attr, k.windowMarkColour);
  }
  EXPECT_EQ(s.At(0, 3).ch, 0xBA);
  // The capitalised name centred in the header row, blanked from column 2 for 76 columns.
  EXPECT_EQ(RowText(s, 1).substr(33, 13), " Notitie.vbk ");
  EXPECT_EQ(s.At(33, 1).attr, k.statusKeyColour);
  EXPECT_EQ(s.At(45, 1).attr, k.statusKeyColour);
  for (int x : {2, 3, 8, 32, 46, 77}) {
    EXPECT_EQ(s.At(x, 1).ch, ' ') << x;
    EXPECT_EQ(s.At(x, 1).attr, k.statusColour) << x;
  }
  EXPECT_EQ(s.At(4, 1).attr, k.statusKeyColour);
  // The text in the text colour.
  EXPECT_EQ(Line(s, 0), "Regel 1");
  EXPECT_EQ(s.At(2, 3).attr, k.windowTextColour);
  EXPECT_EQ(s.At(77, 22).attr, k.windowTextColour);
  // The status line: keys and hints; the search's key takes the room of the credit, which yields.
  std::string status = RowText(s, 24);
  const std::string pairs =
      "Escape Stop  \x18,\x19 Beweeg scherm  End Einde  Home Begin  F3 Zoek  F7 Printen ";
  EXPECT_EQ(status.substr(1, pairs.size()), pairs);
  EXPECT_EQ(status.find("VINDBAK 1.0"), std::string::npos);
  EXPECT_EQ(s.At(1, 24).attr, k.statusKeyColour);
  EXPECT_EQ(s.At(7, 24).attr, k.statusColour);
}

TEST_F(ViewerTest, ANameTooLongForTheHeaderKeepsItsEnd) {
  // Notes of a series differ at the end of their names: the header shows the start, ".." and the
  // end, centred, and clear of the position indicator.
  const std::string name =
      "Verslag van de vergadering van het bestuur over de begroting, deel 2024-03-12.vbk";
  dir.Write(name, "tekst\r\n");
  ASSERT_EQ(View(name.c_str(), 0), 1);
  const std::string header = RowText(Shown(), 1);
  EXPECT_NE(header.find(" Verslag van de vergadering v.."), std::string::npos) << header;
  EXPECT_NE(header.find("..groting, deel 2024-03-12.vbk "), std::string::npos) << header;
  EXPECT_EQ(header.substr(4, 4), "BOF ") << header;
  EXPECT_EQ(header.find("Verslag"), 11u) << header;
}

TEST_F(ViewerTest, DrawTextRowCellsAndColours) {
  struct Case {
    const char* text;
    int width;
    const char* chars;
    const char* colours;  // T text colour, M mark colour
  } cases[] = {
      {"x~y~z", 8, "x y z   ", "TMMTTTTT"},
      {"a~bc", 6, "a bc  ", "TMMMMM"},  // an unpaired tilde colours to the edge
      {"~~", 4, "    ", "MTTT"},
      {"", 3, "   ", "TTT"},
      {"abcdef", 3, "abc", "TTT"},
      {"~een~ en ~twee~", 16, " een  en  twee  ", "MMMMTTTTTMMMMMTT"},
  };
  const uint8_t text = 0x70, mark = 0x7E;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (int x = 0; x < 80; ++x) kit.screen.Put(x, 5, '#', 0x07);
    DrawTextRow(kit, 2, 5, c.width, text, mark, c.text);
    EXPECT_EQ(kit.screen.At(1, 5).ch, '#');
    EXPECT_EQ(kit.screen.At(2 + c.width, 5).ch, '#');  // exactly width cells
    for (int i = 0; i < c.width; ++i) {
      EXPECT_EQ(kit.screen.At(2 + i, 5).ch, static_cast<uint8_t>(c.chars[i])) << i;
      EXPECT_EQ(kit.screen.At(2 + i, 5).attr, c.colours[i] == 'M' ? mark : text) << i;
    }
  }
}

TEST_F(ViewerTest, DrawTextRowNeverWritesPastTheScreen) {
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x) kit.screen.Put(x, y, '#', 0x07);
  DrawTextRow(kit, 70, 23, 84, 0x70, 0x7E, "abcdefghijklmnop");
  EXPECT_EQ(kit.screen.At(79, 23).ch, 'j');
  EXPECT_EQ(kit.screen.At(0, 24).ch, '#');  // nothing wrapped into the next row
  DrawTextRow(kit, 0, 25, 10, 0x70, 0x7E, "off the screen");
  DrawTextRow(kit, -3, 2, 10, 0x70, 0x7E, "off the screen");
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x) {
      if (y != 23 || x < 70) {
        ASSERT_EQ(kit.screen.At(x, y).ch, '#') << x << "," << y;
      }
    }
}

TEST_F(ViewerTest, KeywordsShowInTheMarkColourWithoutTildes) {
  dir.Write("MERK.VBK", "x~y~z\r\n");
  ASSERT_EQ(View("MERK.VBK", 0), 1);
  const Screen& s = Shown();
  const uint8_t t = kit.settings.windowTextColour, m = kit.settings.windowMarkColour;
  std::vector<Cell> want = {{'x', t}, {' ', m}, {'y', m}, {' ', t}, {'z', t}};
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(s.At(2 + static_cast<int>(i), 3), want[i]) << i;
  for (int x = 7; x < 78; ++x) EXPECT_EQ(s.At(x, 3), (Cell{' ', t})) << x;
}

TEST_F(ViewerTest, TabsStopEveryTwoColumns) {
  dir.Write("TAB.VBK", "\tA\r\nB\tC\r\nAB\tC\r\n\t\tX\r\n");
  ASSERT_EQ(View("TAB.VBK", 0), 1);
  const char* want[] = {"  A", "B C", "AB  C", "    X"};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Line(Shown(), r), want[r]) << r;
}

TEST_F(ViewerTest, LongLinesAreCutWithAMessageForTheFirst) {
  std::string text = std::string(76, 'a') + "\r\n" + std::string(77, 'b') + "\r\n" +
                     std::string(200, 'c') + "\r\n" + std::string(40, '\t') + "d\r\n";
  dir.Write("BREED.VBK", text);
  // One time-out for the one message; a second box would take the Escape.
  ASSERT_EQ(View("BREED.VBK", 0, {key::kNone}), 1);
  EXPECT_EQ(terminal.exhaustedReads, 0);
  const Screen& s = Shown();
  EXPECT_EQ(Line(s, 0), std::string(76, 'a'));
  EXPECT_EQ(Line(s, 1), std::string(76, 'b'));
  EXPECT_EQ(Line(s, 2), std::string(76, 'c'));  // the first 159 characters, cut
  EXPECT_EQ(Line(s, 3), std::string(41, 'c'));  // the rest arrives as a line of its own
  EXPECT_EQ(Line(s, 4), "");                    // 80 columns of tab blanks, cut
  EXPECT_TRUE(terminal.Shows("Regel 2 is te lang en wordt ingekort!"));
  for (int n : {1, 3, 4, 5})
    EXPECT_FALSE(terminal.Shows("Regel " + std::to_string(n) + " is te lang")) << n;
}

TEST_F(ViewerTest, ATextOfManyLongLinesShowsOneMessage) {
  // One line of 100 KB arrives as 629 display lines, each too long.
  dir.Write("EINDELOOS.VBK", std::string(100000, 'x') + "\r\n");
  ASSERT_EQ(View("EINDELOOS.VBK", 0, {key::kNone, key::kEnd}), 1);
  EXPECT_EQ(terminal.exhaustedReads, 0);
  EXPECT_EQ(terminal.PendingKeys(), 0u);
  EXPECT_EQ(Indicator(Shown()), "EOF ") << "End reached the viewer";
  EXPECT_EQ(Line(Shown(), 19), std::string(76, 'x'));
}

TEST_F(ViewerTest, RowsShowTheFirst76ColumnsOfTheLineAsExpanded) {
  // Each row is drawn from the line as read: its tabs expanded where it is drawn, also after a
  // scroll, and nothing behind column 76 (a tilde there colours nothing).
  const uint8_t t = kit.settings.windowTextColour, m = kit.settings.windowMarkColour;
  struct Case {
    const char* what;
    std::string line;
    std::string shown;        // the row's text, blanks behind it left out
    std::vector<int> marked;  // text columns in the mark colour
  } cases[] = {
      {"tab before a keyword", "\t~ab~c", "   ab c", {2, 3, 4}},
      {"tabs pushing a tilde past the edge",
       std::string(37, '\t') + "xy~z~",
       std::string(74, ' ') + "xy",
       {}},
      {"a tilde at column 76 after expansion",
       "\t" + std::string(73, 'a') + "b~c~",
       "  " + std::string(73, 'a') + "b",
       {}},
      {"a NUL ends what is shown", std::string("ab\0~cd~", 8), "ab", {}},
  };
  std::string text;
  for (int i = 0; i < 25; ++i) text += "regel\r\n";  // the cases come in by scrolling
  for (const Case& c : cases) text += c.line + "\r\n";
  dir.Write("RIJEN.VBK", text);
  std::vector<KeyCode> keys(25, key::kDown);
  ASSERT_EQ(View("RIJEN.VBK", 0, keys), 1);
  const Screen& s = Shown();
  int top = 25 + 4 - 20;  // the last page: the cases are its last four rows
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    int row = 25 + static_cast<int>(i) - top;
    EXPECT_EQ(Line(s, row), c.shown);
    for (int x = 0; x < 76; ++x) {
      bool mark = std::find(c.marked.begin(), c.marked.end(), x) != c.marked.end();
      EXPECT_EQ(s.At(2 + x, 3 + row).attr, mark ? m : t) << x;
    }
  }
}

TEST_F(ViewerTest, CommentLinesAreNeitherShownNorCounted) {
  dir.Write("COMM.VBK", "; kop\r\nEen\r\n;\r\nTwee\r\n  ; geen commentaar\r\n");
  ASSERT_EQ(View("COMM.VBK", 1), 1);
  const Screen& s = Shown();
  EXPECT_EQ(Line(s, 0), "Een");  // three lines fit: the start line counts as the first page
  EXPECT_EQ(Line(s, 1), "Twee");
  EXPECT_EQ(Line(s, 2), "  ; geen commentaar");
  EXPECT_EQ(s.At(0, 6).ch, 0xC8) << terminal.Dump();
}

TEST_F(ViewerTest, ShorterIndicatorLeavesNoDigitBehind) {
  dir.Write("DUIZEND.VBK", NumberedLines(1100));
  ASSERT_EQ(View("DUIZEND.VBK", 999, {key::kUp}), 1);
  auto frames = ViewerFrames();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(Indicator(frames[frames.size() - 2]->cells), "1000");
  EXPECT_EQ(Indicator(Shown()), "999 ");
  EXPECT_EQ(Shown().At(7, 1).attr, kit.settings.statusColour);
  EXPECT_EQ(Line(Shown(), 0), "Regel 999");
}

TEST_F(ViewerTest, EmptyTextShowsAnEmptyWindow) {
  struct Case {
    const char* what;
    const char* bytes;
  } cases[] = {{"empty file", ""}, {"comment lines only", ";een\r\n;twee\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("LEEG.VBK", c.bytes);
    EXPECT_EQ(View("LEEG.VBK", 3, {key::kDown, key::kEnd, key::kPgDn}), 1);
    const Screen& s = Shown();
    EXPECT_EQ(s.At(0, 0).ch, 0xC9) << terminal.Dump();
    EXPECT_EQ(s.At(0, 3).ch, 0xC8);  // no text rows between separator and bottom border
    EXPECT_EQ(Indicator(s), "BOF ");
    EXPECT_NE(RowText(s, 1).find(" Leeg.vbk "), std::string::npos);
    EXPECT_NE(RowText(s, 24).find("Beweeg scherm"), std::string::npos);
    EXPECT_FALSE(terminal.Shows("Te weinig geheugen"));
  }
}

TEST_F(ViewerTest, WhatCannotBeOpenedIsReportedByItsCapitalisedName) {
  ASSERT_EQ(mkfifo((dir.path() + "/X.VBK").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir.path() + "/MAP.VBK").c_str(), 0700), 0);
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"X.VBK", "Bestand X.VBK is niet te openen!"},  // a FIFO: never opened, never waited on
      {"map.vbk", "Bestand MAP.VBK is niet te openen!"},
      {"sub/weg.vbk", "Bestand WEG.VBK is niet te openen!"},
      {"sub/een-heel-lange-naam-van-een-notitie-over-iets.vbk",
       "Bestand EEN-HEEL-LANGE-NAAM-VAN-EEN-NOTITIE-O is niet te openen!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    terminal.frames.clear();
    EXPECT_EQ(View(c.name, 0, {key::kNone}), 0);
    EXPECT_TRUE(terminal.Shows(c.message)) << terminal.Dump();
    EXPECT_TRUE(ViewerFrames().empty());
    EXPECT_EQ(terminal.PendingKeys(), 1u);  // the Escape: nothing else waited for a key
    terminal.ReadKey(-1);
  }
}

TEST_F(ViewerTest, MemoryShortagesAreReportedAndReleaseEverything) {
  struct Case {
    const char* what;
    std::string text;
    long failNth;  // 0: none
    const char* message;
  } cases[] = {
      {"no table", NumberedLines(5), 1, "Te weinig geheugen voor List "},
      {"no room for the lines", NumberedLines(5), 2, "Te weinig geheugen voor List!"},
      {"more lines than the table holds", std::string(16384, '\n'), 0,
       "Te weinig geheugen voor List "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal.frames.clear();
    dir.Write("VEEL.VBK", c.text);
    long live = heap::LiveAllocations();
    terminal.PushKey(key::kNone);
    heap::FailNth(c.failNth);
    int16_t result = ViewTextFile(kit, printerType, dos::Resolve("VEEL.VBK"), 0);
    heap::FailNth(0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(terminal.Shows(c.message)) << terminal.Dump();
    EXPECT_TRUE(ViewerFrames().empty());
    EXPECT_EQ(heap::LiveAllocations(), live);
  }
}

TEST_F(ViewerTest, TheLargestTextThatFitsIsShown) {
  dir.Write("VOL.VBK", std::string(16383, '\n'));
  EXPECT_EQ(View("VOL.VBK", 0, {key::kEnd}), 1);
  EXPECT_EQ(Indicator(Shown()), "EOF ");
  EXPECT_FALSE(terminal.Shows("Te weinig geheugen"));
}

TEST_F(ViewerTest, BinaryBytesDoNotUpsetIt) {
  std::string text("ab\0cd\r\n", 7);
  for (int i = 0; i < 2000; ++i) text.push_back(static_cast<char>((i * 37) & 0xFF));
  dir.Write("BIN.VBK", text);
  ASSERT_EQ(View("BIN.VBK", 0, {key::kEnd, key::kHome}), 1);
  EXPECT_EQ(Line(Shown(), 0), "ab");  // a NUL ends the text of its line
}

TEST_F(ViewerTest, SmallMovesHintAScrollOfTheTextRows) {
  dir.Write("LANG.VBK", NumberedLines(100));
  ASSERT_EQ(View("LANG.VBK", 0, {key::kDown, key::kUp, key::kPgDn, key::kEnd, key::kPgUp}), 1);
  auto frames = ViewerFrames();
  ASSERT_EQ(frames.size(), 6u);
  struct Want {
    bool scroll;
    int count;
  } want[] = {{false, 0}, {true, 1}, {true, -1}, {false, 0}, {false, 0}, {false, 0}};
  for (size_t i = 0; i < frames.size(); ++i) {
    std::vector<ScreenHint> scrolls;
    for (const ScreenHint& h : frames[i]->hints)
      if (h.kind == ScreenHint::kScroll) scrolls.push_back(h);
    ASSERT_EQ(scrolls.size(), want[i].scroll ? 1u : 0u) << i;
    if (want[i].scroll) {
      EXPECT_EQ(scrolls[0].top, 3) << i;
      EXPECT_EQ(scrolls[0].bottom, 22) << i;
      EXPECT_EQ(scrolls[0].count, want[i].count) << i;
    }
  }
  EXPECT_EQ(Line(frames[1]->cells, 0), "Regel 2");
  EXPECT_EQ(Line(frames[1]->cells, 19), "Regel 21");
  // Every screen tells the renderer that the text rows may scroll up next.
  for (size_t i = 0; i < frames.size(); ++i) {
    auto next = std::find_if(frames[i]->hints.begin(), frames[i]->hints.end(),
                             [](const ScreenHint& h) { return h.kind == ScreenHint::kScrollNext; });
    ASSERT_NE(next, frames[i]->hints.end()) << i;
    EXPECT_EQ(next->top, 3) << i;
    EXPECT_EQ(next->bottom, 22) << i;
    EXPECT_EQ(next->count, 1) << i;
  }
}

TEST_F(ViewerTest, F7PrintsUnderTheHeaderNameAndEnds) {
  dir.Write("NOTITIE.VBK", "Een ~woord~\r\n");
  // A port that cannot be opened: printing reports it on a timed message and asks nothing.
  int16_t result;
  {
    ScopedEnv lpt("VINDBAK_LPT1", dir.path() + "/geen/lpt1");
    terminal.PushKey(key::kF7);
    result = ViewTextFile(kit, printerType, dos::Resolve("NOTITIE.VBK"), 0);
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(terminal.exhaustedReads, 0);   // the viewer read no key after F7
  EXPECT_TRUE(dir.Exists("Notitie.PRN"));  // the print file is named after the header's name
}

}  // namespace
}  // namespace access_test
