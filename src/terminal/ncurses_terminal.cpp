#include "terminal/ncurses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/interrupt.h"
#include "terminal/renderer.h"
#include "terminal/terminal_keys.h"

namespace {

constexpr int kColumns = 80;              // the emulated BIOS screen's width
constexpr int kPollSliceMs = 50;          // how soon a stop signal is seen while waiting
constexpr int kPaletteReplyWaitMs = 150;  // a silent terminal costs this once
constexpr int kDefaultEscapeDelayMs = 25;
// Where an Escape would throw typed text away: long enough for a key split over a slow link, a
// serial console or a terminal bridge (pieces 100 ms apart and more), short enough to feel.
constexpr int kCarefulEscapeDelayMs = 300;
// Input left unread this long and waiting when the program reads again was typed ahead.
constexpr int kTypedAheadMs = 100;
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";
// Bracketed paste, where the entry has no strings of its own for it: a paste then comes between
// markers and is not taken for typed keys.
constexpr const char* kPasteOn = "\x1b[?2004h";
constexpr const char* kPasteOff = "\x1b[?2004l";

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A terminal string; one with parameters counts only where tiparm can put that many numbers in
// (a malformed entry's "%s" would have it read a string from a number): else it is absent.
std::string Capability(const char* name, int parameters = 0) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return std::string();
  if (parameters > 0 && !ExpandableWithNumbers(s, parameters)) return std::string();
  // We write the strings ourselves, not through tputs: delays go (no terminal emulator needs them).
  return termkeys::WithoutPadding(s);
}

// ---- what a crash signal writes: prepared in advance, written with write(2) only ----
char crashBytes[8192];
volatile std::sig_atomic_t crashLength = 0;
termios crashModes;
volatile std::sig_atomic_t crashArmed = 0;

extern "C" void OnCrashSignal(int sig) {
  if (crashArmed) {
    crashArmed = 0;
    ssize_t ignored = write(STDOUT_FILENO, crashBytes, static_cast<size_t>(crashLength));
    (void)ignored;
    tcsetattr(STDIN_FILENO, TCSANOW, &crashModes);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// A resize only sets this: the key loop redraws (a waiting poll returns at once).
volatile std::sig_atomic_t resizePending = 0;
extern "C" void OnResize(int) {
  resizePending = 1;
}
// So does a continue after a stop: whoever had the terminal meanwhile set its modes.
volatile std::sig_atomic_t continuePending = 0;
extern "C" void OnContinue(int) {
  continuePending = 1;
}

// Whether the locale's character set is ISO-8859-1 or -15 (1, 15; else 0). A locale that is not
// installed leaves the C locale's ASCII: its name (LC_ALL, LC_CTYPE, LANG) still says what the
// terminal sends, "nl_NL.ISO-8859-15", "de_DE@euro", "en_US.iso88591".
int LatinPart(const char* codeset) {
  auto part = [](std::string name) {
    std::string plain;
    for (char c : name)
      if (c != '-' && c != '_')
        plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (plain.find("iso885915") != std::string::npos || plain.find("@euro") != std::string::npos)
      return 15;
    return plain.find("iso88591") != std::string::npos ? 1 : 0;
  };
  if (codeset != nullptr && std::strcmp(codeset, "ANSI_X3.4-1968") != 0) return part(codeset);
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return part(value);
  }
  return 0;
}

// ESCDELAY in the environment sets the escape delay, everywhere, as it does for ncurses
// programs; -1 when it does not.
int EscapeDelayFromEnvironment() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return -1;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0 || value > 10000) return -1;
  return static_cast<int>(value);
}

// Every sequence ncurses' key table holds, found by asking it for each key code: exact whatever
// the entry holds, but each question walks the whole table.
constexpr int kLastKeyCode = KEY_MAX + 0x400;  // the extended keys an entry may have, and more
void ScanKeyCodes(std::vector<std::pair<std::string, KeyCode>>& keys) {
  for (int code = KEY_MIN; code < kLastKeyCode; ++code) {
    char* sequence = keybound(code, 0);
    if (sequence == nullptr) continue;
    KeyCode k = termkeys::FromFunctionKey(code, keyname(code));
    for (int n = 1; sequence != nullptr; ++n) {
      keys.emplace_back(sequence, k);
      std::free(sequence);
      sequence = keybound(code, n);
    }
  }
}

