// The real terminal on a pseudo-terminal of its own: what the keyboard sends as the program reads
// it, and a terminal that goes away. Each case runs in a child process (the terminal takes over
// standard input and output, signal handlers and the exit path), which tells by its exit status
// what it saw.
#include "terminal/ncurses_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/interrupt.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "terminal/terminal_keys.h"
// Last: term.h defines macros with everyday names (lines, columns).
#include <curses.h>
#include <term.h>

namespace {

// In the child: a pseudo-terminal of 80 x 25 as standard input and output, the terminal opened
// on it. The master side is returned; the program's output to it is never read (it is small).
int OpenOnPty(const char* term, std::unique_ptr<NcursesTerminal>& terminal) {
  // A terminal layer that never returns fails the case instead of hanging it.
  alarm(20);
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) std::_Exit(90);
  if (dup2(slave, STDIN_FILENO) < 0 || dup2(slave, STDOUT_FILENO) < 0) std::_Exit(91);
  close(slave);
  setenv("TERM", term, 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("ESCDELAY");
  std::string error;
  terminal = NcursesTerminal::Open(error);
  if (!terminal) std::_Exit(92);
  // The program looks at its input now: what comes next is not typed ahead.
  terminal->KeyWaiting();
  return master;
}

void Send(int master, const std::string& bytes) {
  if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::_Exit(93);
}

// The keys read until want.size() have come (every read waits at most 2 s), then the exit
// status: 0 when they are want, else the index of the first that differs plus 1.
[[noreturn]] void ExpectKeys(NcursesTerminal& t, const std::vector<KeyCode>& want) {
  for (size_t i = 0; i < want.size(); ++i) {
    KeyCode k = t.ReadKey(2000);
    if (k != want[i]) {
      std::fprintf(stderr, "key %zu: %04X, expected %04X\n", i, k, want[i]);
      std::_Exit(static_cast<int>(i) + 1);
    }
  }
  // Nothing more: whatever else was sent was no key.
  KeyCode extra = t.ReadKey(200);
  if (extra != key::kNone) {
    std::fprintf(stderr, "an extra key %04X\n", extra);
    std::_Exit(50);
  }
  std::_Exit(0);
}

TEST(NcursesTerminalDeathTest, KeysAsTheTerminalSendsThem) {
  struct Case {
    const char* name;
    const char* term;
    std::string bytes;
    std::vector<KeyCode> want;
    bool typedAhead = false;  // sent while the program does not read
  } cases[] = {
      {"Alt keys do nothing",
       "xterm-256color",
       "\x1bx\x1b\r\x1b\x7f"
       "a",
       {0x1E61}},
      {"keypad Enter and digits under tmux",
       "tmux-256color",
       "\x1bOM\x1bOq\x1bOk",
       {key::kEnter, 0x0231, 0x0D2B}},
      {"keypad on screen", "screen-256color", "\x1bOM\x1bOj", {key::kEnter, 0x092A}},
      {"Ctrl-Left where the entry lacks it", "screen-256color", "\x1b[1;5D", {key::kCtrlLeft}},
      {"answers and reports are dropped",
       "xterm-256color",
       "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\\x1b[?64;1;2c\x1b[>41;380;0c\x1b[3;7R\x1b[I"
       "b",
       {0x3062}},
      {"a lone Escape", "xterm-256color", "\x1b", {key::kEscape}},
      {"F10 from terminfo", "xterm-256color", "\x1b[21~", {key::kF10}},
      {"a paste is no keys where nothing takes it",
       "xterm-256color",
       "\x1b[200~C\r\x1b[21~\x1b\x1b[201~x",
       {0x2D78}},
      {"Escape and a letter typed ahead", "xterm-256color", "\x1bv", {key::kEscape, 0x2F76}, true},
      {"Escape and Up typed ahead", "xterm-256color", "\x1b\x1b[A", {key::kEscape, key::kUp}, true},
      {"Ctrl-L is no key",
       "xterm-256color",
       "\x0c"
       "a\x0c",
       {0x1E61}},
      {"text pasted without markers is no key in a menu",
       "screen-256color",
       "jjjjjjjjjjjjjjjjjjjj\r",
       {}},
  };
  for (const Case& c : cases) {
    auto run = [&c] {
      std::unique_ptr<NcursesTerminal> t;
      int master = OpenOnPty(c.term, t);
      Send(master, c.bytes);
      if (c.typedAhead) usleep(200 * 1000);
      ExpectKeys(*t, c.want);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "") << c.name;
  }
}

// Stopped, the terminal went to the shell, which set its own modes (echo, lines held until
// Enter); on continue the program's are back, and a key is a key at once.
TEST(NcursesTerminalDeathTest, AContinueSetsTheModesAgain) {
  auto run = [] {
    std::unique_ptr<NcursesTerminal> t;
    int master = OpenOnPty("xterm-256color", t);
    termios cooked{};
    tcgetattr(STDIN_FILENO, &cooked);
    cooked.c_lflag |= ICANON | ECHO;
    tcsetattr(STDIN_FILENO, TCSANOW, &cooked);
    std::raise(SIGCONT);
    if (t->ReadKey(50) != key::kNone) std::_Exit(60);
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    if (after.c_lflag & (ICANON | ECHO)) std::_Exit(61);
    Send(master, "\x1b[21~");
    ExpectKeys(*t, {key::kF10});
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// The terminal's rows are followed: a size the screens can be laid out in is one key::kResize,
// before the keys that came after it, and Rows() tells it; columns beyond 80 change nothing; a size
// too small holds the keys until the terminal is big enough again, and loses none.
TEST(NcursesTerminalDeathTest, ANewRowCountIsOneResizeAndTooSmallHoldsTheKeys) {
  auto run = [] {
    std::unique_ptr<NcursesTerminal> t;
    int master = OpenOnPty("xterm-256color", t);
    // The pty is no controlling terminal here: the signal its size change sends is raised.
    auto resize = [master](int height, int width) {
      winsize size{};
      size.ws_row = static_cast<unsigned short>(height);
      size.ws_col = static_cast<unsigned short>(width);
      if (ioctl(master, TIOCSWINSZ, &size) != 0) std::_Exit(94);
      std::raise(SIGWINCH);
    };
    resize(24, 80);
    Send(master, "a");
    if (t->ReadKey(2000) != key::kResize || t->Rows() != 24) std::_Exit(60);
    if (t->ReadKey(2000) != key::ForCharacter('a')) std::_Exit(61);
    resize(15, 60);
    Send(master, "b");
    if (t->ReadKey(200) != key::kNone || t->KeyWaiting()) std::_Exit(62);
    if (t->Rows() != 24) std::_Exit(63);
    resize(30, 80);
    if (t->ReadKey(2000) != key::kResize || t->Rows() != 30) std::_Exit(64);
    resize(30, 100);
    ExpectKeys(*t, {key::ForCharacter('b')});
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

TEST(NcursesTerminalDeathTest, ReportSplitAcrossReadsIsNoKey) {
  auto run = [] {
    std::unique_ptr<NcursesTerminal> t;
    int master = OpenOnPty("xterm-256color", t);
    Send(master, "\x1b]11;rgb:00");
    if (t->ReadKey(100) != key::kNone) std::_Exit(60);
    Send(master, "00/0000/0000\x1b");
    if (t->ReadKey(100) != key::kNone) std::_Exit(61);
    Send(master, "\\x");
    ExpectKeys(*t, {0x2D78});
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// A paste gives its keys where the screen that reads says; the rest of its bytes, however late
// they come, are the paste's.
TEST(NcursesTerminalDeathTest, APasteLandsWhereTheScreenSays) {
  constexpr KeyCode kA = 0x1E61, kB = 0x3062, kX = 0x2D78;
  struct Case {
    PasteTarget target;
    std::vector<KeyCode> want;
  } cases[] = {
      {PasteTarget::kText, {kA, key::kEnter, kB, kX}},
      {PasteTarget::kField, {kA, kB, kX}},
      {PasteTarget::kDropped, {kX}},
  };
  for (const Case& c : cases) {
    auto run = [&c] {
      std::unique_ptr<NcursesTerminal> t;
      int master = OpenOnPty("tmux-256color", t);
      PasteTargetGuard paste(*t, c.target);
      Send(master, "\x1b[200~a\r\n\x1b[2");
      if (t->ReadKey(100) != key::kNone) std::_Exit(60);
      Send(master, "00~b\x1b");
      if (t->ReadKey(100) != key::kNone) std::_Exit(61);
      Send(master, "[201~x");
      ExpectKeys(*t, c.want);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "") << static_cast<int>(c.target);
  }
}

// No SIGHUP comes (the pseudo-terminal is not the controlling one, as under setsid): the end
// of input alone ends the program the way SIGHUP does, guards first.
TEST(NcursesTerminalDeathTest, TerminalGoneIsAHangUp) {
  for (bool waiting : {true, false}) {
    auto run = [waiting] {
      std::unique_ptr<NcursesTerminal> t;
      int master = OpenOnPty("xterm-256color", t);
      InterruptGuard guard([](int sig) { std::fprintf(stderr, "guard %d\n", sig); });
      close(master);
      if (waiting) {
        t->ReadKey(-1);
      } else {
        for (int i = 0; i < 1000; ++i) t->KeyWaiting();
      }
      std::_Exit(3);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(128 + SIGHUP), "guard 1\n") << waiting;
  }
}

// Opens the terminal on a pseudo-terminal in a child, once with COLUMNS set to more than the
// terminal has and once without it; check(given) is the child's exit status, 0 for a pass.
template <typename Check>
void OpenWithAndWithoutColumns(Check check) {
  for (const char* given : {"132", static_cast<const char*>(nullptr)}) {
    auto run = [given, &check] {
      if (given != nullptr)
        setenv("COLUMNS", given, 1);
      else
        unsetenv("COLUMNS");
      std::unique_ptr<NcursesTerminal> t;
      OpenOnPty("xterm-256color", t);
      std::_Exit(check(given));
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "") << (given != nullptr ? given : "unset");
  }
}

// ncurses is set up with COLUMNS changed for a moment: what the program starts later (a print
// command, a shell) sees the environment it was given.
TEST(NcursesTerminalDeathTest, OpenLeavesTheEnvironmentAsItWas) {
  OpenWithAndWithoutColumns([](const char* given) {
    const char* now = std::getenv("COLUMNS");
    bool same = given != nullptr ? now != nullptr && std::string(now) == given : now == nullptr;
    if (!same) std::fprintf(stderr, "COLUMNS is now %s\n", now != nullptr ? now : "unset");
    return same ? 0 : 1;
  });
}

// ncurses keeps windows of its own that the program never draws in: they are one column wide, and
// as high as the terminal, whatever COLUMNS said, so that what ncurses writes itself (the scroll
// region at the start, the cursor to the bottom line at the end) covers the whole screen.
TEST(NcursesTerminalDeathTest, NcursesOwnWindowsAreOneColumnWide) {
#if defined(VINDBAK_WIDE_CURSES)
  GTEST_SKIP() << "built with ncurses' windows at the terminal's width";
#endif
  OpenWithAndWithoutColumns([](const char*) {
    for (WINDOW* w : {stdscr, curscr, newscr}) {
      if (getmaxx(w) != 1 || getmaxy(w) != 25) {
        std::fprintf(stderr, "a window of %d x %d\n", getmaxx(w), getmaxy(w));
        return 1;
      }
    }
    return 0;
  });
}

// ---- the terminfo key table ----

using KeyTable = std::vector<std::pair<std::string, KeyCode>>;

// Every sequence ncurses' key table holds with its key, by asking it for each key code in turn:
// slow, but the table as ncurses itself sees it.
KeyTable KeysOfEveryCode() {
  KeyTable keys;
  for (int code = KEY_MIN; code < KEY_MAX + 0x400; ++code) {
    for (int n = 0;; ++n) {
      char* sequence = keybound(code, n);
      if (sequence == nullptr) break;
      keys.emplace_back(sequence, termkeys::FromFunctionKey(code, keyname(code)));
      std::free(sequence);
    }
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::string Visible(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, c < 0x21 || c > 0x7E ? "\\x%02X" : "%c", c);
    text += hex;
  }
  return text;
}

// In a child: ncurses set up for the entry term (on /dev/null), the keypad on as the program has
// it. Exits 77 when the entry is not installed, 1 when TerminfoKeys differs from the table asked
// code by code (each difference on stderr), 2 when a sequence of must is missing or has another
// key, 3 when one of mustNot is there; 0 otherwise.
[[noreturn]] void CheckKeyTable(const char* term, const KeyTable& must,
                                const std::vector<std::string>& mustNot) {
  FILE* out = std::fopen("/dev/null", "w");
  FILE* in = std::fopen("/dev/null", "r");
  SCREEN* screen = newterm(term, out, in);
  if (screen == nullptr) std::_Exit(77);
  set_term(screen);
  keypad(newpad(1, 1), TRUE);
  KeyTable fast = TerminfoKeys();
  KeyTable slow = KeysOfEveryCode();
  if (fast != slow) {
    for (const auto& [sequence, k] : fast)
      if (std::find(slow.begin(), slow.end(), std::make_pair(sequence, k)) == slow.end())
        std::fprintf(stderr, "%s: %s %04X extra\n", term, Visible(sequence).c_str(), k);
    for (const auto& [sequence, k] : slow)
      if (std::find(fast.begin(), fast.end(), std::make_pair(sequence, k)) == fast.end())
        std::fprintf(stderr, "%s: %s %04X missing\n", term, Visible(sequence).c_str(), k);
    std::_Exit(1);
  }
  for (const auto& key : must)
    if (std::find(fast.begin(), fast.end(), key) == fast.end()) std::_Exit(2);
  for (const std::string& sequence : mustNot)
    for (const auto& key : fast)
      if (key.first == sequence) std::_Exit(3);
  std::_Exit(0);
}

TEST(NcursesTerminalDeathTest, KeyTableOfInstalledTerminals) {
  const char* terms[] = {
      "xterm-256color",        "tmux-256color", "screen-256color",      "linux", "vt100", "xterm",
      "rxvt-unicode-256color", "vt220",         "screen.xterm-256color"};
  for (const char* term : terms) {
    auto run = [term] { CheckKeyTable(term, {}, {}); };
    // An entry this system lacks is passed over; the program's own terminal is always there.
    EXPECT_EXIT(
        run(),
        [term](int status) {
          return WIFEXITED(status) &&
                 (WEXITSTATUS(status) == 0 ||
                  (WEXITSTATUS(status) == 77 && std::string(term) != "xterm-256color"));
        },
        "")
        << term;
  }
  // Some keys as xterm sends them, so that an empty table cannot pass.
  auto run = [] {
    CheckKeyTable("xterm-256color",
                  {{"\x1bOA", key::kUp}, {"\x1b[21~", key::kF10}, {"\x1b[1;5D", key::kCtrlLeft}},
                  {});
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// Entries of our own, compiled into a temporary terminfo directory: key strings of which one
// begins another (ncurses then leaves some out), and one sequence under two names.
TEST(NcursesTerminalDeathTest, KeyTableOfUnusualEntries) {
  TempDir dir;
  dir.Write("keys.src",
            "vb-overlap|keys of which one begins another,\n"
            "\tcup=\\E[%i%p1%d;%p2%dH,\n"
            "\tkcuu1=\\E[A, kf3=\\E[1, kf4=\\E[11~,\n"
            "\tkDN5=\\E[1;5B, kUP3=\\E[A1, kNXT5=\\E[6;5~, kxA=\\E[6;5,\n"
            "vb-twice|one sequence under two names,\n"
            "\tcup=\\E[%i%p1%d;%p2%dH,\n"
            "\tkcuu1=\\E[A, kLFT5=\\E[1;5D, kxLFT=\\E[1;5D, kRIT5=\\E[1;5C,\n"
            "\tZz=\\E[1;5C, kDN=\\E[1;2B,\n");
  std::string tic = "tic -x -o '" + dir.path() + "' '" + dir.path() + "/keys.src' 2>/dev/null";
  ASSERT_EQ(std::system(tic.c_str()), 0);
  ScopedEnv terminfo("TERMINFO", dir.path());
  auto overlap = [] {
    CheckKeyTable("vb-overlap",
                  {{"\x1b[A", key::kUp},
                   {"\x1b[1", key::kF3},
                   {"\x1b[11~", key::kF4},
                   {"\x1b[6;5~", key::kCtrlPgDn}},
                  {"\x1b[1;5B", "\x1b[A1", "\x1b[6;5"});
  };
  EXPECT_EXIT(overlap(), testing::ExitedWithCode(0), "");
  // keyname names an extended key by the first extended string that holds its sequence, a key
  // or not ("Zz" comes before "kRIT5").
  auto twice = [] {
    CheckKeyTable("vb-twice",
                  {{"\x1b[A", key::kUp},
                   {"\x1b[1;5D", key::kCtrlLeft},
                   {"\x1b[1;5C", key::kNone},
                   {"\x1b[1;2B", key::kDown}},
                  {});
  };
  EXPECT_EXIT(twice(), testing::ExitedWithCode(0), "");
}

// What the program wrote to the terminal so far: read until nothing more comes for 200 ms.
std::string Drain(int master) {
  std::string out;
  char buffer[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) return out;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.append(buffer, static_cast<size_t>(n));
  }
}

// In a child: the terminal opened for term on a pseudo-terminal of 80 x 25, left when the parent
// says so, by Restore or by a crash. What the terminal was sent while the program ran and after,
// and whether the child ended as it should (a crash by its signal, else exit status 0).
struct Session {
  std::string running, after;
  bool endedAsItShould = false;
};
Session OpenAndLeave(const char* term, bool crash) {
  Session session;
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) std::_Exit(90);
  pid_t child = fork();
  if (child == 0) {
    std::unique_ptr<NcursesTerminal> t;
    if (dup2(slave, STDIN_FILENO) < 0 || dup2(slave, STDOUT_FILENO) < 0) std::_Exit(91);
    setenv("TERM", term, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::string error;
    t = NcursesTerminal::Open(error);
    if (!t) std::_Exit(92);
    // The program is running: wait for the parent to look, then leave.
    char go = 0;
    if (read(STDIN_FILENO, &go, 1) != 1) std::_Exit(93);
    if (crash) raise(SIGSEGV);
    t->Restore();
    std::_Exit(0);
  }
  session.running = Drain(master);
  if (write(master, "g", 1) != 1) std::_Exit(94);
  int status = 0;
  waitpid(child, &status, 0);
  session.after = Drain(master);
  session.endedAsItShould =
      crash ? WIFSIGNALED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 0;
  close(master);
  close(slave);
  return session;
}

// Bracketed paste is on while the program has the terminal, and off again on the way out, with
// the entry's own strings where it has them.
TEST(NcursesTerminalDeathTest, BracketedPasteIsOnOnlyWhileTheProgramHasTheTerminal) {
  TempDir dir;
  dir.Write("paste.src",
            "vb-paste|paste strings of its own,\n"
            "\tcup=\\E[%i%p1%d;%p2%dH, BE=\\E[?2004;7h, BD=\\E[?2004;7l,\n");
  std::string tic = "tic -x -o '" + dir.path() + "' '" + dir.path() + "/paste.src' 2>/dev/null";
  ASSERT_EQ(std::system(tic.c_str()), 0);
  ScopedEnv terminfo("TERMINFO", dir.path());
  struct Case {
    const char* term;
    const char *on, *off;
  } cases[] = {
      {"xterm-256color", "\x1b[?2004h", "\x1b[?2004l"},
      {"tmux-256color", "\x1b[?2004h", "\x1b[?2004l"},
      {"screen-256color", "\x1b[?2004h", "\x1b[?2004l"},  // no strings of its own
      {"vb-paste", "\x1b[?2004;7h", "\x1b[?2004;7l"},
  };
  for (const Case& c : cases) {
    for (bool crash : {false, true}) {
      auto run = [&c, crash] {
        alarm(20);
        Session session = OpenAndLeave(c.term, crash);
        size_t on = session.running.find(c.on);
        if (on == std::string::npos || session.running.find(c.off) != std::string::npos) {
          std::fprintf(stderr, "running: %s\n", Visible(session.running).c_str());
          std::_Exit(1);
        }
        if (session.after.find(c.off) == std::string::npos) {
          std::fprintf(stderr, "after: %s\n", Visible(session.after).c_str());
          std::_Exit(2);
        }
        std::_Exit(session.endedAsItShould ? 0 : 3);
      };
      EXPECT_EXIT(run(), testing::ExitedWithCode(0), "") << c.term << (crash ? " crash" : "");
    }
  }
}

// The program's last screen does not stay on a terminal without an alternate screen: the last
// thing the terminal gets is its clear string, which leaves the cursor at the top for the farewell
// line. A terminal with one gets its own screen back and nothing cleared.
TEST(NcursesTerminalDeathTest, WithoutAnAlternateScreenTheScreenIsClearedAtTheEnd) {
  struct Case {
    const char* term;
    bool cleared;
  } cases[] = {
      {"linux", true},
      {"xterm-256color", false},
      {"tmux-256color", false},
  };
  for (const Case& c : cases) {
    for (bool crash : {false, true}) {
      auto run = [&c, crash] {
        alarm(20);
        Session session = OpenAndLeave(c.term, crash);
        const std::string clear = "\x1b[H\x1b[J", otherClear = "\x1b[H\x1b[2J";
        const std::string& after = session.after;
        const bool endsCleared =
            after.size() >= clear.size() &&
            after.compare(after.size() - clear.size(), clear.size(), clear) == 0;
        const bool anyClear =
            after.find(clear) != std::string::npos || after.find(otherClear) != std::string::npos;
        if (c.cleared ? !endsCleared : anyClear) {
          std::fprintf(stderr, "after: %s\n", Visible(after).c_str());
          std::_Exit(1);
        }
        std::_Exit(session.endedAsItShould ? 0 : 3);
      };
      EXPECT_EXIT(run(), testing::ExitedWithCode(0), "") << c.term << (crash ? " crash" : "");
    }
  }
}

}  // namespace

namespace {
// Entries under TERMINFO whose parameterised strings want a string (%s) or its length (%l):
// tiparm would read one from a number. Such a string is absent: a cursor address that is one
// means the terminal cannot be used; any other, a screen drawn without it.
TEST(NcursesTerminalDeathTest, StringsThatWantStringsAreAbsent) {
  TempDir dir;
  dir.Write("bad.src",
            "vb-badcup|cursor address wanting a string,\n"
            "\tcols#80, lines#25, cup=\\E[%p1%s;%p2%dH, clear=\\E[H\\E[2J,\n"
            "vb-badrest|scroll region and moves wanting strings,\n"
            "\tcols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH, clear=\\E[H\\E[2J,\n"
            "\tcsr=\\E[%p1%s;%p2%sr, cuf=\\E[%p1%lC, hpa=\\E[%p3%dG, il=\\E[%p1%sL,\n"
            "\tinitc=\\E]4;%p1%d;%p2%s\\E\\\\, colors#256, ccc,\n");
  std::string tic = "tic -x -o '" + dir.path() + "' '" + dir.path() + "/bad.src' 2>/dev/null";
  ASSERT_EQ(std::system(tic.c_str()), 0);
  ScopedEnv terminfo("TERMINFO", dir.path());
  auto badCup = [] {
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) std::_Exit(90);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    setenv("TERM", "vb-badcup", 1);
    std::string error;
    std::unique_ptr<NcursesTerminal> t = NcursesTerminal::Open(error);
    std::fprintf(stderr, "%s\n", error.c_str());
    std::_Exit(t ? 1 : 0);
  };
  EXPECT_EXIT(badCup(), testing::ExitedWithCode(0), "kan de cursor niet plaatsen");
  auto badRest = [] {
    std::unique_ptr<NcursesTerminal> t;
    OpenOnPty("vb-badrest", t);
    Screen screen;
    screen.Resize(25, 80);
    for (int y = 0; y < 25; ++y) screen.At(5, y) = Cell{'x', 0x1F};
    t->Present(screen);
    screen.At(40, 3) = Cell{'y', 0x4E};
    t->Present(screen);
    Palette p = vga::StandardPalette();
    p.rgb[1] = {10, 20, 30};
    t->WritePalette(p);
    t->Restore();
    std::_Exit(0);
  };
  EXPECT_EXIT(badRest(), testing::ExitedWithCode(0), "");
}
}  // namespace

namespace {
// Where the terminal does not answer the palette query (or answers only some colours), no colour
// is changed that was not read first, and at the end exactly the colours changed are given back,
// as they were: never a reset, which would lose the user's own colour theme.
TEST(NcursesTerminalDeathTest, OnlyColoursReadFirstAreChangedAndGivenBack) {
  struct Case {
    const char* what;
    std::string answer;
    bool changesRed;
  } cases[] = {
      {"no answer", "", false},
      {"an answer that is no standard one", "\x1b]4;1;#ff0000\x1b\\\x1b[?1;2c", false},
      {"red alone", "\x1b]4;1;rgb:1111/2222/3333\x1b\\\x1b[?1;2c", true},
  };
  for (const Case& c : cases) {
    auto run = [&c] {
      alarm(20);
      int master = -1, slave = -1;
      winsize size{25, 80, 0, 0};
      if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) std::_Exit(90);
      pid_t child = fork();
      if (child == 0) {
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("NO_COLOR");
        std::string error;
        std::unique_ptr<NcursesTerminal> t = NcursesTerminal::Open(error);
        if (!t) std::_Exit(92);
        Palette p;
        t->ReadPalette(p);
        for (auto& rgb : p.rgb) rgb = {1, 2, 3};  // every colour another
        t->WritePalette(p);
        t->Restore();
        std::_Exit(0);
      }
      std::string out;
      char buffer[4096];
      bool answered = false;
      for (;;) {
        pollfd pf{master, POLLIN, 0};
        if (poll(&pf, 1, 500) <= 0) break;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
        if (!answered && out.find("\x1b[c") != std::string::npos) {
          answered = true;
          if (!c.answer.empty() &&
              write(master, c.answer.data(), c.answer.size()) != ssize_t(c.answer.size()))
            std::_Exit(94);
        }
      }
      int status = 0;
      waitpid(child, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::_Exit(95);
      if (out.find("\x1b]104") != std::string::npos) std::_Exit(1);
      // Set strings are "ESC ] 4 ; n ; rgb:..."; the query only asks ("...;?").
      for (int n = 0; n < 16; ++n) {
        const std::string set = "\x1b]4;" + std::to_string(n) + ";rgb:";
        size_t first = out.find(set), last = out.rfind(set);
        if (n != 1 || !c.changesRed) {
          if (first != std::string::npos) std::_Exit(10 + n);
          continue;
        }
        // Changed once, and given back as it was read (8 bits a component).
        if (first == std::string::npos || last == first) std::_Exit(2);
        if (out.compare(last + set.size(), 8, "11/22/33") != 0) std::_Exit(3);
      }
      std::_Exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "") << c.what;
  }
}
}  // namespace
