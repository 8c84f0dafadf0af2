#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "editor/editor.h"
#include "editor_fixture.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/interrupt.h"
#include "support/test_env.h"

namespace {

using key::kEnter, key::kEscape, key::kF10, key::kF9, key::kNone;

KeyCode Char(char c) {
  return key::ForCharacter(static_cast<uint8_t>(c));
}

KeyCode Edit(EditorTest& t, const char* fileName, std::initializer_list<KeyCode> keys,
             int capacity = 30000) {
  t.terminal.PushKeys(keys);
  return EditTextFile(t.kit, 1, 1, 78, 22, capacity, fileName, fileName, 4, nullptr);
}

int EntriesIn(const std::string& path) {
  namespace fs = std::filesystem;
  return static_cast<int>(std::distance(fs::directory_iterator(path), fs::directory_iterator{}));
}

TEST(EditTextFile, ANewFile) {
  struct Case {
    KeyCode key;
    bool created;
  } cases[] = {{kEscape, false}, {kF10, true}, {kF9, true}};
  for (const Case& c : cases) {
    TempDir dir;
    EditorTest t;
    EXPECT_EQ(Edit(t, "NIEUW.VBK", {c.key}), c.key);
    EXPECT_EQ(dir.Exists("NIEUW.VBK"), c.created) << std::hex << c.key;
    if (c.created) {
      EXPECT_EQ(dir.Read("NIEUW.VBK"), "\r\n");
    }
    EXPECT_EQ(t.Row(23).substr(67, 12), std::string(8, '\xC4') + "1/1\xC4");
  }
}

TEST(EditTextFile, SavesOnF9AndF10AndNotOnEscape) {
  struct Case {
    KeyCode key;
    const char* bytes;
  } cases[] = {
      {kF10, "\t xoud\r\ntwee\r\n"}, {kF9, "\t xoud\r\ntwee\r\n"}, {kEscape, "     oud  \r\ntwee"}};
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("T.VBK", "     oud  \r\ntwee");
    EditorTest t;
    EXPECT_EQ(Edit(t, "T.VBK",
                   {key::kEnd, key::kHome, key::kRight, key::kRight, key::kRight, key::kRight,
                    key::kRight, Char('x'), c.key}),
              c.key);
    EXPECT_EQ(dir.Read("T.VBK"), c.bytes) << std::hex << c.key;
    // The window shows the file's name, centred.
    EXPECT_EQ(t.Row(0).substr(38, 5), "T.VBK");
  }
}

TEST(EditTextFile, AFailedSaveGoesBackToTheEditorWithTheText) {
  TempDir dir;
  const std::string old = "oud\r\n";
  dir.Write("T.VBK", old);
  long operations = 0;
  {
    EditorTest t;
    long before = dos::WriteOperationCount();
    ASSERT_EQ(Edit(t, "T.VBK", {kF10}), kF10);
    operations = dos::WriteOperationCount() - before;
  }
  ASSERT_GT(operations, 0);
  for (long n = 1; n <= operations; ++n) {
    dir.Write("T.VBK", old);
    EditorTest t;
    dos::FailNthWrite(n, EIO);
    // x, F10 (fails), the message times out, F10 again.
    EXPECT_EQ(Edit(t, "T.VBK", {Char('x'), kF10, kNone, kF10}), kF10) << n;
    dos::FailNthWrite(0, 0);
    EXPECT_TRUE(t.terminal.EverShowed("Bestand T.VBK is niet te bewaren!")) << n;
    EXPECT_EQ(dir.Read("T.VBK"), "xoud\r\n") << n;
    EXPECT_EQ(EntriesIn(dir.path()), 1) << n;
    // The editor came back as it was: the change mark and the cursor after the x.
    EXPECT_EQ(t.terminal.atRead.back().cursorX, 2) << n;
    EXPECT_EQ(t.Row(23).substr(67, 12),
              "\xC4\xC4\xC4\xC4\xC4\xC4*\xC4"
              "1/1\xC4")
        << n;
  }
}

