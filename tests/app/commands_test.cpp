// The commands of the command line on small folders: what they print, their exit statuses, and
// that they leave every file as it was.
#include "app/commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "index/index_file.h"
#include "support/scoped_env.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

// A configuration with two folders (one named in CP437 with an ë, as the default file has it)
// and a third that does not exist.
const char kConfig[] =
    ";Dit is een Configuratiebestand bij VINDBAK.EXE (21.12.126)\r\n1\r\n"
    "Financi\x89n\r\nGebouwen\r\nOntbreekt\r\n";

// A CP437 note in DOS form: two comment lines and a line longer than the viewer's 159 characters
// (two viewer lines) stand before its second keyword, so that the viewer's count and the file's
// differ there.
std::string LongLineNote() {
  return "Kas en ~kasboek~ van het jaar\r\n"
         ";een opmerking die de viewer niet toont\r\n;en nog een\r\n" +
         std::string(200, 'x') + "\r\n" + "De ~caf\x82~ betaalt\r\n";
}

void WriteFolders(const TempDir& dir) {
  dir.Write("VINDBAK.CFG", kConfig);
  dir.Write("Financi\xC3\xABn/KAS.VBK", LongLineNote());
  dir.Write("Financi\xC3\xABn/BEGROOT.VBK", "Over de ~begroting~\r\n");
  dir.Write("Gebouwen/SLEUTEL.VBK", "\r\nDe ~alarmcode~ staat hier niet\r\n");
}

struct Printed {
  int status = -1;
  std::string out, err;
};

template <typename Run>
Printed Capture(Run run) {
  Printed p;
  char* outText = nullptr;
  char* errText = nullptr;
  size_t outSize = 0, errSize = 0;
  std::FILE* out = open_memstream(&outText, &outSize);
  std::FILE* err = open_memstream(&errText, &errSize);
  p.status = run(out, err);
  std::fclose(out);
  std::fclose(err);
  p.out.assign(outText, outSize);
  p.err.assign(errText, errSize);
  std::free(outText);
  std::free(errText);
  return p;
}

CommandLine Command(std::vector<const char*> args) {
  args.insert(args.begin(), "vindbak");
  return ReadCommandLine(static_cast<int>(args.size()), args.data());
}

Printed Keywords(std::vector<const char*> args) {
  args.insert(args.begin(), "trefwoorden");
  CommandLine c = Command(args);
  EXPECT_EQ(c.request, CommandLineRequest::kKeywords) << c.error;
  return Capture([&c](std::FILE* out, std::FILE* err) { return RunKeywordsCommand(c, out, err); });
}

// Every entry under the directory with its size and modification time, the directory's own
// entries included: a file made, removed or touched shows.
std::map<std::string, std::pair<uintmax_t, int64_t>> Snapshot(const std::string& root) {
  std::map<std::string, std::pair<uintmax_t, int64_t>> seen;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st;
    lstat(e.path().c_str(), &st);
    seen[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0,
                               st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return seen;
}

class Commands : public ::testing::Test {
 protected:
  ScopedEnv locale{"LC_ALL", "C.UTF-8"};
  TempDir dir;
};

TEST_F(Commands, KeywordsPrintEveryFolderInTheListsOrderAtTheFilesLines) {
  WriteFolders(dir);
  const auto before = Snapshot(dir.path());
  Printed p = Keywords({});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.err, "");
  // The folders in their configured order, the keywords sorted per folder; the café of a CP437
  // note in UTF-8; its line the file's fifth, where the viewer shows it as its fourth.
  EXPECT_EQ(p.out,
            "Financi\xC3\xABn/BEGROOT.VBK:1:begroting\n"
            "Financi\xC3\xABn/KAS.VBK:5:caf\xC3\xA9\n"
            "Financi\xC3\xABn/KAS.VBK:1:kasboek\n"
            "Gebouwen/SLEUTEL.VBK:2:alarmcode\n");
  EXPECT_EQ(Snapshot(dir.path()), before) << "a command wrote";
  EXPECT_FALSE(dir.Exists("Gebouwen/VINDBAK.DAT"));
}

