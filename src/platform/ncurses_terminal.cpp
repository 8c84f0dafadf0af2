#include "platform/ncurses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/interrupt.h"
#include "platform/renderer.h"
#include "platform/terminal_keys.h"

namespace {

constexpr int kColumns = 80;                // the emulated BIOS screen's width
constexpr int kPollSliceMs = 50;            // how soon a stop signal is seen while waiting
constexpr int kPaletteReplyWaitMs = 150;    // a silent terminal costs this once
constexpr int kMouseKey = KEY_MAX + 0x300;  // our binding of the SGR mouse introducer
constexpr int kOwnKeyBase = KEY_MAX + 0x310;
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";

// The xterm sequences of the extended keys, bound where the terminfo entry lacks them.
struct OwnKey {
  const char* name;
  const char* sequence;
};
constexpr OwnKey kOwnKeys[] = {
    {"kLFT5", "\x1b[1;5D"}, {"kRIT5", "\x1b[1;5C"}, {"kUP5", "\x1b[1;5A"},
    {"kDN5", "\x1b[1;5B"},  {"kEND5", "\x1b[1;5F"}, {"kHOM5", "\x1b[1;5H"},
    {"kPRV5", "\x1b[5;5~"}, {"kNXT5", "\x1b[6;5~"}, {"kDC5", "\x1b[3;5~"},
};
// Other spellings of the block keys that terminals send, bound when nothing else uses them.
struct Alias {
  const char* sequence;
  int code;
};
constexpr Alias kAliases[] = {
    {"\x1b[A", KEY_UP},    {"\x1b[B", KEY_DOWN}, {"\x1b[C", KEY_RIGHT},  {"\x1b[D", KEY_LEFT},
    {"\x1bOA", KEY_UP},    {"\x1bOB", KEY_DOWN}, {"\x1bOC", KEY_RIGHT},  {"\x1bOD", KEY_LEFT},
    {"\x1b[H", KEY_HOME},  {"\x1b[F", KEY_END},  {"\x1bOH", KEY_HOME},   {"\x1bOF", KEY_END},
    {"\x1b[1~", KEY_HOME}, {"\x1b[4~", KEY_END}, {"\x1b[7~", KEY_HOME},  {"\x1b[8~", KEY_END},
    {"\x1b[2~", KEY_IC},   {"\x1b[3~", KEY_DC},  {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE},
};

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return std::string();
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

NcursesTerminal* liveTerminal = nullptr;
extern "C" void RestoreAtExit() {
  if (liveTerminal) liveTerminal->Restore();
}

}  // namespace

struct NcursesTerminal::State {
  SCREEN* screen = nullptr;
  WINDOW* input = nullptr;  // a pad: reading from it never draws
  int rows = 25;            // the screen's size, fixed at start-up
  int terminalRows = 25, terminalColumns = 80;
  termios shellModes{};
  TermCaps caps;
  ColourMode mode = ColourMode::k16;
  bool utf8 = true;
  int adapter = 0;
  std::unique_ptr<Renderer> renderer;
  Screen last;  // what was presented last, for a redraw after a resize
  bool presented = false;
  std::string out;
  std::deque<KeyCode> keys;
  termkeys::MouseButtons mouse;
  uint8_t backspaceByte = 0x7F;
  // The palette: as the terminal reported it, and what we changed.
  bool paletteRead = false;
  Palette found;
  termkeys::PaletteReply reply;
  std::array<std::array<uint8_t, 3>, 16> written{};  // per PC colour, 0..63
  std::array<bool, 16> writtenKnown{};
  std::array<bool, 16> changed{};  // per ANSI colour
  bool restored = false, terminalGone = false, restoring = false;
};

NcursesTerminal::NcursesTerminal() : s_(std::make_unique<State>()) {}