// ncurses keeps three windows of the terminal's size (about 56 KB each at 80 x 25), and we never
// draw in them: they are made one column wide, by COLUMNS for the time of newterm. The rows stay,
// so that what ncurses writes itself (the scroll region at the start, the cursor to the bottom
// line at the end) is the same. The environment is given back as it was.
SCREEN* NewScreen() {
#if defined(VINDBAK_WIDE_CURSES)
  return newterm(nullptr, stdout, stdin);
#else
  const char* given = std::getenv("COLUMNS");
  std::string saved = given != nullptr ? given : "";
  setenv("COLUMNS", "1", 1);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (given != nullptr)
    setenv("COLUMNS", saved.c_str(), 1);
  else
    unsetenv("COLUMNS");
  return screen;
#endif
}

bool ValidString(const char* s) {
  return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0';
}

NcursesTerminal* liveTerminal = nullptr;
extern "C" void RestoreAtExit() {
  if (liveTerminal) liveTerminal->Restore();
}

}  // namespace

std::vector<std::pair<std::string, KeyCode>> TerminfoKeys() {
  // ncurses fills its key table from the entry's key strings: the standard key capabilities, then
  // the extended strings whose names begin with k (codes from KEY_MAX on, in the entry's order).
  // When no such string begins another, each is a leaf of that table, and key_defined gives the
  // code it holds there (0 for one left out): a short walk per string, where asking keybound for
  // every code walks the whole table each time.
  const TERMTYPE& entry = cur_term->type;
  const int extBase = entry.num_Strings - entry.ext_Strings;
  auto extName = [&entry, extBase](int i) {
    return entry.ext_Names[entry.ext_Booleans + entry.ext_Numbers + (i - extBase)];
  };
  std::vector<std::string_view> strings;
  for (int i = 0; i < extBase && i < STRCOUNT; ++i)
    if (strnames[i][0] == 'k' && ValidString(entry.Strings[i]))
      strings.emplace_back(entry.Strings[i]);
  for (int i = extBase; i < entry.num_Strings; ++i)
    if (extName(i) != nullptr && extName(i)[0] == 'k' && ValidString(entry.Strings[i]))
      strings.emplace_back(entry.Strings[i]);
  std::sort(strings.begin(), strings.end());
  strings.erase(std::unique(strings.begin(), strings.end()), strings.end());

  std::vector<std::pair<std::string, KeyCode>> keys;
  for (size_t i = 1; i < strings.size(); ++i) {
    if (strings[i].substr(0, strings[i - 1].size()) == strings[i - 1]) {
      // One begins another: which of them the table holds then follows rules of its own.
      ScanKeyCodes(keys);
      std::sort(keys.begin(), keys.end());
      return keys;
    }
  }
  // An extended key goes by its name, which keyname finds as the first extended string (a key's
  // or not) that holds its sequence, searching the table again; the other names are never needed.
  std::vector<std::pair<std::string_view, int>> byValue;
  for (int i = extBase; i < entry.num_Strings; ++i)
    if (ValidString(entry.Strings[i])) byValue.emplace_back(entry.Strings[i], i);
  // Stable: of equal strings, the first in the entry's order stays first.
  std::stable_sort(byValue.begin(), byValue.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::string_view s : strings) {
    std::string sequence(s);
    int code = key_defined(sequence.c_str());
    if (code < KEY_MIN || code >= kLastKeyCode) continue;
    const char* name = nullptr;
    if (code >= KEY_MAX) {
      auto first = std::lower_bound(byValue.begin(), byValue.end(), s,
                                    [](const auto& a, std::string_view v) { return a.first < v; });
      if (first != byValue.end() && first->first == s) name = extName(first->second);
    }
    keys.emplace_back(std::move(sequence), termkeys::FromFunctionKey(code, name));
  }
  return keys;
}

