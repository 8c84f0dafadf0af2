// The command line: which argument asks for what, the two texts, and the built program answering
// --help and --version without a terminal and without touching its directory.
#include "app/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace {

using Request = CommandLineRequest;

// Arguments are judged from left to right and the first one that is exactly a known option settles
// the request; words before it are passed over. So x --help asks for help, while -V --help asks
// for the version because -V comes first. Matching is by whole argument and by case, which is why
// -hV and --HELP fall through to kRun.
TEST(CommandLine, TheFirstOptionDecidesAndEveryOtherArgumentIsNone) {
  struct Case {
    std::vector<const char*> args;
    Request want;
  } cases[] = {
      {{}, Request::kRun},
      {{"x"}, Request::kRun},
      {{"--help"}, Request::kHelp},
      {{"-h"}, Request::kHelp},
      {{"--version"}, Request::kVersion},
      {{"-V"}, Request::kVersion},
      {{"x", "--help"}, Request::kHelp},
      {{"-V", "--help"}, Request::kVersion},
      {{"-h", "-V"}, Request::kHelp},
      // Near misses only skip the banner, as any argument does.
      {{"-v"}, Request::kRun},
      {{"-H"}, Request::kRun},
      {{"--HELP"}, Request::kRun},
      {{"--helpme"}, Request::kRun},
      {{"-hV"}, Request::kRun},
      {{"help"}, Request::kRun},
      {{"--version=1"}, Request::kRun},
      {{""}, Request::kRun},
  };
  for (const Case& c : cases) {
    // Slot 0 holds the program's name, as in main, so the first real argument is argv[1]. No null
    // pointer follows the last argument here: the count passed along is the only bound the reader
    // gets.
    std::vector<const char*> argv{"vindbak"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const char* a : c.args) shown += std::string(" '") + a + "'";
    EXPECT_EQ(ReadCommandLine(static_cast<int>(argv.size()), argv.data()).request, c.want) << shown;
  }
}

