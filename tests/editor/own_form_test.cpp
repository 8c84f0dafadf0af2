// Notes in their own form (UTF-8, or lines ended by LF or CR alone): every line keeps its line end,
// a line the user did not change is saved as exactly its bytes, long lines load whole.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/edit_entry.h"
#include "editor/text_buffer.h"
#include "editor_fixture.h"
#include "platform/note_text.h"
#include "support/test_env.h"

namespace {

using notetext::LineEnd;

struct Note {
  EditorState s;
  explicit Note(int capacity = 30000) {
    s.width = 78;
    s.height = 22;
    s.tabSize = 4;
    EXPECT_TRUE(AllocateText(s, capacity));
  }
  ~Note() { ReleaseText(s); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < s.lineCount; ++i) out.emplace_back(LineText(s, i));
    return out;
  }
  std::vector<LineEnd> Ends() const {
    std::vector<LineEnd> out;
    for (const EditorState::LineForm& f : s.forms) out.push_back(f.end);
    return out;
  }
  // Types c at column of line; the line is stored again as an edit stores it.
  void Type(int line, int column, char c) {
    s.cursorLine = line;
    FetchLine(s);
    std::string text = s.lineBuffer;
    column = std::min(column, static_cast<int>(text.size()));
    text.insert(static_cast<size_t>(column), 1, c);
    std::snprintf(s.lineBuffer, sizeof s.lineBuffer, "%s", text.c_str());
    s.lineDirty = true;
    ASSERT_TRUE(CommitLine(s));
  }
};

constexpr LineEnd kLf = LineEnd::kLf, kCrLf = LineEnd::kCrLf, kCr = LineEnd::kCr,
                  kNone = LineEnd::kNone;