NcursesTerminal::~NcursesTerminal() {
  Restore();
  if (liveTerminal == this) liveTerminal = nullptr;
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
  if (columnCount < kColumns || rowCount < 24) {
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
  int setupError = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &setupError) != OK) {
    error = std::string("onbekend terminaltype: ") + term;
    return nullptr;
  }
  bool hasCup = !Capability("cup").empty();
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

  // Our handlers first: ncurses then leaves SIGINT and SIGTERM alone.
  InstallInterruptHandlers();
  // Raw mode makes Ctrl-Z a key; a stop from outside would leave the screen in disorder.
  std::signal(SIGTSTP, SIG_IGN);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);

  s.screen = newterm(nullptr, stdout, stdin);
  if (s.screen == nullptr) {
    error = "de terminal is niet in te stellen";
    return false;
  }
  set_term(s.screen);
  raw();
  noecho();
  nonl();
  s.input = newpad(1, 1);
  keypad(s.input, TRUE);
  meta(s.input, TRUE);

  TermCaps& c = s.caps;
  c.cup = Capability("cup");
  c.hpa = Capability("hpa");
  c.vpa = Capability("vpa");
  c.cuf = Capability("cuf");
  c.cuf1 = Capability("cuf1");
  c.cub = Capability("cub");
  c.cub1 = Capability("cub1");
  c.cuu = Capability("cuu");
  c.cuu1 = Capability("cuu1");
  c.cud = Capability("cud");
  c.cr = Capability("cr");
  c.home = Capability("home");
  c.csr = Capability("csr");
  c.ind = Capability("ind");
  c.indn = Capability("indn");
  c.ri = Capability("ri");
  c.rin = Capability("rin");
  c.il = Capability("il");
  c.il1 = Capability("il1");
  c.dl = Capability("dl");
  c.dl1 = Capability("dl1");
  c.ich = Capability("ich");
  c.ich1 = Capability("ich1");
  c.el = Capability("el");
  c.clear = Capability("clear");
  c.civis = Capability("civis");
  c.cnorm = Capability("cnorm");
  c.smacs = Capability("smacs");
  c.rmacs = Capability("rmacs");
  c.acsc = Capability("acsc");
  c.bce = tigetflag("bce") > 0;
  c.am = tigetflag("am") > 0;
  c.xenl = tigetflag("xenl") > 0;

  int colours = tigetnum("colors");
  const char* noColour = std::getenv("NO_COLOR");
  bool mono = (noColour != nullptr && *noColour != '\0') || colours < 8;
  s.mode = mono ? ColourMode::kMono : colours >= 16 ? ColourMode::k16 : ColourMode::k8;
  s.adapter = mono ? 0 : (can_change_color() && colours >= 16) ? 2 : 1;
  s.renderer = std::make_unique<Renderer>(c, s.mode, s.utf8, s.terminalRows, s.terminalColumns);
  s.last.Resize(s.rows, kColumns);

  // Backspace: what the tty's erase character says the key sends; the other byte is then
  // Ctrl-Backspace, so ncurses must hand both over as they are.
  std::string kbs = Capability("kbs");
  uint8_t erase = s.shellModes.c_cc[VERASE];
  s.backspaceByte = (erase == 0x08 || erase == 0x7F)                          ? erase
                    : (kbs.size() == 1 && (kbs[0] == 0x08 || kbs[0] == 0x7F)) ? kbs[0]
                                                                              : 0x7F;
  if (kbs.size() == 1) define_key(kbs.c_str(), 0);
  // Keys the entry may lack: by the xterm sequences, under names of our own.
  for (size_t i = 0; i < sizeof kOwnKeys / sizeof kOwnKeys[0]; ++i) {
    if (!Capability(kOwnKeys[i].name).empty() || key_defined(kOwnKeys[i].sequence) != 0) continue;
    define_key(kOwnKeys[i].sequence, kOwnKeyBase + static_cast<int>(i));
  }
  for (const Alias& a : kAliases)
    if (key_defined(a.sequence) == 0) define_key(a.sequence, a.code);
  define_key("\x1b[<", kMouseKey);  // replaces ncurses' own mouse decoding: we read SGR reports

  s.out += kMouseOn;
  if (!c.civis.empty()) s.out += c.civis;
  Flush();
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
  if (s.terminalGone && !s.restoring) {
    // Ends the program as a hangup would: the guards still save what they must.
    if (PendingInterrupt() == 0) raise(SIGHUP);
    CheckInterrupt();
  }
}

void NcursesTerminal::Present(const Screen& screen) {
  State& s = *s_;
  if (s.restored) return;
  s.renderer->Present(screen, s.out);
  s.last = screen;
  s.last.ClearHints();
  s.presented = true;
  Flush();
}

void NcursesTerminal::HandleResize() {
  State& s = *s_;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  s.terminalRows = ws.ws_row;
  s.terminalColumns = ws.ws_col;
  s.renderer->SetTerminalSize(s.terminalRows, s.terminalColumns);
  // Whatever the terminal kept is cleared; then the screen is shown again, as far as it fits.
  s.out += "\x1b[0m";
  s.out += s.caps.clear;
  if (s.presented) s.renderer->Present(s.last, s.out);
  Flush();
  PrepareCrashRestore();  // the scroll region to reset has changed
}

// ---- input ----

void NcursesTerminal::TakeMouseReport() {
  State& s = *s_;
  std::string body;
  while (body.size() < 24) {
    wtimeout(s.input, 50);
    int ch = wgetch(s.input);
    if (ch == ERR) return;
    body.push_back(static_cast<char>(ch));
    if (ch == 'M' || ch == 'm') break;
  }
  termkeys::MouseReport report;
  if (!termkeys::ParseSgrMouse(body, report)) return;
  KeyCode k = s.mouse.Event(report);
  if (k != key::kNone) s.keys.push_back(k);
}

bool NcursesTerminal::Poll(int waitMs) {
  State& s = *s_;
  wtimeout(s.input, waitMs);
  wint_t ch = 0;
  int r = wget_wch(s.input, &ch);
  if (r == ERR) return false;
  if (r == KEY_CODE_YES) {
    int code = static_cast<int>(ch);
    if (code == KEY_RESIZE) {
      HandleResize();
      return true;
    }
    if (code == kMouseKey || code == KEY_MOUSE) {
      TakeMouseReport();
      return true;
    }
    const char* name = nullptr;
    int own = code - kOwnKeyBase;
    if (own >= 0 && own < static_cast<int>(sizeof kOwnKeys / sizeof kOwnKeys[0]))
      name = kOwnKeys[own].name;
    else
      name = keyname(code);
    KeyCode k = termkeys::FromFunctionKey(code, name);
    if (k != key::kNone) s.keys.push_back(k);
    return true;
  }
  KeyCode k = termkeys::FromCharacter(static_cast<char32_t>(ch), s.backspaceByte);
  if (k != key::kNone) s.keys.push_back(k);
  return true;
}