struct NcursesTerminal::State {
  SCREEN* screen = nullptr;
  WINDOW* input = nullptr;  // a pad: reading from it never draws
  int rows = 25;  // the rows the screens are laid out in: the terminal's, kMinRows or more
  int terminalRows = 25, terminalColumns = 80;
  termios shellModes{};
  TermCaps caps;
  ColourMode mode = ColourMode::k16;
  bool utf8 = true;
  int latin = 0;  // without UTF-8: ISO-8859-1 or -15 (1, 15)
  int adapter = 0;
  std::unique_ptr<Renderer> renderer;
  Screen last;  // what was presented last, for a redraw after a resize
  bool presented = false;
  std::string out;
  std::deque<KeyCode> keys;
  std::unique_ptr<termkeys::InputDecoder> decoder;
  termkeys::PasteKeys paste;  // the paste being read
  std::string pasteOn, pasteOff;
  int escapeDelayMs = kDefaultEscapeDelayMs;
  int carefulEscapeDelayMs = kCarefulEscapeDelayMs;  // where an Escape loses typed text
  int64_t lastPollEnd = 0;                           // when the program last looked at its input
  termios programModes{};                            // the tty modes the program runs with
  // The palette: as the terminal reported it (the decoder keeps the answers), and what we changed.
  bool paletteRead = false;
  Palette found;
  std::array<std::array<uint8_t, 3>, 16> written{};  // per PC colour, 0..63
  std::array<bool, 16> writtenKnown{};
  std::array<bool, 16> changed{};  // per ANSI colour
  bool restored = false, terminalGone = false, restoring = false;
  // Made smaller than any screen can be laid out in: the screen waits, and so do the keys, until
  // the terminal is big enough again.
  bool tooSmall = false;
};

NcursesTerminal::NcursesTerminal() : s_(std::make_unique<State>()) {}

NcursesTerminal::~NcursesTerminal() {
  Restore();
  if (liveTerminal == this) liveTerminal = nullptr;
}

bool LoadTerminfoEntry(const char* name, int fd) {
  TERMINAL* before = cur_term;
  int error = 0;
  if (setupterm(name, fd, &error) == OK) return true;
  if (cur_term != nullptr && cur_term != before) {
    del_curterm(cur_term);
    set_curterm(before);
  }
  return false;
}

std::unique_ptr<NcursesTerminal> NcursesTerminal::Open(std::string& error) {
  // Everything is checked before the terminal is touched.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "geen terminal: invoer en uitvoer moeten een terminal zijn";
    return nullptr;
  }
  int rowCount = 0, columnCount = 0;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
    rowCount = ws.ws_row;
    columnCount = ws.ws_col;
  }
  if (rowCount <= 0 || columnCount <= 0) {
    const char* l = std::getenv("LINES");
    const char* c = std::getenv("COLUMNS");
    rowCount = l ? std::atoi(l) : 0;
    columnCount = c ? std::atoi(c) : 0;
  }
  if (rowCount <= 0 || columnCount <= 0) {
    error = "de grootte van het venster is onbekend";
    return nullptr;
  }
  if (columnCount < kColumns || rowCount < kMinRows) {
    char text[120];
    std::snprintf(text, sizeof text, "het venster is te klein: minstens 80 x 24 nodig (nu %d x %d)",
                  columnCount, rowCount);
    error = text;
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is niet gezet: het terminaltype is onbekend";
    return nullptr;
  }
  if (!LoadTerminfoEntry(nullptr, STDOUT_FILENO)) {
    error = std::string("onbekend terminaltype: ") + term;
    return nullptr;
  }
  bool hasCup = !Capability("cup", 2).empty();
  del_curterm(cur_term);
  if (!hasCup) {
    error = std::string("het terminaltype ") + term + " kan de cursor niet plaatsen";
    return nullptr;
  }

  std::unique_ptr<NcursesTerminal> t(new NcursesTerminal());
  t->s_->rows = rowCount;
  t->s_->terminalRows = rowCount;
  t->s_->terminalColumns = columnCount;
  if (!t->Setup(error)) return nullptr;
  return t;
}