TEST_F(Commands, KeywordsUseACurrentIndexAndReadTheNotesOfAStaleOneWithoutWriting) {
  WriteFolders(dir);
  // An index that is current and says something the note does not: it is believed.
  fs::current_path(dir.path() + "/Gebouwen");
  KeywordTable table;
  ASSERT_TRUE(UpdateIndex(table).ok);
  table.Clear();
  std::string index = dir.Read("Gebouwen/VINDBAK.DAT");
  const size_t at = index.find("alarmcode");
  ASSERT_NE(at, std::string::npos);
  index.replace(at, 9, "ALARMCODE");
  fs::path dat = dir.path() + "/Gebouwen/VINDBAK.DAT";
  const auto stamp = fs::last_write_time(dat);
  dir.Write("Gebouwen/VINDBAK.DAT", index);
  fs::last_write_time(dat, stamp);
  fs::current_path(dir.path());
  const auto before = Snapshot(dir.path());
  EXPECT_EQ(Keywords({"--map", "Gebouwen"}).out, "Gebouwen/SLEUTEL.VBK:2:ALARMCODE\n");

  // A note newer than the index: the notes are read, and the stale index stays as it is.
  dir.Write("Gebouwen/NIEUW.VBK", "~nieuw~\r\n");
  fs::last_write_time(dat, stamp - std::chrono::hours(1));
  const auto stale = Snapshot(dir.path());
  EXPECT_EQ(Keywords({"--map", "Gebouwen"}).out,
            "Gebouwen/SLEUTEL.VBK:2:alarmcode\nGebouwen/NIEUW.VBK:1:nieuw\n");
  EXPECT_EQ(Snapshot(dir.path()), stale) << "a command wrote";
  EXPECT_NE(before, stale);
}

TEST_F(Commands, KeywordsOfAUtf8NoteComeOutAsTheNoteWritesThem) {
  dir.Write("VINDBAK.CFG", kConfig);
  // Ë and € are not in code page 437: the index holds stand-ins for them.
  dir.Write("Gebouwen/FEEST.VBK",
            "Het ~NO\xC3\x8bL feest~ kost\n;x\n\xE2\x82\xAC 5 ~\xE2\x82\xAC uit~\n");
  Printed p = Keywords({"--map", "Gebouwen"});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out,
            "Gebouwen/FEEST.VBK:1:NO\xC3\x8bL feest\n"
            "Gebouwen/FEEST.VBK:3:\xE2\x82\xAC uit\n");
}

TEST_F(Commands, FoldersAreChosenByTheirConfiguredNameAndMistakesEndWithStatusTwo) {
  WriteFolders(dir);
  struct Case {
    std::vector<const char*> args;
    int status;
    std::string out, err;
  } cases[] = {
      // By name without regard to case, by the name of its directory, with completion's '/'.
      {{"--map", "gebouwen"}, 0, "Gebouwen/SLEUTEL.VBK:2:alarmcode\n", ""},
      {{"--map=Gebouwen/"}, 0, "Gebouwen/SLEUTEL.VBK:2:alarmcode\n", ""},
      {{"--map", "financi\xC3\xABn"},
       0,
       "Financi\xC3\xABn/BEGROOT.VBK:1:begroting\n"
       "Financi\xC3\xABn/KAS.VBK:5:caf\xC3\xA9\nFinanci\xC3\xABn/KAS.VBK:1:kasboek\n",
       ""},
      // Given twice, printed once; in the order given.
      {{"--map", "Gebouwen", "--map", "GEBOUWEN"}, 0, "Gebouwen/SLEUTEL.VBK:2:alarmcode\n", ""},
      {{"--map", "Elders"}, 2, "", "vindbak: geen map 'Elders' in VINDBAK.CFG\n"},
      {{"--map", "Ontbreekt"}, 2, "", "vindbak: map Ontbreekt bestaat niet\n"},
  };
  for (const Case& c : cases) {
    Printed p = Keywords(c.args);
    std::string shown = c.args.back();
    EXPECT_EQ(p.status, c.status) << shown;
    EXPECT_EQ(p.out, c.out) << shown;
    EXPECT_EQ(p.err, c.err) << shown;
  }
}

TEST_F(Commands, AConfigurationThatIsMissingOrInvalidIsToldAndNeverWritten) {
  struct Case {
    const char* config;  // nullptr: none
    const char* err;
  } cases[] = {
      {nullptr,
       "vindbak: geen VINDBAK.CFG in deze directory; start vindbak in de directory met je "
       "notities\n"},
      {"10\r\nGebouwen\r\n",
       "vindbak: VINDBAK.CFG is ongeldig (de tweede regel is geen printer)\n"},
  };
  for (const Case& c : cases) {
    TempDir here;
    if (c.config) here.Write("VINDBAK.CFG", c.config);
    const auto before = Snapshot(here.path());
    Printed p = Keywords({});
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, c.err);
    EXPECT_EQ(Snapshot(here.path()), before) << "the configuration was written or set aside";
  }
}