TEST(EditTextFile, AFileThatCannotBeWrittenCanStillBeLeftWithEscape) {
  TempDir dir;
  EditorTest t;
  EXPECT_EQ(Edit(t, "geen/NIEUW.VBK", {Char('x'), kF10, kNone, Char('y'), kF9, kNone, kEscape}),
            kEscape);
  EXPECT_TRUE(t.terminal.EverShowed("Bestand NIEUW.VBK is niet te bewaren!"));
  EXPECT_EQ(EntriesIn(dir.path()), 0);
  EXPECT_EQ(t.terminal.PendingKeys(), 0u);
}

TEST(EditTextFile, ATextLongerThanTheCapacityIsNotOpened) {
  TempDir dir;
  const std::string text = "1\r\n2\r\n3\r\n4\r\n";
  dir.Write("LANG.VBK", text);
  EditorTest t;
  EXPECT_EQ(Edit(t, "LANG.VBK", {kNone, Char('x'), kF10}, 3), 0);
  EXPECT_TRUE(t.terminal.EverShowed("Bestand LANG.VBK is te lang voor de editor!"));
  EXPECT_EQ(t.terminal.PendingKeys(), 2u) << "the editor must not run";
  EXPECT_EQ(dir.Read("LANG.VBK"), text);
  // Exactly the capacity is fine.
  EditorTest u;
  EXPECT_EQ(Edit(u, "LANG.VBK", {kF10}, 4), kF10);
  EXPECT_EQ(dir.Read("LANG.VBK"), text);
}

TEST(EditTextFile, NoMemoryGivesZeroAndTheNextCallStartsClean) {
  TempDir dir;
  dir.Write("T.VBK", "een\r\ntwee\r\ndrie\r\n");
  for (long n : {1, 2, 4}) {  // the line table, the first line, the last line
    long live = heap::LiveAllocations();
    EditorTest t;
    heap::FailNth(n);
    EXPECT_EQ(Edit(t, "T.VBK", {kF10}), 0) << n;
    heap::FailNth(0);
    EXPECT_EQ(t.terminal.PendingKeys(), 1u) << n;
    EXPECT_EQ(heap::LiveAllocations(), live) << n;
  }
  EditorTest t;
  EXPECT_EQ(Edit(t, "T.VBK", {key::kCtrlPgDn, kEscape}), kEscape);
  EXPECT_EQ(t.Row(23).substr(67, 12), std::string(8, '\xC4') + "3/3\xC4");
}

TEST(EditTextFileDeathTest, AStopSignalKeepsTheUnsavedTextBesideTheNote) {
  TempDir dir;
  dir.Write("notitie.vbk", "oud\r\n");
  EXPECT_EXIT(
      {
        EditorTest t;
        InstallInterruptHandlers();
        t.terminal.onRead = [](int n) {
          if (n == 4) std::raise(SIGTERM);
        };
        Edit(t, "NOTITIE.VBK", {key::kEnd, key::kEnter, Char('y'), Char('z'), kF10});
      },
      testing::ExitedWithCode(128 + SIGTERM), "");
  EXPECT_EQ(dir.Read("notitie.vbk.herstel"), "oud\r\nyz\r\n");
  EXPECT_EQ(dir.Read("notitie.vbk"), "oud\r\n");
}

// ---- the name form ----

struct FormCase {
  const char* what;
  std::initializer_list<KeyCode> formKeys;
  bool edits;
};

class EditFromListTest : public ::testing::Test {
 protected:
  TempDir dir;
  EditorTest t;
  char path[kPathBufferSize] = {};

  void SetUp() override {
    dir.Write("langenaam.vbk", "~sleutel~ oud\r\n");
    std::snprintf(path, sizeof path, "langenaam.vbk");
  }
};