bool NcursesTerminal::Setup(std::string& error) {
  State& s = *s_;
  tcgetattr(STDIN_FILENO, &s.shellModes);
  crashModes = s.shellModes;
  // Only the character set matters (UTF-8 or not): the program formats its own dates and numbers,
  // and loading every other category of the locale costs start-up time.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  s.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  s.latin = s.utf8 ? 0 : LatinPart(codeset);

  // Our handlers first: ncurses then leaves SIGINT, SIGTERM and SIGWINCH alone.
  InstallInterruptHandlers();
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);  // no SA_RESTART: a waiting poll returns
  struct sigaction resume {};
  resume.sa_handler = OnContinue;
  sigemptyset(&resume.sa_mask);
  sigaction(SIGCONT, &resume, nullptr);
  // Raw mode makes Ctrl-Z a key; a stop from outside would leave the screen in disorder.
  std::signal(SIGTSTP, SIG_IGN);

  s.screen = NewScreen();
  if (s.screen == nullptr) {
    error = "de terminal is niet in te stellen";
    return false;
  }
  set_term(s.screen);
  raw();
  noecho();
  nonl();
  // The keypad in application mode (keypad keys then send sequences of their own, not Enter
  // and digits that look like the main keys), and terminfo's keys read into ncurses' table. We
  // read the input ourselves: ncurses never sees a byte of it.
  s.input = newpad(1, 1);
  keypad(s.input, TRUE);

  TermCaps& c = s.caps;
  c.cup = Capability("cup", 2);
  c.hpa = Capability("hpa", 1);
  c.vpa = Capability("vpa", 1);
  c.cuf = Capability("cuf", 1);
  c.cuf1 = Capability("cuf1");
  c.cub = Capability("cub", 1);
  c.cub1 = Capability("cub1");
  c.cuu = Capability("cuu", 1);
  c.cuu1 = Capability("cuu1");
  c.cud = Capability("cud", 1);
  c.cr = Capability("cr");
  c.home = Capability("home");
  c.csr = Capability("csr", 2);
  c.ind = Capability("ind");
  c.indn = Capability("indn", 1);
  c.ri = Capability("ri");
  c.rin = Capability("rin", 1);
  c.il = Capability("il", 1);
  c.il1 = Capability("il1");
  c.dl = Capability("dl", 1);
  c.dl1 = Capability("dl1");
  c.ich = Capability("ich", 1);
  c.ich1 = Capability("ich1");
  c.el = Capability("el");
  c.clear = Capability("clear");
  c.civis = Capability("civis");
  c.cnorm = Capability("cnorm");
  c.smacs = Capability("smacs");
  c.rmacs = Capability("rmacs");
  c.acsc = Capability("acsc");
  c.sc = Capability("sc");
  c.rc = Capability("rc");
  c.dim = Capability("dim");
  c.bce = tigetflag("bce") > 0;
  c.am = tigetflag("am") > 0;
  c.xenl = tigetflag("xenl") > 0;
  s.pasteOn = Capability("BE");
  s.pasteOff = Capability("BD");
  if (s.pasteOn.empty() || s.pasteOff.empty()) {
    s.pasteOn = kPasteOn;
    s.pasteOff = kPasteOff;
  }

  int colours = tigetnum("colors");
  const char* noColour = std::getenv("NO_COLOR");
  bool mono = (noColour != nullptr && *noColour != '\0') || colours < 8;
  s.adapter = mono ? 0 : (can_change_color() && colours >= 16) ? 2 : 1;
  s.mode = mono             ? ColourMode::kMono
           : colours < 16   ? ColourMode::k8
           : s.adapter == 2 ? ColourMode::k16
                            : ColourMode::k16Fixed;
  s.renderer = std::make_unique<Renderer>(c, s.mode, s.utf8, s.terminalRows, s.terminalColumns);
  s.renderer->SetLatin(s.latin);
  s.last.Resize(s.rows, kColumns);

  // Backspace: what the tty's erase character says the key sends; the other byte is then
  // Ctrl-Backspace.
  std::string kbs = Capability("kbs");
  uint8_t erase = s.shellModes.c_cc[VERASE];
  termkeys::InputDecoder::Settings input;
  input.backspaceByte = (erase == 0x08 || erase == 0x7F)                          ? erase
                        : (kbs.size() == 1 && (kbs[0] == 0x08 || kbs[0] == 0x7F)) ? kbs[0]
                                                                                  : 0x7F;
  input.utf8 = s.utf8;
  input.latin = s.latin;
  input.pasteBursts = true;
  if (int given = EscapeDelayFromEnvironment(); given >= 0)
    s.escapeDelayMs = s.carefulEscapeDelayMs = given;
  input.escapeDelayMs = s.escapeDelayMs;
  s.decoder = std::make_unique<termkeys::InputDecoder>(input);
  // The usual xterm forms of the keys an entry lacks (Ctrl with the cursor block on
  // screen-256color, the keypad on tmux-256color) the decoder knows by their syntax.
  // Every key of the entry, keys no screen knows too: they stay one key that does nothing
  // instead of Escape and letters.
  for (const auto& [sequence, k] : TerminfoKeys()) s.decoder->Bind(sequence, k);

  s.out += kMouseOn;
  s.out += s.pasteOn;
  if (!c.civis.empty()) s.out += c.civis;
  Flush();
  tcgetattr(STDIN_FILENO, &s.programModes);
  PrepareCrashRestore();
  struct sigaction sa {};
  sa.sa_handler = OnCrashSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
  SetInterruptRestore([this] { Restore(); });
  liveTerminal = this;
  static bool atexitDone = false;
  if (!atexitDone) {
    std::atexit(RestoreAtExit);
    atexitDone = true;
  }
  return true;
}