KeyCode NcursesTerminal::ReadKey(int64_t timeoutMs) {
  State& s = *s_;
  int64_t deadline = timeoutMs >= 0 ? NowMs() + timeoutMs : 0;
  bool polled = false;
  for (;;) {
    CheckInterrupt();
    if (!s.keys.empty()) {
      KeyCode k = s.keys.front();
      s.keys.pop_front();
      return k;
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
  // Whatever is waiting is decoded now and kept for ReadKey; a character CP437 lacks or a
  // resize decodes to nothing, so look on.
  for (int i = 0; i < 64 && s.keys.empty() && !s.restored; ++i)
    if (!Poll(0)) break;
  return !s.keys.empty();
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
  std::string pending, other;
  int64_t deadline = NowMs() + kPaletteReplyWaitMs;
  while (!s.reply.ended) {
    int64_t left = deadline - NowMs();
    if (left <= 0) break;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    size_t used = termkeys::ParsePaletteReply(pending, s.reply, other);
    pending.erase(0, used);
  }
  // Keys typed meanwhile go back to the keyboard, first key first.
  other += pending;
  for (size_t i = other.size(); i-- > 0;) ungetch(static_cast<unsigned char>(other[i]));
}

void NcursesTerminal::ReadPalette(Palette& out) {
  State& s = *s_;
  if (!s.paletteRead) {
    s.paletteRead = true;
    s.found = vga::StandardPalette();
    if (s.adapter == 2 && !s.terminalGone && !s.restored) QueryPalette();
    for (int n = 0; n < 16; ++n) {
      if (!s.reply.found[n]) continue;
      int pc = AnsiColour(n);  // the swap is its own inverse
      auto& rgb = s.found.rgb[vga::kColourRegister[pc]];
      for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<uint8_t>((s.reply.rgb[n][c] * 63 + 127) / 255);
    }
    for (int pc = 0; pc < 16; ++pc) {
      if (s.writtenKnown[pc]) continue;  // written before the palette was read
      s.written[pc] = s.found.rgb[vga::kColourRegister[pc]];
      s.writtenKnown[pc] = s.reply.found[AnsiColour(pc)];
    }
  }
  out = s.found;
}

namespace {
// One terminal colour set to 8-bit components: initc where the entry has it (scaled to 0..1000,
// rounded up so that an 8-bit terminal gets the very value back), else OSC 4.
std::string ColourBytes(int n, const std::array<int, 3>& rgb8) {
  std::string initc = Capability("initc");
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
  bool any = false;
  for (int pc = 0; pc < 16; ++pc) {
    const auto& rgb = p.rgb[vga::kColourRegister[pc]];
    if (s.writtenKnown[pc] && s.written[pc] == rgb) continue;
    int n = AnsiColour(pc);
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
  std::string bytes;
  bool unknown = false;
  for (int n = 0; n < 16; ++n) unknown = unknown || (s.changed[n] && !s.reply.found[n]);
  if (unknown) {
    // A colour we changed but never learnt: the terminal's own default is the best we have.
    std::string oc = Capability("oc");
    bytes += oc.empty() ? std::string("\x1b]104\x1b\\") : oc;
  }
  for (int n = 0; n < 16; ++n) {
    if (!s.changed[n] || !s.reply.found[n]) continue;
    bytes += ColourBytes(n, {s.reply.rgb[n][0], s.reply.rgb[n][1], s.reply.rgb[n][2]});
  }
  return bytes;
}

// ---- giving the terminal back ----

void NcursesTerminal::PrepareCrashRestore() {
  const State& s = *s_;
  std::string bytes = "\x1b[0m";
  if (!s.caps.csr.empty()) {
    const char* r = tiparm(s.caps.csr.c_str(), 0, s.terminalRows - 1);
    if (r) bytes += r;
  }
  bytes += s.caps.cnorm;
  bytes += kMouseOff;
  bytes += PaletteRestoreBytes();
  bytes += Capability("rmkx");
  bytes += Capability("rmcup");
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
  if (!s.terminalGone) {
    s.out += "\x1b[0m";
    if (!s.caps.csr.empty()) {
      const char* r = tiparm(s.caps.csr.c_str(), 0, s.terminalRows - 1);
      if (r) s.out += r;
    }
    s.out += s.caps.cnorm;
    s.out += kMouseOff;
    s.out += PaletteRestoreBytes();
    Flush();
  }
  // endwin leaves the alternate screen and puts the tty modes back.
  endwin();
  if (s.screen) {
    delscreen(s.screen);
    s.screen = nullptr;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &s.shellModes);
}