TEST_F(Commands, AnUnreadableFolderIsToldAndTheOthersStillPrinted) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  WriteFolders(dir);
  fs::permissions(dir.path() + "/Gebouwen", fs::perms::owner_exec | fs::perms::owner_write);
  Printed p = Keywords({});
  EXPECT_EQ(p.status, 2);
  EXPECT_NE(p.out.find("Financi\xC3\xABn/KAS.VBK:1:kasboek\n"), std::string::npos);
  EXPECT_NE(p.err.find("vindbak: map Gebouwen is niet te lezen"), std::string::npos) << p.err;
}

// ---- zoek ----

Printed Search(std::vector<const char*> args) {
  args.insert(args.begin(), "zoek");
  CommandLine c = Command(args);
  EXPECT_EQ(c.request, CommandLineRequest::kSearch) << c.error;
  return Capture([&c](std::FILE* out, std::FILE* err) { return RunSearchCommand(c, out, err); });
}

// Beside the folders of WriteFolders: a UTF-8 note (LF line ends) with letters CP437 has and
// one it lacks (Ë), and a line longer than the viewer's that holds a word at its end.
void WriteSearchFolders(const TempDir& dir) {
  WriteFolders(dir);
  dir.Write("Gebouwen/IDEE.VBK",
            "Twee ide\xC3\xAB"
            "en over \xC3\xA9\xC3\xA9n ~caf\xC3\xA9~\n"
            ";verborgen cafe\n"
            "NO\xC3\x8bL in het caf\xC3\xA9\n");
  dir.Write("Gebouwen/LANG.VBK", std::string(170, 'z') + " alarmcode en koffie\r\n");
}

TEST_F(Commands, SearchPrintsEachLineFoundWholeAtTheFilesLineInTheLocalesEncoding) {
  WriteSearchFolders(dir);
  const auto before = Snapshot(dir.path());
  struct Case {
    std::vector<const char*> args;
    int status;
    std::string out;
  } cases[] = {
      // A CP437 note's café in UTF-8, tildes kept, at the file's fifth line; the UTF-8 note's own
      // bytes; the hidden line not searched.
      {{"cafe"},
       0,
       "Financi\xC3\xABn/KAS.VBK:5:De ~caf\xC3\xA9~ betaalt\n"
       "Gebouwen/IDEE.VBK:1:Twee ide\xC3\xAB"
       "en over \xC3\xA9\xC3\xA9n ~caf\xC3\xA9~\n"
       "Gebouwen/IDEE.VBK:3:NO\xC3\x8bL in het caf\xC3\xA9\n"},
      // Every word in the note, any of them in the line; a letter CP437 lacks is found.
      {{"ideeen", "noel"},
       0,
       "Gebouwen/IDEE.VBK:1:Twee ide\xC3\xAB"
       "en over \xC3\xA9\xC3\xA9n ~caf\xC3\xA9~\n"
       "Gebouwen/IDEE.VBK:3:NO\xC3\x8bL in het caf\xC3\xA9\n"},
      {{"ideeen", "begroting"}, 1, ""},
      // An argument with a blank is a phrase, through the tildes.
      {{"over \xC3\xA9\xC3\xA9n caf\xC3\xA9"},
       0,
       "Gebouwen/IDEE.VBK:1:Twee ide\xC3\xAB"
       "en over \xC3\xA9\xC3\xA9n ~caf\xC3\xA9~\n"},
      // A line longer than the viewer's: printed once, whole.
      {{"--map", "gebouwen", "alarmcode", "koffie"},
       0,
       "Gebouwen/LANG.VBK:1:" + std::string(170, 'z') + " alarmcode en koffie\n"},
      // -l: each note once.
      {{"-l", "cafe"}, 0, "Financi\xC3\xABn/KAS.VBK\nGebouwen/IDEE.VBK\n"},
      {{"wendlex"}, 1, ""},
  };
  for (const Case& c : cases) {
    Printed p = Search(c.args);
    EXPECT_EQ(p.status, c.status) << c.args.back();
    EXPECT_EQ(p.out, c.out) << c.args.back();
    EXPECT_EQ(p.err, "") << c.args.back();
  }
  EXPECT_EQ(Snapshot(dir.path()), before) << "a search wrote";
}