// The command word counts only in the first place and only in lower case: zoek y searches, but x
// zoek y and Zoek y start the program as usual. After it, options and words may be mixed until
// "--". Help and version still win inside a command, unless they stand after "--", where they are
// words to search for.
TEST(CommandLine, TheCommandsAreTheFirstArgumentOnlyAndReadTheirOwnArguments) {
  struct Case {
    std::vector<const char*> args;
    Request request;
    // One column serves two fields: a kMistake row is compared with the error text, any other row
    // with searchText. An empty string in a row of another command therefore demands that no
    // search text was set.
    std::string searchText;  // zoek; for a mistake, the message
    // From here on the members have defaults, so a row names them only as far as the last one that
    // matters to it. Those defaults are also expectations: whatever a row leaves out must come
    // back untouched.
    std::vector<std::string> folders = {};
    bool namesOnly = false;
    ColourChoice colour = ColourChoice::kAuto;
    std::string path = "";
    long line = 0;
    std::string word = "";
  } cases[] = {
      {{"zoek", "wendlex"}, Request::kSearch, "wendlex"},
      {{"zoek", "de", "motor"}, Request::kSearch, "de motor"},
      // A word given with blanks is a phrase; one that writes its own quotes stays as it is.
      {{"zoek", "de wendlex", "motor"}, Request::kSearch, "\"de wendlex\" motor"},
      {{"zoek", "\"de wendlex\" motor"}, Request::kSearch, "\"de wendlex\" motor"},
      {{"zoek", "--map", "Gebouwen", "--map=Diversen", "-l", "x"},
       Request::kSearch,
       "x",
       {"Gebouwen", "Diversen"},
       true},
      {{"zoek", "--kleur=altijd", "x"}, Request::kSearch, "x", {}, false, ColourChoice::kAlways},
      {{"zoek", "--kleur=nooit", "x"}, Request::kSearch, "x", {}, false, ColourChoice::kNever},
      {{"zoek", "--kleur", "x"}, Request::kSearch, "x", {}, false, ColourChoice::kAuto},
      // grep's letters, alone or together: only -l changes what is printed.
      {{"zoek", "-i", "-n", "x"}, Request::kSearch, "x"},
      {{"zoek", "-rnil", "x"}, Request::kSearch, "x", {}, true},
      {{"zoek", "-RFH", "x", "-r"}, Request::kSearch, "x"},
      // Options may follow the words; after "--" everything is a word.
      {{"zoek", "x", "-l"}, Request::kSearch, "x", {}, true},
      {{"zoek", "--", "-l", "--help"}, Request::kSearch, "-l --help"},
      {{"zoek", "x", "--help"}, Request::kHelp, ""},
      {{"trefwoorden", "-V"}, Request::kVersion, ""},
      {{"trefwoorden"}, Request::kKeywords, ""},
      {{"trefwoorden", "--map", "A"}, Request::kKeywords, "", {"A"}},
      {{"toon", "Map/N.VBK"}, Request::kShow, "", {}, false, ColourChoice::kAuto, "Map/N.VBK"},
      {{"toon", "Map/N.VBK", "+12"},
       Request::kShow,
       "",
       {},
       false,
       ColourChoice::kAuto,
       "Map/N.VBK",
       12},
      {{"toon", "+0", "N.VBK"}, Request::kShow, "", {}, false, ColourChoice::kAuto, "N.VBK", 1},
      {{"toon", "N.VBK", "+/caf\xC3\xA9"},
       Request::kShow,
       "",
       {},
       false,
       ColourChoice::kAuto,
       "N.VBK",
       0,
       "caf\xC3\xA9"},
      {{"toon", "--", "+N.VBK"}, Request::kShow, "", {}, false, ColourChoice::kAuto, "+N.VBK"},
      // Mistakes: said, with the command's name.
      {{"zoek"}, Request::kMistake, "zoek: geen woord om te zoeken"},
      {{"zoek", "-l", "\"\""}, Request::kMistake, "zoek: geen woord om te zoeken"},
      {{"zoek", "--map"}, Request::kMistake, "zoek: --map zonder de naam van een map"},
      {{"zoek", "--kleur=soms", "x"},
       Request::kMistake,
       "zoek: --kleur is auto, altijd of nooit, niet 'soms'"},
      {{"zoek", "-x", "y"}, Request::kMistake, "zoek: onbekende optie '-x'"},
      {{"zoek", "-rnw", "y"}, Request::kMistake, "zoek: onbekende optie '-rnw'"},
      {{"trefwoorden", "-i"}, Request::kMistake, "trefwoorden: onbekende optie '-i'"},
      {{"trefwoorden", "-l"}, Request::kMistake, "trefwoorden: onbekende optie '-l'"},
      {{"trefwoorden", "woord"}, Request::kMistake, "trefwoorden: een argument te veel: 'woord'"},
      {{"toon"}, Request::kMistake, "toon: geen notitie genoemd"},
      {{"toon", "A.VBK", "B.VBK"}, Request::kMistake, "toon: een argument te veel: 'B.VBK'"},
      {{"toon", "A.VBK", "+12a"}, Request::kMistake, "toon: '+12a' is geen +REGEL of +/WOORD"},
      {{"toon", "A.VBK", "+/"}, Request::kMistake, "toon: '+/' is geen +REGEL of +/WOORD"},
      {{"toon", "--map", "X", "A.VBK"}, Request::kMistake, "toon: onbekende optie '--map'"},
      // Only the first argument names a command.
      {{"x", "zoek", "y"}, Request::kRun, ""},
      {{"Zoek", "y"}, Request::kRun, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"vindbak"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const char* a : c.args) shown += std::string(" '") + a + "'";
    CommandLine got = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(got.request, c.request) << shown;
    EXPECT_EQ(c.request == Request::kMistake ? got.error : got.searchText, c.searchText) << shown;
    // The remaining fields are compared for mistakes and help too, and there the rows expect plain
    // defaults. For example zoek -l "" with written quotes is a mistake with namesOnly still
    // false, and toon A.VBK B.VBK leaves path empty: a request that is not carried out hands over
    // no half-read arguments.
    EXPECT_EQ(got.folders, c.folders) << shown;
    EXPECT_EQ(got.namesOnly, c.namesOnly) << shown;
    EXPECT_EQ(got.colour, c.colour) << shown;
    EXPECT_EQ(got.path, c.path) << shown;
    EXPECT_EQ(got.line, c.line) << shown;
    EXPECT_EQ(got.word, c.word) << shown;
  }
}