int NcursesTerminal::Rows() const {
  return s_->rows;
}
int NcursesTerminal::Columns() const {
  return kColumns;
}

// ---- output ----

void NcursesTerminal::Flush() {
  State& s = *s_;
  size_t done = 0;
  while (done < s.out.size() && !s.terminalGone) {
    ssize_t n = write(STDOUT_FILENO, s.out.data() + done, s.out.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{STDOUT_FILENO, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      s.terminalGone = true;  // EIO: the terminal went away
    }
  }
  s.out.clear();
  if (s.terminalGone && !s.restoring) HangUp();  // the guards still save what they must
}

void NcursesTerminal::Present(const Screen& screen) {
  State& s = *s_;
  if (s.restored) return;
  // While a paste still has keys for the screen, only the screen after its last one is shown:
  // a long paste is not drawn character by character. (Asked only where a paste lands: asked
  // elsewhere, the paste would be dropped.)
  if (Pasting() != PasteTarget::kDropped && s.paste.Ready(Pasting())) return;
  if (!s.tooSmall) s.renderer->Present(screen, s.out);
  s.last = screen;
  s.last.ClearHints();
  s.presented = true;
  Flush();
}

void NcursesTerminal::ShowTooSmall() {
  State& s = *s_;
  char size[48], now[32];
  std::snprintf(size, sizeof size, "minstens %d x %d nodig", kColumns, kMinRows);
  std::snprintf(now, sizeof now, "(nu %d x %d).", s.terminalColumns, s.terminalRows);
  const char* const message[] = {"Het venster is te klein:", size, now};
  s.renderer->Forget();
  s.out += "\x1b[0m";
  s.out += s.caps.clear;
  for (int y = 0; y < 3 && y < s.terminalRows; ++y) {
    s.out += ExpandParameters(s.caps.cup, y, 0);
    s.out += std::string(message[y]).substr(0, static_cast<size_t>(s.terminalColumns - 1));
  }
  Flush();
}

void NcursesTerminal::Redraw() {
  State& s = *s_;
  if (s.restored || s.terminalGone) return;
  if (s.tooSmall) {
    ShowTooSmall();
    return;
  }
  // Whatever another program wrote is cleared, and nothing of the model is trusted.
  s.renderer->Forget();
  s.out += "\x1b[0m";
  s.out += s.caps.clear;
  if (s.presented) s.renderer->Present(s.last, s.out);
  Flush();
}

void NcursesTerminal::Resume() {
  State& s = *s_;
  if (s.restored || s.terminalGone) return;
  // Stopped, the terminal went back to the shell (or whoever took it), with its own modes and
  // perhaps its own screen: both are set again, then everything is drawn anew.
  tcsetattr(STDIN_FILENO, TCSANOW, &s.programModes);
  s.out += Capability("smcup");
  s.out += Capability("smkx");
  s.out += kMouseOn;
  s.out += s.pasteOn;
  if (!s.caps.civis.empty()) s.out += s.caps.civis;
  Flush();
  HandleResize();
}

void NcursesTerminal::HandleResize() {
  State& s = *s_;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  s.terminalRows = ws.ws_row;
  s.terminalColumns = ws.ws_col;
  s.renderer->SetTerminalSize(s.terminalRows, s.terminalColumns);
  s.tooSmall = s.terminalColumns < kColumns || s.terminalRows < kMinRows;
  if (!s.tooSmall && s.terminalRows != s.rows) {
    // The screens are laid out again in the new rows: the program draws them at the resize
    // event, and until it does the terminal is only cleared (the old cells would not fit).
    s.rows = s.terminalRows;
    SetResizeWaiting();
    s.presented = false;
  }
  // Whatever the terminal kept is cleared; then the screen is shown again, or what it needs.
  Redraw();
  PrepareCrashRestore();  // the scroll region to reset has changed
}

// ---- input ----

bool NcursesTerminal::KeyReady() {
  State& s = *s_;
  for (;;) {
    bool ready = s.paste.Ready(Pasting());
    if (s.paste.TakeRefused()) {
      s.out += '\a';
      Flush();
    }
    if (ready) return true;
    if (s.keys.empty()) return false;
    if (s.keys.front() != termkeys::kPaste) return true;
    s.keys.pop_front();
    s.paste = termkeys::PasteKeys(s.decoder->TakePaste(), s.utf8, s.latin);
  }
}

bool NcursesTerminal::TerminalNews() {
  bool news = false;
  if (continuePending) {
    continuePending = 0;
    Resume();
    news = true;
  }
  if (resizePending) {
    resizePending = 0;
    HandleResize();
    news = true;
  }
  return news;
}

bool NcursesTerminal::Poll(int waitMs) {
  State& s = *s_;
  if (TerminalNews()) return true;
  s.decoder->SetEscapeDelay(EscapeLosesText() ? s.carefulEscapeDelayMs : s.escapeDelayMs);
  // Held bytes (a lone Escape, half a sequence) are decided at their time, input or not.
  int64_t due = s.decoder->Deadline();
  if (due >= 0) waitMs = static_cast<int>(std::clamp<int64_t>(due - NowMs(), 0, waitMs));
  // Bytes that were already waiting when the program comes back to its input after a while
  // were typed ahead: keys pressed one after the other, whatever their timing looks like.
  bool ahead = false;
  if (NowMs() - s.lastPollEnd >= kTypedAheadMs) {
    pollfd waiting{STDIN_FILENO, POLLIN, 0};
    ahead = poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN);
  }
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int ready = poll(&p, 1, waitMs);
  bool came = false;
  if (ready > 0 && (p.revents & POLLIN)) {
    char buffer[4096];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      s.decoder->Feed(std::string_view(buffer, static_cast<size_t>(n)), NowMs(), ahead);
      came = true;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      HangUp();  // end of input (EOF, EIO): the terminal is gone
    }
  } else if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    HangUp();
  }
  if (TerminalNews()) came = true;
  s.decoder->Decode(NowMs(), s.keys);
  // Ctrl-L draws the whole screen again, wherever it is pressed; it is no key of any screen.
  auto redraw = std::remove(s.keys.begin(), s.keys.end(), key::kCtrlL);
  if (redraw != s.keys.end()) {
    s.keys.erase(redraw, s.keys.end());
    Redraw();
  }
  s.lastPollEnd = NowMs();
  // A byte the program cannot take is not dropped unnoticed.
  if (s.decoder->TakeRefused()) {
    s.out += '\a';
    Flush();
  }
  // A palette answer that came late still makes the restore exact.
  if (s.decoder->TakePaletteNews()) PrepareCrashRestore();
  return came;
}