TEST_F(Commands, SearchColoursAsGrepDoesWhenAskedOrOnATerminal) {
  WriteSearchFolders(dir);
  ScopedEnv noColour("NO_COLOR");
  noColour.Unset();
  ScopedEnv grepColours("GREP_COLORS");
  grepColours.Unset();
  const std::string grep =
      "\33[35m\33[KFinanci\xC3\xABn/BEGROOT.VBK\33[m\33[K\33[36m\33[K:\33[m\33[K"
      "\33[32m\33[K1\33[m\33[K\33[36m\33[K:\33[m\33[KOver de "
      "~\33[01;31m\33[Kbegroting\33[m\33[K~\n";
  EXPECT_EQ(Search({"--kleur=altijd", "BEGROTING"}).out, grep);
  // Not a terminal (auto), or never: plain.
  const std::string plain = "Financi\xC3\xABn/BEGROOT.VBK:1:Over de ~begroting~\n";
  EXPECT_EQ(Search({"begroting"}).out, plain);
  EXPECT_EQ(Search({"--kleur=nooit", "begroting"}).out, plain);
  // GREP_COLORS as grep reads it: the match and the name in other colours, no line erase.
  grepColours.Set("ms=04;32:fn=:ne");
  EXPECT_EQ(Search({"--kleur=altijd", "-l", "begroting"}).out, "Financi\xC3\xABn/BEGROOT.VBK\n");
  EXPECT_EQ(Search({"--kleur=altijd", "begroting"}).out,
            "Financi\xC3\xABn/BEGROOT.VBK\33[36m:\33[m\33[32m1\33[m\33[36m:\33[m"
            "Over de ~\33[04;32mbegroting\33[m~\n");
}

// What a command prints through a pseudo-terminal, as a user sees it in a shell (no line-end
// translation).
template <typename Run>
std::string OnATerminal(Run run) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios modes{};
  tcgetattr(slave, &modes);
  cfmakeraw(&modes);
  tcsetattr(slave, TCSANOW, &modes);
  std::FILE* out = fdopen(slave, "w");
  std::FILE* err = std::fopen("/dev/null", "w");
  run(out, err);
  std::fclose(out);
  std::fclose(err);
  std::string seen;
  char buffer[4096];
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 0) != 1 || !(ready.revents & POLLIN)) break;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  close(master);
  return seen;
}

// A note's control characters, in its text, its keywords or its name, would be obeyed by the
// terminal: there they are shown as the viewer shows them (an Escape as its arrow glyph, a C1
// control as the stand-in); into a pipe every byte goes as it is.
TEST_F(Commands, ANotesControlCharactersAreShownOnATerminalAndKeptInAPipe) {
  dir.Write("VINDBAK.CFG", kConfig);
  dir.Write("Gebouwen/K\33]0;titel\a.VBK", "De ~sleutel\33[2J~ ligt\33[31m hier\r\n");
  dir.Write("Gebouwen/UTF.VBK",
            "De sleutel \xC3\xA9\xC2\x9B"
            "6n\33c\n");
  ScopedEnv noColour("NO_COLOR", "1");
  const std::string raw =
      "Gebouwen/K\33]0;titel\a.VBK:1:De ~sleutel\33[2J~ ligt\33[31m hier\n"
      "Gebouwen/UTF.VBK:1:De sleutel \xC3\xA9\xC2\x9B"
      "6n\33c\n";
  EXPECT_EQ(Search({"sleutel"}).out, raw);
  EXPECT_EQ(Keywords({"--map", "gebouwen"}).out, "Gebouwen/K\33]0;titel\a.VBK:1:sleutel\33[2J\n");

  const std::string arrow = "\xE2\x86\x90", bell = "\xE2\x80\xA2", standIn = "\xE2\x96\xA0";
  const std::string shown = "Gebouwen/K" + arrow + "]0;titel" + bell + ".VBK:1:De ~sleutel" +
                            arrow + "[2J~ ligt" + arrow + "[31m hier\n" +
                            "Gebouwen/UTF.VBK:1:De sleutel \xC3\xA9" + standIn + "6n" + arrow +
                            "c\n";
  CommandLine search = Command({"zoek", "sleutel"});
  EXPECT_EQ(OnATerminal(
                [&](std::FILE* out, std::FILE* err) { return RunSearchCommand(search, out, err); }),
            shown);
  CommandLine keywords = Command({"trefwoorden", "--map", "gebouwen"});
  EXPECT_EQ(OnATerminal([&](std::FILE* out, std::FILE* err) {
              return RunKeywordsCommand(keywords, out, err);
            }),
            "Gebouwen/K" + arrow + "]0;titel" + bell + ".VBK:1:sleutel" + arrow + "[2J\n");
  // Coloured output is meant for a terminal too, wherever it goes first.
  const std::string coloured = Search({"--kleur=altijd", "-l", "sleutel"}).out;
  EXPECT_EQ(coloured.find('\a'), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("K" + arrow + "]0;titel" + bell + ".VBK"), std::string::npos) << coloured;
}