// The list pins the facts a user must find in the help, not its wording or their order, so the
// text can be rewritten freely as long as each fragment stays in one piece on a line.
TEST(CommandLine, TheUsageNamesWhatAUserNeedsAndFitsTheTerminal) {
  std::string usage = CommandLineText(Request::kHelp, "9.8.7");
  for (const char* needed : {"--help",
                             "-h",
                             "--version",
                             "-V",
                             "directory met je notities",
                             "vindbak zoek",
                             "--map MAP",
                             "-l",
                             "--kleur=auto|altijd|nooit",
                             "vindbak trefwoorden",
                             "vindbak toon PAD [+REGEL | +/WOORD]",
                             "Map/NAAM.VBK:REGEL:tekst",
                             "fzf",
                             "VINDBAK.CFG",
                             "VINDBAK_LPT1",
                             "/dev/lp0",
                             "ESCDELAY",
                             "NO_COLOR",
                             "man vindbak",
                             "man -L nl vindbak",
                             "openingsbanner"})
    EXPECT_NE(usage.find(needed), std::string::npos) << needed << "\n" << usage;
  // Calling back() on an empty string is undefined, so an empty text has to end the test here.
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(usage.back(), '\n');
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) {
    // size() counts bytes. The next check admits printable ASCII only, which makes bytes and
    // screen columns the same; a letter such as ë, a tab or a carriage return would fail there.
    EXPECT_LE(line.size(), 80u) << line;
    for (unsigned char ch : line) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << line;
  }

  EXPECT_EQ(CommandLineText(Request::kVersion, "9.8.7"), "vindbak 9.8.7\n");
  // kRun has no text of its own.
  EXPECT_EQ(CommandLineText(Request::kRun, "9.8.7"), "");
}

// ---- The built program ----

struct Outcome {
  // Stays -1 when the program could not be started, a value no finished program yields, so a
  // failed start cannot pass for an expected status.
  int status = -1;
  std::string out, err;
};

// Returns the bytes unchanged. A file that cannot be opened gives a marker instead of an empty
// string, since many checks expect empty output and would otherwise pass without a file.
std::string ReadAll(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "(unreadable)";
  std::string s;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

// Runs the program in the current directory with standard input from /dev/null and standard
// output to stdoutPath (no terminal anywhere); standard error is caught beside it.
Outcome RunProgram(const std::vector<std::string>& args, const std::string& stdoutPath,
                   const std::string& stderrPath) {
  // posix_spawn wants pointers to non-const characters but does not change the strings, hence the
  // casts. The pointers refer into args, which outlives the call.
  std::vector<char*> argv{const_cast<char*>(VINDBAK_PROGRAM)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // The argument and environment lists carry no count; a null pointer ends each.
  argv.push_back(nullptr);
  // A terminal type that the program would accept, so that only the missing terminal stops it.
  std::vector<std::string> env{"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "TERM=xterm-256color"};
  // The environment is built from scratch so that the user's own settings cannot change the
  // outcome. The sanitizers' options are handed through where they are set, so an instrumented
  // program runs under the same options as the tests.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  // The pointers are taken only once env is complete: a later push_back could move the strings and
  // leave them dangling.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // These actions are carried out in the child before the program starts, so the descriptors of
  // the test itself stay as they are.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Callers use the same two paths for run after run; O_TRUNC keeps the output of an earlier,
  // longer run from showing up behind a shorter one.
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = -1;
  // The error number is the return value, not errno. No directory is given, so the child starts in
  // the current directory of the test.
  int spawned = posix_spawn(&pid, VINDBAK_PROGRAM, &actions, nullptr, argv.data(), envp.data());
  // Released before the early return below, so that a failed start frees it too.
  posix_spawn_file_actions_destroy(&actions);
  Outcome o;
  if (spawned != 0) return o;
  int wstatus = 0;
  // A signal may interrupt the wait before the child has ended; only that case is tried again.
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // A program killed by a signal gets 128 plus its number, as shells show it: an abort, signal 6,
  // becomes 134. A crash is thus never taken for the statuses 0, 1 or 2 that the tests expect.
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  // Reading /dev/full yields zero bytes without end, so ReadAll would never return; out stays
  // empty for it.
  if (stdoutPath != "/dev/full") o.out = ReadAll(stdoutPath);
  o.err = ReadAll(stderrPath);
  return o;
}

// Looks at one level only and in no fixed order, which is enough for asking whether a directory is
// still empty. Names starting with a dot are included.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  return names;
}

TEST(CommandLine, HelpAndVersionNeedNoTerminalAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    Request request;
  } cases[] = {
      {{"--help"}, Request::kHelp},       {{"-h"}, Request::kHelp},
      {{"--version"}, Request::kVersion}, {{"-V"}, Request::kVersion},
      {{"x", "-h"}, Request::kHelp},      {{"-V", "--help"}, Request::kVersion},
  };
  TempDir outputs;  // outside the directory the program runs in
  for (const Case& c : cases) {
    // A new directory for each case, made after outputs so that it is the current one when the
    // program starts. A file left by one case would otherwise be blamed on the next.
    TempDir cwd;
    std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    Outcome o = RunProgram(c.args, outputs.path() + "/out", outputs.path() + "/err");
    EXPECT_EQ(o.status, 0) << shown << "\n" << o.err;
    // The expected text comes from the function the program is built on, so this checks that it
    // arrives whole and unaltered; what it says is checked in the usage test.
    EXPECT_EQ(o.out, CommandLineText(c.request, VINDBAK_VERSION)) << shown;
    EXPECT_EQ(o.err, "") << shown;
    EXPECT_TRUE(Entries(cwd.path()).empty()) << shown << ": the program wrote into its directory";
  }
  TempDir cwd;
  Outcome o = RunProgram({"--version"}, outputs.path() + "/out", outputs.path() + "/err");
  // Spelled out once without CommandLineText, so that a mistake shared by the program and the
  // expectation above would still show.
  EXPECT_EQ(o.out, std::string("vindbak ") + VINDBAK_VERSION + "\n");
}

// These are all kRun requests, which need a screen. The empty directory afterwards shows that the
// program stopped before it made a configuration there.
TEST(CommandLine, WithoutATerminalAnyOtherArgumentStopsBeforeTheConfiguration) {
  TempDir outputs;
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"x"}, {"-v"}, {"--helpme"}}) {
    TempDir cwd;
    std::string shown = args.empty() ? "(none)" : args[0];
    Outcome o = RunProgram(args, outputs.path() + "/out", outputs.path() + "/err");
    EXPECT_EQ(o.status, 1) << shown;
    EXPECT_NE(o.err.find("vindbak: geen terminal"), std::string::npos) << shown << ": " << o.err;
    EXPECT_EQ(o.out, "") << shown;
    EXPECT_TRUE(Entries(cwd.path()).empty()) << shown << ": the program wrote into its directory";
  }
}