void NcursesTerminal::HangUp() {
  State& s = *s_;
  s.terminalGone = true;
  if (s.restoring) return;
  // No SIGHUP need reach us (a session of our own, a killed multiplexer): the same way out.
  RequestStop(SIGHUP);
  CheckInterrupt();
}

KeyCode NcursesTerminal::ReadKey(int64_t timeoutMs) {
  State& s = *s_;
  int64_t deadline = timeoutMs >= 0 ? NowMs() + timeoutMs : 0;
  bool polled = false;
  for (;;) {
    CheckInterrupt();
    if (!s.tooSmall && TakeResize()) return key::kResize;
    if (!s.tooSmall && KeyReady()) {
      if (s.paste.Ready(Pasting())) {
        KeyCode k = s.paste.Take();
        if (k == kForeignKey) TakeForeign(s.paste.Code());
        return k;
      }
      KeyCode k = s.keys.front();
      s.keys.pop_front();
      if (k == key::kClick) SetLastClick(s.decoder->TakeClick());
      if (k != kForeignKey) return k;
      if (TakeForeign(s.decoder->TakeForeign())) return k;
      // A character code page 437 lacks, where the screen cannot hold it: not dropped unnoticed.
      s.out += '\a';
      Flush();
      continue;
    }
    if (s.restored || s.terminalGone) return key::kEscape;
    int slice = kPollSliceMs;
    if (timeoutMs >= 0) {
      int64_t left = deadline - NowMs();
      if (left <= 0 && polled) return key::kNone;
      if (left < slice) slice = left > 0 ? static_cast<int>(left) : 0;
    }
    Poll(slice);
    polled = true;
  }
}