TEST(OwnForm, LoadsEveryLineWholeWithItsLineEnd) {
  const std::string longLine(300, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<LineEnd> ends;
  } cases[] = {
      {"LF", "een\ntwee\n", {"een", "twee"}, {kLf, kLf}},
      {"CR alone", "Dorpsstraat 1\r1234 AB\r", {"Dorpsstraat 1", "1234 AB"}, {kCr, kCr}},
      {"last line without a line end", "een\ntwee", {"een", "twee"}, {kLf, kNone}},
      {"mixed, LF the most",
       "a\nb\r\nc\rd\ne",
       {"a", "b", "c", "d", "e"},
       {kLf, kCrLf, kCr, kLf, kNone}},
      {"empty lines", "\n\n", {"", ""}, {kLf, kLf}},
      {"a long line whole", longLine + "\nkort\n", {longLine, "kort"}, {kLf, kLf}},
      {"tabs expanded, blanks kept", "\tx  \n", {"    x  "}, {kLf}},
      // In a UTF-8 note whose lines end in CR LF, a CR alone is a character: the stand-in.
      {"a CR inside a CR LF note",
       "caf\xC3\xA9\ra\r\nb\r\n",
       {"caf\x82\xFE"
        "a",
        "b"},
       {kCrLf, kCrLf}},
      {"UTF-8 with CR LF", "caf\xC3\xA9\r\n", {"caf\x82"}, {kCrLf}},
      {"a byte order mark only", "\xEF\xBB\xBF", {""}, {kNone}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("N.VBK", c.bytes);
    Note n;
    ASSERT_EQ(LoadTextFile(n.s, dos::Resolve("N.VBK")), LoadResult::Loaded);
    EXPECT_TRUE(n.s.ownForm);
    EXPECT_EQ(n.Lines(), c.lines);
    EXPECT_EQ(n.Ends(), c.ends);
  }
  // A line beyond what the editor holds is refused rather than cut.
  TempDir dir;
  dir.Write("N.VBK", std::string(EditorState::kLongLineMax + 1, 'y') + "\n");
  Note n;
  EXPECT_EQ(LoadTextFile(n.s, dos::Resolve("N.VBK")), LoadResult::LineTooLong);
}

// The user's note of seven lines that one typed X used to change throughout.
const std::string kSevenLines =
    "Adres van ~Wendlex~ \t\n"    // a trailing blank and tab
    "    vier blanken vooraan\n"  // four leading blanks
    "binnen\tde regel\n"          // an inner tab
    "caf\xC3\xA9 en \xE2\x82\xAC"
    "5\n"                           // UTF-8
    + std::string(200, 'w') + "\n"  // longer than the window
    + "Dorpsstraat 1\r"             // CR alone
    + "1234 AB";                    // no line end

TEST(OwnForm, ATypedCharacterChangesOnlyItsLine) {
  TempDir dir;
  dir.Write("N.VBK", kSevenLines);
  EditorTest t;
  t.terminal.PushKeys({key::ForCharacter('X'), key::kF10});
  ASSERT_EQ(EditTextFile(t.kit, 1, 1, 78, 22, 30000, dos::Resolve("N.VBK"), "N.VBK", 4, nullptr),
            key::kF10);
  EXPECT_EQ(dir.Read("N.VBK"),
            "XAdres van ~Wendlex~\n" + kSevenLines.substr(kSevenLines.find('\n') + 1));
}

TEST(OwnForm, SplitsAndJoinsKeepTheLineEndsAndTheOtherLines) {
  struct Case {
    const char* what;
    std::string bytes;
    std::function<void(EditorState&)> edit;
    std::string saved;
  } cases[] = {
      {"a new line ends as most lines do", "a\r\nb\nc\n",
       [](EditorState& s) { SplitLine(s, 0, 1); }, "a\r\n\nb\nc\n"},
      {"Enter at the end of the last line", "a\t \nb", [](EditorState& s) { SplitLine(s, 1, 1); },
       "a\t \nb\n"},
      {"Enter at the start of a line keeps its bytes below", "\tx \ny\n",
       [](EditorState& s) { SplitLine(s, 0, 0); }, "\n\tx \ny\n"},
      {"a join ends as the lower line did", "a\rb\nc\r", [](EditorState& s) { JoinLines(s, 0); },
       "ab\nc\r"},
      {"joining an empty line keeps the other's bytes", "\tx \n\ny\n",
       [](EditorState& s) { JoinLines(s, 0); }, "\tx \ny\n"},
      // A changed line writes its letters as it did; the other lines keep theirs.
      {"a decomposed line stays decomposed", "cafe\xCC\x81\ncaf\xC3\xA9\n",
       [](EditorState& s) { SplitLine(s, 0, 2); }, "ca\nfe\xCC\x81\ncaf\xC3\xA9\n"},
      {"a composed line stays composed", "cafe\xCC\x81\ncaf\xC3\xA9\n",
       [](EditorState& s) { SplitLine(s, 1, 2); }, "cafe\xCC\x81\nca\nf\xC3\xA9\n"},
      {"the line deleted, the one below keeps its bytes", "weg\n\tblijft \rz\r",
       [](EditorState& s) {
         s.lineTable.Clear(0);
         JoinLines(s, 0);
       },
       "\tblijft \rz\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("N.VBK", c.bytes);
    Note n;
    ASSERT_EQ(LoadTextFile(n.s, dos::Resolve("N.VBK")), LoadResult::Loaded);
    c.edit(n.s);
    ASSERT_TRUE(SaveTextFile(n.s, dos::Resolve("N.VBK")));
    EXPECT_EQ(dir.Read("N.VBK"), c.saved);
  }
}

TEST(OwnForm, EveryCharacterTypedOrPastedIntoAUtf8NoteIsKept) {
  struct Case {
    const char* what;
    std::string bytes;
    bool typeEuro;      // typed, as the terminal gives a character code page 437 lacks
    std::string paste;  // then pasted
    std::string saved;
    int bells;
  } cases[] = {
      {"typed and pasted into a UTF-8 note", "caf\xC3\xA9\n", true, " don\xE2\x80\x99t \xE2\x86\x92",
       "\xE2\x82\xAC" "caf\xC3\xA9 don\xE2\x80\x99t \xE2\x86\x92\n", 0},
      // Plain ASCII with LF line ends is written in UTF-8: a typed letter stays readable there.
      {"a plain ASCII note with LF line ends", "tekst\n", true, " cr\xC3\xA8me",
       "\xE2\x82\xAC" "tekst cr\xC3\xA8me\n", 0},
      // A note in DOS form holds code page 437 only: both euros are refused with the bell.
      {"a note in DOS form", "tekst\r\n", true, " cr\xC3\xA8me \xE2\x82\xAC", "tekst cr\x8Ame\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("N.VBK", c.bytes);
    EditorTest t;
    if (c.typeEuro) t.terminal.PushForeign(U'\u20AC');
    t.terminal.PushKey(key::kEnd);
    t.terminal.PushPaste(c.paste);
    t.terminal.PushKey(key::kF10);
    ASSERT_EQ(EditTextFile(t.kit, 1, 1, 78, 22, 30000, dos::Resolve("N.VBK"), "N.VBK", 4, nullptr), key::kF10);
    EXPECT_EQ(dir.Read("N.VBK"), c.saved);
    EXPECT_EQ(t.terminal.bells, c.bells);
  }
}

TEST(OwnForm, AUtf16NoteIsReadButNotEdited) {
  TempDir dir;
  const std::string bytes("\xFF\xFEH\0a\0l\0l\0o\0\r\0\n\0", 16);
  dir.Write("W.VBK", bytes);
  Note n;
  EXPECT_EQ(LoadTextFile(n.s, dos::Resolve("W.VBK")), LoadResult::Utf16);
  EditorTest t;
  t.terminal.PushKeys({key::ForCharacter('X'), key::kF10});
  EXPECT_EQ(EditTextFile(t.kit, 1, 1, 78, 22, 30000, dos::Resolve("W.VBK"), "W.VBK", 4, nullptr),
            0);
  EXPECT_TRUE(t.terminal.Shows("Bestand W.VBK is UTF-16 en is niet te wijzigen!"));
  EXPECT_EQ(dir.Read("W.VBK"), bytes);
}

TEST(OwnForm, ANoteInDosFormIsStillSavedByTheEditorsRules) {
  TempDir dir;
  dir.Write("N.VBK", "    vier \r\nb\tc\r\n");
  Note n;
  ASSERT_EQ(LoadTextFile(n.s, dos::Resolve("N.VBK")), LoadResult::Loaded);
  EXPECT_FALSE(n.s.ownForm);
  ASSERT_TRUE(SaveTextFile(n.s, dos::Resolve("N.VBK")));
  EXPECT_EQ(dir.Read("N.VBK"), "\tvier\r\nb   c\r\n");
}

// ---- the property: an edit of one line changes no byte outside it ----

struct RandomNote {
  std::string bytes;
};

std::string RandomText(std::mt19937& rng, bool strays) {
  static const char* const pieces[] = {
      "a",
      "b",
      "e",
      "o",
      " ",
      " ",
      "\t",
      "~",
      "x",
      "Z",
      "1",
      ".",
      "\xC3\xA9",      // é
      "\xE2\x82\xAC",  // €
      "\xE2\x80\x94",  // —
      "e\xCC\x81",     // é decomposed
      "\xC2\xA7",      // §, a glyph of the control range
      "\x01",          // a real control character
  };
  const size_t n = std::uniform_int_distribution<size_t>(0, 400)(rng);
  std::string out;
  while (out.size() < n) {
    if (strays && std::uniform_int_distribution<int>(0, 150)(rng) == 0) {
      out += "\xE9";  // a stray Latin-1 byte
      continue;
    }
    out += pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(rng)];
  }
  return out;
}

std::string MakeNote(std::mt19937& rng) {
  const int style = std::uniform_int_distribution<int>(0, 3)(rng);  // LF, CR LF, CR, mixed
  const bool ascii = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
  const bool strays = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
  const int lines = std::uniform_int_distribution<int>(1, 12)(rng);
  std::string out;
  for (int i = 0; i < lines; ++i) {
    std::string text = RandomText(rng, strays);
    if (ascii)
      for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x80) c = 'q';
    out += text;
    if (i == lines - 1 && std::uniform_int_distribution<int>(0, 1)(rng)) break;
    int end = style < 3 ? style : std::uniform_int_distribution<int>(0, 2)(rng);
    out += end == 0 ? "\n" : end == 1 ? "\r\n" : "\r";
  }
  return out;
}

// What a save writes, without the disk.
std::string Saved(const EditorState& s) {
  struct : dos::ByteSink {
    std::string bytes;
    bool Put(std::string_view b) override {
      bytes += b;
      return true;
    }
  } sink;
  EXPECT_TRUE(WriteSavedText(s, sink));
  return sink.bytes;
}

// The bytes of line i (with its line end) as the editor loaded them.
size_t LineStart(const EditorState& s, int i) {
  return s.forms[i].rawBegin;
}
size_t LineEndAt(const EditorState& s, int i) {
  const EditorState::LineForm& f = s.forms[i];
  return f.rawBegin + f.rawLength + notetext::LineEndBytes(f.end).size();
}

TEST(OwnForm, PropertyAnEditOfOneLineChangesNoByteOutsideIt) {
  std::mt19937 rng(2512);
  TempDir dir;
  int tried = 0;
  while (tried < 400) {
    const std::string bytes = MakeNote(rng);
    if (notetext::IsDosForm(notetext::Detect(bytes), notetext::CountLineEnds(bytes))) continue;
    ++tried;
    SCOPED_TRACE(testing::Message() << "note " << tried);
    dir.Write("N.VBK", bytes);
    Note n;
    ASSERT_EQ(LoadTextFile(n.s, dos::Resolve("N.VBK")), LoadResult::Loaded);
    ASSERT_TRUE(n.s.ownForm);
    ASSERT_EQ(n.s.forms.size(), static_cast<size_t>(n.s.lineCount));
    // The lines cover the note: each starts where the one before ended.
    size_t at = n.s.byteOrderMark ? 3 : 0;
    for (int i = 0; i < n.s.lineCount; ++i) {
      ASSERT_EQ(LineStart(n.s, i), at);
      at = LineEndAt(n.s, i);
    }
    ASSERT_EQ(at, bytes.size());

    // Saved without an edit: not a byte changes.
    ASSERT_EQ(Saved(n.s), bytes);

    // One edit: a typed character, a split or a join; the lines it touches are first .. last.
    const int line = std::uniform_int_distribution<int>(0, n.s.lineCount - 1)(rng);
    const int kind = std::uniform_int_distribution<int>(0, 2)(rng);
    const int column = std::uniform_int_distribution<int>(0, LineLength(n.s, line))(rng);
    int first = line, last = line;
    if (kind == 0) {
      n.Type(line, column, 'X');
    } else if (kind == 1) {
      ASSERT_TRUE(SplitLine(n.s, line, column));
    } else if (line + 1 < n.s.lineCount) {
      last = line + 1;
      JoinLines(n.s, line);
    }
    const std::string before = bytes.substr(0, LineStart(n.s, first));
    // Loaded again from the unedited bytes: where the touched lines ended.
    Note again;
    ASSERT_EQ(LoadTextFile(again.s, dos::Resolve("N.VBK")), LoadResult::Loaded);
    const std::string after = bytes.substr(LineEndAt(again.s, last));
    const std::string saved = Saved(n.s);
    ASSERT_GE(saved.size(), before.size() + after.size());
    EXPECT_EQ(saved.substr(0, before.size()), before) << "kind " << kind;
    EXPECT_EQ(saved.substr(saved.size() - after.size()), after) << "kind " << kind;
    // The edited text ends as the last touched line did (a split ends its new line as most
    // lines of the note end).
    const std::string_view end = notetext::LineEndBytes(
        kind == 1 && again.s.forms[last].end != kNone ? again.s.newLineEnd
                                                      : again.s.forms[last].end);
    EXPECT_EQ(saved.substr(saved.size() - after.size() - end.size(), end.size()), end);
  }
}

}  // namespace