// The statuses follow grep: 0 for something found, 1 for nothing found, 2 for an error. Scripts
// can then tell an empty result from a mistyped command.
TEST(CommandLine, TheCommandsRunWithoutATerminalAndTellMistakesWithStatusTwo) {
  TempDir outputs;
  TempDir cwd;
  // The second line is the printer's and the lines after it name the folders, so Map is the one
  // folder the commands go through.
  cwd.Write("VINDBAK.CFG", ";c\r\n1\r\nMap\r\n");
  cwd.Write("Map/A.VBK", "Een ~wendlex~ motor\r\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, errStart;
  } cases[] = {
      {{"zoek", "motor"}, 0, "Map/A.VBK:1:Een ~wendlex~ motor\n", ""},
      {{"zoek", "fiets"}, 1, "", ""},
      {{"trefwoorden"}, 0, "Map/A.VBK:1:wendlex\n", ""},
      {{"zoek"}, 2, "", "vindbak: zoek: geen woord om te zoeken\nMeer uitleg: vindbak --help\n"},
      {{"toon", "Map/WEG.VBK"}, 2, "", "vindbak: toon: Map/WEG.VBK is niet te openen"},
  };
  for (const Case& c : cases) {
    Outcome o = RunProgram(c.args, outputs.path() + "/out", outputs.path() + "/err");
    EXPECT_EQ(o.status, c.status) << c.args[0] << "\n" << o.err;
    EXPECT_EQ(o.out, c.out) << c.args[0];
    // Only the start is compared, because the message for a note that will not open goes on with
    // the system's reason. An empty errStart matches anything here, so the check below demands
    // that nothing was said at all.
    EXPECT_EQ(o.err.substr(0, c.errStart.size()), c.errStart) << c.args[0];
    if (c.errStart.empty()) {
      EXPECT_EQ(o.err, "") << c.args[0];
    }
  }
  // The keywords were read from the notes, and no index was left behind in the folder.
  EXPECT_FALSE(cwd.Exists("Map/VINDBAK.DAT"));
  // A search whose lines cannot be written is an error, not a find.
  Outcome full = RunProgram({"zoek", "motor"}, "/dev/full", outputs.path() + "/err");
  // It must not be 1, which would tell a script that the word does not occur.
  EXPECT_EQ(full.status, 2);
  EXPECT_NE(full.err.find("vindbak: standaarduitvoer: "), std::string::npos) << full.err;
}

// /dev/full can be opened like any file but refuses each write as if the disk were full. The
// status is 1 here, where a search that cannot write ends with 2.
TEST(CommandLine, AFailedWriteOfTheTextIsReportedAndNotAnExitOfZero) {
  TempDir outputs;
  TempDir cwd;
  for (const char* option : {"--help", "--version"}) {
    Outcome o = RunProgram({option}, "/dev/full", outputs.path() + "/err");
    EXPECT_EQ(o.status, 1) << option;
    EXPECT_NE(o.err.find("vindbak: standaarduitvoer: "), std::string::npos) << option << o.err;
  }
}

}  // namespace