bool NcursesTerminal::KeyWaiting() {
  State& s = *s_;
  CheckInterrupt();
  // Whatever is waiting is decoded now and kept for ReadKey; a character CP437 lacks, a report
  // or a resize decodes to nothing, so look on. A lone Escape is known within the escape delay:
  // that long is waited for it, so that a pressed Escape is never passed over.
  if (s.tooSmall) {
    Poll(0);
    return false;  // the keys wait for a screen the user can see
  }
  for (int i = 0; i < 64 && !ResizeWaiting() && !KeyReady() && !s.restored && !s.terminalGone;
       ++i) {
    int64_t due = s.decoder->Deadline();
    int64_t left = due >= 0 ? due - NowMs() : -1;
    bool soon = due >= 0 && left <= s.decoder->EscapeDelay();
    if (!Poll(soon ? static_cast<int>(std::max<int64_t>(left, 0)) : 0) && !soon) break;
  }
  return ResizeWaiting() || KeyReady();
}

// ---- adapter, palette, blink ----

int NcursesTerminal::DetectAdapter() {
  return s_->adapter;
}

void NcursesTerminal::SetBlink(bool on) {
  s_->renderer->SetBlink(on);
}

void NcursesTerminal::QueryPalette() {
  State& s = *s_;
  std::string query = "\x1b]4";
  for (int n = 0; n < 16; ++n) query += ";" + std::to_string(n) + ";?";
  query += "\x1b\\\x1b[c";
  s.out += query;
  Flush();
  // Keys typed meanwhile stay queued for ReadKey; answers that come after the wait are dropped
  // by the decoder whenever they come.
  int64_t deadline = NowMs() + kPaletteReplyWaitMs;
  while (!s.decoder->Palette().ended && !s.terminalGone) {
    int64_t left = deadline - NowMs();
    if (left <= 0) break;
    Poll(static_cast<int>(left));
  }
}

void NcursesTerminal::ReadPalette(Palette& out) {
  State& s = *s_;
  if (!s.paletteRead) {
    s.paletteRead = true;
    s.found = vga::StandardPalette();
    if (s.adapter == 2 && !s.terminalGone && !s.restored) QueryPalette();
    const termkeys::PaletteReply& reply = s.decoder->Palette();
    for (int n = 0; n < 16; ++n) {
      if (!reply.found[n]) continue;
      int pc = AnsiColour(n);  // the swap is its own inverse
      auto& rgb = s.found.rgb[vga::kColourRegister[pc]];
      for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>((reply.rgb[n][c] * 63 + 127) / 255);
    }
    for (int pc = 0; pc < 16; ++pc) {
      if (s.writtenKnown[pc]) continue;  // written before the palette was read
      s.written[pc] = s.found.rgb[vga::kColourRegister[pc]];
      s.writtenKnown[pc] = reply.found[AnsiColour(pc)];
    }
  }
  out = s.found;
}