TEST_F(Commands, SearchErrorsAreToldAndEndWithStatusTwo) {
  WriteSearchFolders(dir);
  Printed unknown = Search({"--map", "Elders", "cafe"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "vindbak: geen map 'Elders' in VINDBAK.CFG\n");
  fs::current_path(dir.path() + "/Gebouwen");
  Printed missing = Search({"cafe"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.rfind("vindbak: geen VINDBAK.CFG", 0), 0u) << missing.err;
  EXPECT_FALSE(dir.Exists("Gebouwen/VINDBAK.CFG"));
}

// ---- toon ----

class Show : public ::testing::Test {
 protected:
  ScopedEnv locale{"LC_ALL", "C.UTF-8"};
  AppTest app;
};

TEST_F(Show, TheNoteOpensAtTheFilesLineAndEscapeGivesTheTerminalBack) {
  std::string note;
  for (int i = 1; i <= 40; ++i) {
    if (i == 3 || i == 4)
      note += ";verborgen\r\n";
    else if (i == 6)
      note += std::string(170, 'y') + "\r\n";
    else
      note += "regel " + std::to_string(i) + "\r\n";
  }
  app.dir.Write("Map/LANG.VBK", note);
  struct Case {
    const char* position;
    std::string top;  // the first text row's start
  } cases[] = {
      {"+1", "regel 1 "},
      // After two hidden lines and a long one (shown as two lines), the file's line 20.
      {"+20", "regel 20 "},
      // A hidden line itself: the line shown after it.
      {"+3", "regel 5 "},
  };
  for (const Case& c : cases) {
    ShowPlan plan;
    std::string error;
    fs::current_path(app.dir.path());
    ASSERT_TRUE(PlanShow(Command({"toon", "Map/LANG.VBK", c.position}), plan, error)) << error;
    app.Keys({key::kEscape});
    EXPECT_EQ(RunShow(app.kit, plan), 0);
    // The screen the Escape was read on: the header, and the line asked for at the top.
    ASSERT_FALSE(app.terminal.reads.empty());
    const std::string& screen = app.terminal.reads.back().text;
    EXPECT_EQ(RowOf(screen, "Lang.vbk"), 1) << screen;
    EXPECT_EQ(RowOf(screen, c.top), 3) << c.position << "\n" << screen;
    EXPECT_TRUE(app.terminal.blink) << "blinking is the terminal's own again";
    EXPECT_EQ(app.terminal.palette, app.terminal.startPalette) << "the terminal's own colours";
  }
}

TEST_F(Show, AWordOpensTheNoteAtItsFirstMatchWithTheMatchesColoured) {
  std::string note;
  for (int i = 1; i <= 60; ++i)
    note += i == 30 || i == 33 ? "regel " + std::to_string(i) + " de Caf\x82 motor\r\n"
                               : "regel " + std::to_string(i) + "\r\n";
  app.dir.Write("Map/LANG.VBK", note);
  struct Case {
    const char* position;
    int topRow;  // the screen row of "regel 30", -1: not on the first screen
    bool told;   // "Niet gevonden: ..." before the viewer
  } cases[] = {
      {"+/cafe", 3, false},
      {"+/CAF\xC3\x89", 3, false},
      {"+/wendlex", -1, true},
  };
  for (const Case& c : cases) {
    fs::current_path(app.dir.path());
    ShowPlan plan;
    std::string error;
    ASSERT_TRUE(PlanShow(Command({"toon", "Map/LANG.VBK", c.position}), plan, error)) << error;
    const size_t readsBefore = app.terminal.reads.size();
    // A key for the message box, where there is one, and Escape for the viewer.
    if (c.told) app.Keys({key::kEnter});
    app.Keys({key::kEscape});
    EXPECT_EQ(RunShow(app.kit, plan), 0);
    ASSERT_GT(app.terminal.reads.size(), readsBefore);
    const RecordingTerminal::KeyRead& shown = app.terminal.reads.back();
    EXPECT_EQ(RowOf(shown.text, "regel 30 "), c.topRow) << c.position << "\n" << shown.text;
    const bool told =
        app.terminal.reads[readsBefore].text.find("Niet gevonden: wendlex") != std::string::npos;
    EXPECT_EQ(told, c.told) << c.position;
    if (c.topRow < 0) continue;
    // The match in a colour of its own, the text beside it in the text's.
    const int x = static_cast<int>(RowText(shown.screen, c.topRow).find("Caf"));
    ASSERT_GT(x, 0);
    EXPECT_NE(shown.screen.At(x, c.topRow).attr, shown.screen.At(x - 2, c.topRow).attr)
        << c.position;
  }
}

// A line of zoek's output (or grep's), handed over whole as fzf's {} does, opens its note at its
// line; a ':' in a note's own name stays part of the name.
TEST_F(Show, ALineAsZoekPrintsItOpensItsNoteAtItsLine) {
  std::string lines;
  for (int i = 1; i <= 20; ++i) lines += "regel " + std::to_string(i) + "\r\n";
  app.dir.Write("Map/A:B.VBK", lines);
  app.dir.Write("Map/C.VBK:5", lines);
  struct Case {
    std::vector<const char*> args;
    std::string note;
    int startLine;  // the viewer's, from 0
  } cases[] = {
      {{"toon", "Map/A:B.VBK:7:regel 7"}, "A:B.VBK", 6},
      {{"toon", "Map/A:B.VBK:12"}, "A:B.VBK", 11},
      {{"toon", "Map/A:B.VBK:7:regel 7", "+3"}, "A:B.VBK", 2},
      {{"toon", "Map/A:B.VBK"}, "A:B.VBK", 0},
      // A name that is there is that name, whatever it ends in.
      {{"toon", "Map/C.VBK:5"}, "C.VBK:5", 0},
  };
  for (const Case& c : cases) {
    fs::current_path(app.dir.path());
    ShowPlan plan;
    std::string error;
    ASSERT_TRUE(PlanShow(Command(c.args), plan, error)) << c.args[1] << ": " << error;
    EXPECT_EQ(plan.note.Name().Bytes(), c.note) << c.args[1];
    EXPECT_EQ(plan.startLine, c.startLine) << c.args[1];
  }
  // No note before a line number: said as for any path.
  fs::current_path(app.dir.path());
  ShowPlan plan;
  std::string error;
  EXPECT_FALSE(PlanShow(Command({"toon", "Map/A:7:x"}), plan, error));
  EXPECT_NE(error.find("toon: Map/A:7:x is niet te openen"), std::string::npos) << error;
}

TEST_F(Show, ANoteThatCannotBeOpenedIsToldBeforeTheScreenIsTaken) {
  app.dir.Write("Map/ER.VBK", "tekst\r\n");
  ASSERT_EQ(mkfifo((app.dir.path() + "/Map/PIJP.VBK").c_str(), 0600), 0);
  // The reason as it is: what is there but is no note is not said to be missing.
  struct Case {
    const char* path;
    std::string reason;
  } cases[] = {
      {"Map/WEG.VBK", std::strerror(ENOENT)},  {"Elders/ER.VBK", std::strerror(ENOENT)},
      {"Map", std::strerror(EISDIR)},          {"Map/", std::strerror(EISDIR)},
      {"Map/PIJP.VBK", "geen gewoon bestand"}, {"/dev/null", "geen gewoon bestand"},
  };
  for (const Case& c : cases) {
    fs::current_path(app.dir.path());
    ShowPlan plan;
    std::string error;
    EXPECT_FALSE(PlanShow(Command({"toon", c.path}), plan, error)) << c.path;
    EXPECT_EQ(error.rfind("toon: ", 0), 0u) << error;
    EXPECT_NE(error.find(" is niet te openen: " + c.reason), std::string::npos) << error;
  }
}

}  // namespace
