// The real terminal on a pseudo-terminal of its own: what the keyboard sends as the program reads
// it, and a terminal that goes away. Each case runs in a child process (the terminal takes over
// standard input and output, signal handlers and the exit path), which tells by its exit status
// what it saw.
#include "platform/ncurses_terminal.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/interrupt.h"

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
  };
  for (const Case& c : cases) {
    auto run = [&c] {
      std::unique_ptr<NcursesTerminal> t;
      int master = OpenOnPty(c.term, t);
      Send(master, c.bytes);
      ExpectKeys(*t, c.want);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "") << c.name;
  }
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

}  // namespace