TEST_F(EditFromListTest, KeepingTheOfferedLongNameEditsThatFile) {
  t.terminal.PushKeys({kEnter, Char('x'), kF10});
  EditFromList(t.kit, t.table(), path);
  EXPECT_STREQ(path, "LANGENAAM.VBK");
  EXPECT_EQ(dir.Read("langenaam.vbk"), "x~sleutel~ oud\r\n");
  EXPECT_EQ(EntriesIn(dir.path()), 2) << "the note and the index, no new note";
  EXPECT_EQ(t.table().fileCount, 1) << "the index was brought up to date";

  // The form: the main status line, the title, the offered name.
  const Screen& form = t.terminal.atRead.front();
  std::string bottom, all;
  for (int x = 0; x < form.Columns(); ++x) bottom.push_back(static_cast<char>(form.At(x, 24).ch));
  EXPECT_NE(bottom.find("Escape Stop"), std::string::npos);
  EXPECT_TRUE(t.terminal.EverShowed(" Wijzig bestandenlijst "));
  EXPECT_TRUE(t.terminal.EverShowed("LANGENAA"));
  // The editor's window fills the screen above the status line, titled with the path.
  EXPECT_EQ(t.Row(0).substr(34, 13), "LANGENAAM.VBK");
  EXPECT_EQ(t.Row(23)[79], '\xD9');
}

TEST_F(EditFromListTest, ANewNameMakesANewNoteInCapitals) {
  t.terminal.PushKeys(
      {Char('n'), Char('i'), Char('e'), Char('u'), Char('w'), kEnter, Char('t'), kF10});
  EditFromList(t.kit, t.table(), path);
  EXPECT_STREQ(path, "NIEUW.VBK");
  EXPECT_EQ(dir.Read("NIEUW.VBK"), "t\r\n");
  EXPECT_EQ(dir.Read("langenaam.vbk"), "~sleutel~ oud\r\n");
  EXPECT_EQ(t.table().fileCount, 2);
}

TEST_F(EditFromListTest, EscapeInTheEditorStillUpdatesTheIndex) {
  t.terminal.PushKeys({kEnter, Char('x'), kEscape});
  EditFromList(t.kit, t.table(), path);
  EXPECT_EQ(dir.Read("langenaam.vbk"), "~sleutel~ oud\r\n");
  EXPECT_EQ(t.table().fileCount, 1);
}

TEST_F(EditFromListTest, NamesThatEditNothing) {
  const FormCase cases[] = {
      {"Escape", {kEscape}, false},
      {"a name with a slash", {Char('a'), Char('/'), Char('b'), kEnter}, false},
      {"an empty name", {Char(' '), kEnter}, false},
  };
  for (const FormCase& c : cases) {
    std::snprintf(path, sizeof path, "langenaam.vbk");
    t.terminal.PushKeys(c.formKeys);
    t.terminal.PushKey(kF10);  // left unread unless an editor ran
    EditFromList(t.kit, t.table(), path);
    EXPECT_EQ(t.terminal.PendingKeys(), 1u) << c.what;
    t.terminal.ReadKey(-1);
    EXPECT_STREQ(path, "langenaam.vbk") << c.what << ": the list comes back on the offered file";
    EXPECT_EQ(EntriesIn(dir.path()), 1) << c.what;
    EXPECT_EQ(t.table().fileCount, 0) << c.what;
  }
}

TEST(EditFromList, ADotInADirectoryName) {
  TempDir dir;
  dir.Write("map.oud/notitie.vbk", "tekst\r\n");
  EditorTest t;
  char path[kPathBufferSize];
  std::snprintf(path, sizeof path, "map.oud/notitie.vbk");
  t.terminal.PushKeys({kEnter, Char('x'), kF10});
  EditFromList(t.kit, t.table(), path);
  EXPECT_STREQ(path, "MAP.OUD/NOTITIE.VBK");
  EXPECT_EQ(dir.Read("map.oud/notitie.vbk"), "xtekst\r\n");
  EXPECT_EQ(EntriesIn(dir.path() + "/map.oud"), 1);
}

}  // namespace