namespace {
// One terminal colour set to 8-bit components: initc where the entry has it (scaled to 0..1000,
// rounded up so that an 8-bit terminal gets the very value back), else OSC 4.
std::string ColourBytes(int n, const std::array<int, 3>& rgb8) {
  std::string initc = Capability("initc", 4);
  if (!initc.empty()) {
    int v[3];
    for (int c = 0; c < 3; ++c) v[c] = (rgb8[c] * 1000 + 254) / 255;
    const char* s = tiparm(initc.c_str(), n, v[0], v[1], v[2]);
    if (s) return s;
  }
  char text[64];
  std::snprintf(text, sizeof text, "\x1b]4;%d;rgb:%02x/%02x/%02x\x1b\\", n, rgb8[0], rgb8[1],
                rgb8[2]);
  return text;
}
}  // namespace

void NcursesTerminal::WritePalette(const Palette& p) {
  State& s = *s_;
  if (s.adapter != 2 || s.restored) return;
  // A colour is changed only where the terminal told us what it was, so that exactly that can be
  // given back: a reset to the terminal's defaults would lose the user's own colour theme.
  if (!s.paletteRead) {
    Palette found;
    ReadPalette(found);
  }
  const termkeys::PaletteReply& reply = s.decoder->Palette();
  bool any = false;
  for (int pc = 0; pc < 16; ++pc) {
    const auto& rgb = p.rgb[vga::kColourRegister[pc]];
    int n = AnsiColour(pc);
    if (!reply.found[n]) continue;
    if (s.writtenKnown[pc] && s.written[pc] == rgb) continue;
    std::array<int, 3> rgb8;
    for (int c = 0; c < 3; ++c) rgb8[c] = (std::min<int>(rgb[c], 63) * 255 + 31) / 63;
    s.out += ColourBytes(n, rgb8);
    s.written[pc] = rgb;
    s.writtenKnown[pc] = true;
    any = any || !s.changed[n];
    s.changed[n] = true;
  }
  if (any) PrepareCrashRestore();
  Flush();
}

std::string NcursesTerminal::PaletteRestoreBytes() const {
  const State& s = *s_;
  const termkeys::PaletteReply& reply = s.decoder->Palette();
  std::string bytes;
  for (int n = 0; n < 16; ++n) {
    if (!s.changed[n] || !reply.found[n]) continue;
    bytes += ColourBytes(n, {reply.rgb[n][0], reply.rgb[n][1], reply.rgb[n][2]});
  }
  return bytes;
}

// ---- giving the terminal back ----

std::string NcursesTerminal::RestoreBytes() const {
  const State& s = *s_;
  std::string bytes = "\x1b[0m";
  if (!s.caps.csr.empty()) {
    const char* r = tiparm(s.caps.csr.c_str(), 0, s.terminalRows - 1);
    if (r) bytes += r;
  }
  bytes += s.caps.cnorm;
  bytes += kMouseOff;
  bytes += s.pasteOff;
  bytes += PaletteRestoreBytes();
  bytes += Capability("rmkx");
  return bytes;
}

namespace {

// A terminal without an alternate screen (the Linux console) would keep the program's last screen
// above the shell's prompt: it is cleared instead, the cursor at the top.
std::string ClearWithoutAlternateScreen() {
  return Capability("rmcup").empty() ? Capability("clear") : std::string();
}

}  // namespace

void NcursesTerminal::PrepareCrashRestore() {
  std::string bytes = RestoreBytes() + Capability("rmcup") + ClearWithoutAlternateScreen();
  crashArmed = 0;
  size_t n = std::min(bytes.size(), sizeof crashBytes);
  std::memcpy(crashBytes, bytes.data(), n);
  crashLength = static_cast<std::sig_atomic_t>(n);
  crashArmed = 1;
}

void NcursesTerminal::Restore() {
  State& s = *s_;
  if (s.restored) return;
  s.restored = true;
  s.restoring = true;
  crashArmed = 0;
  const std::string clear = ClearWithoutAlternateScreen();
  if (!s.terminalGone) {
    s.out += RestoreBytes();
    Flush();
  }
  // endwin leaves the alternate screen and puts the tty modes back; where there is none, it
  // leaves the cursor under the program's screen.
  endwin();
  if (!clear.empty()) {
    s.out += clear;
    Flush();
  }
  if (s.screen) {
    delscreen(s.screen);
    s.screen = nullptr;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &s.shellModes);
}
