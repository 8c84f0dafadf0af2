#include "terminal/terminal_keys.h"

#include <curses.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"
#include "platform/note_text.h"
#include "platform/utf8.h"

namespace termkeys {
namespace {

// The cursor block keys by their terminfo name stem, with the BIOS codes plain, with Ctrl and with
// Alt. Shift adds nothing on the PC.
struct BlockKey {
  const char* stem;
  KeyCode plain, ctrl, alt;
};
constexpr BlockKey kBlockKeys[] = {
    {"kLFT", key::kLeft, key::kCtrlLeft, key::kAltLeft},
    {"kRIT", key::kRight, key::kCtrlRight, key::kAltRight},
    {"kUP", key::kUp, key::kCtrlUp, key::kAltUp},
    {"kDN", key::kDown, key::kCtrlDown, key::kAltDown},
    {"kHOM", key::kHome, key::kCtrlHome, key::kAltHome},
    {"kEND", key::kEnd, key::kCtrlEnd, key::kAltEnd},
    {"kPRV", key::kPgUp, key::kCtrlPgUp, key::kAltPgUp},
    {"kNXT", key::kPgDn, key::kCtrlPgDn, key::kAltPgDn},
    {"kIC", key::kInsert, key::kCtrlInsert, key::kAltInsert},
    {"kDC", key::kDelete, key::kCtrlDelete, key::kAltDelete},
};

// A block key with the xterm modifier bits (bit 0 Shift, bit 1 Alt, bit 2 Ctrl).
KeyCode Modified(const BlockKey& k, int modifiers) {
  if (modifiers & 4) return k.ctrl;
  if (modifiers & 2) return k.alt;
  return k.plain;
}

const BlockKey& Block(const char* stem) {
  for (const BlockKey& k : kBlockKeys)
    if (std::strcmp(k.stem, stem) == 0) return k;
  return kBlockKeys[0];
}

// An extended key name: stem and the xterm modifier digit (2 Shift ... 7 Ctrl-Alt). "kUP" and
// "kDN" without a digit are Shift-Up and Shift-Down.
KeyCode FromExtendedName(const char* name) {
  for (const BlockKey& k : kBlockKeys) {
    size_t n = std::strlen(k.stem);
    if (std::strncmp(name, k.stem, n) != 0) continue;
    const char* rest = name + n;
    if (*rest == '\0') return k.plain;
    if (rest[0] < '2' || rest[0] > '8' || rest[1] != '\0') return key::kNone;
    return Modified(k, rest[0] - '1');
  }
  return key::kNone;
}

// F1..F12 with the xterm modifier bits, as the PC numbers them: Shift, Ctrl and Alt each have a
// row of their own.
KeyCode FunctionKey(int n, int modifiers) {
  static constexpr KeyCode kRow[4] = {key::kF1, key::kShiftF1, key::kCtrlF1, key::kAltF1};
  static constexpr KeyCode kEleven[4] = {key::kF11, key::kShiftF11, key::kCtrlF11, key::kAltF11};
  int row = (modifiers & 2) ? 3 : (modifiers & 4) ? 2 : (modifiers & 1) ? 1 : 0;
  if (n >= 1 && n <= 10) return static_cast<KeyCode>(kRow[row] + ((n - 1) << 8));
  if (n == 11 || n == 12) return static_cast<KeyCode>(kEleven[row] + ((n - 11) << 8));
  return key::kNone;
}

// The keypad in application mode: SS3 (or CSI 1 ; m) and these final bytes. NumLock decides
// between digits and the cursor block on the terminal's side, so what comes here is a digit.
KeyCode KeypadKey(char final, int modifiers) {
  if (modifiers & 2) return key::kNone;  // an Alt combination
  static constexpr char kFinals[] = "jklmnopqrstuvwxyX";
  static constexpr char kChars[] = "*+,-./0123456789=";
  if (final == 'M') return key::kEnter;
  if (final == 'I') return key::kTab;
  if (final == ' ') return key::kSpace;
  if (final == 'E') return key::kKeypad5;
  for (size_t i = 0; kFinals[i]; ++i)
    if (kFinals[i] == final) return key::ForCharacter(static_cast<uint8_t>(kChars[i]));
  return key::kNone;
}

}  // namespace

KeyCode FromFunctionKey(int code, const char* name) {
  if (code >= KEY_F(1) && code <= KEY_F(10)) return key::kF1 + ((code - KEY_F(1)) << 8);
  if (code == KEY_F(11)) return key::kF11;
  if (code == KEY_F(12)) return key::kF12;
  // xterm numbers Shift-F1 as F13 and Ctrl-F1 as F25.
  if (code >= KEY_F(13) && code <= KEY_F(22)) return key::kShiftF1 + ((code - KEY_F(13)) << 8);
  if (code >= KEY_F(25) && code <= KEY_F(34)) return key::kCtrlF1 + ((code - KEY_F(25)) << 8);
  switch (code) {
    case KEY_UP:
    case KEY_SR:
      return key::kUp;
    case KEY_DOWN:
    case KEY_SF:
      return key::kDown;
    case KEY_LEFT:
    case KEY_SLEFT:
      return key::kLeft;
    case KEY_RIGHT:
    case KEY_SRIGHT:
      return key::kRight;
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1:
    case KEY_FIND:
      return key::kHome;
    case KEY_END:
    case KEY_SEND:
    case KEY_C1:
    case KEY_SELECT:
      return key::kEnd;
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_A3:
      return key::kPgUp;
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_C3:
      return key::kPgDn;
    case KEY_IC:
    case KEY_SIC:
      return key::kInsert;
    case KEY_DC:
    case KEY_SDC:
      return key::kDelete;
    case KEY_B2:
      return key::kKeypad5;
    case KEY_BACKSPACE:
      return key::kBackspace;
    case KEY_ENTER:
      return key::kEnter;
    case KEY_BTAB:
      return key::kShiftTab;
    default:
      break;
  }
  if (name != nullptr && name[0] == 'k') return FromExtendedName(name);
  return key::kNone;
}

KeyCode FromCharacter(char32_t ch, uint8_t backspaceByte) {
  switch (ch) {
    case 0x0D:
    case 0x0A:
      return key::kEnter;
    case 0x1B:
      return key::kEscape;
    case 0x09:
      return key::kTab;
    case 0x00:
      return key::kCtrlAt;
    case 0x1C:
      return key::kCtrlBackslash;
    case 0x1D:
      return key::kCtrlRightBracket;
    case 0x1E:
      return key::kCtrlCaret;
    case 0x1F:
      return key::kCtrlUnderscore;
    case 0x08:
    case 0x7F: {
      // Of the two bytes, the one that is not the terminal's Backspace is Ctrl-Backspace.
      bool other = (backspaceByte == 0x7F && ch == 0x08) || (backspaceByte == 0x08 && ch == 0x7F);
      return other ? key::kCtrlBackspace : key::kBackspace;
    }
    default:
      break;
  }
  if (ch < 0x80) return key::ForCharacter(static_cast<uint8_t>(ch));
  int b = cp437::FromUnicode(ch);
  if (b < 0 || notetext::IsStructureByte(static_cast<uint8_t>(b))) return key::kNone;
  // A glyph of the control range typed as itself (as with Alt and the keypad on the PC): the byte
  // without a scan code, so that typing a triangle is not Ctrl-P.
  if (b < 0x20 || b == 0x7F) return static_cast<KeyCode>(b);
  return key::ForCharacter(static_cast<uint8_t>(b));
}

namespace {
// Where ISO-8859-15 differs from ISO-8859-1.
constexpr std::pair<uint8_t, char32_t> kLatin9[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};
}  // namespace

char32_t FromLatin(uint8_t byte, int part) {
  if (part == 15)
    for (const auto& [b, ch] : kLatin9)
      if (b == byte) return ch;
  return byte;
}

int ToLatin(char32_t ch, int part) {
  if (ch < 0x80) return static_cast<int>(ch);
  if (part == 15) {
    for (const auto& [b, c] : kLatin9) {
      if (c == ch) return b;
      if (b == ch) return -1;  // the place another character took
    }
  }
  return ch >= 0xA0 && ch <= 0xFF ? static_cast<int>(ch) : -1;
}

bool Refused(char32_t ch) {
  if (ch < 0x80) return false;
  int b = cp437::FromUnicode(ch);
  return b < 0 || notetext::IsStructureByte(static_cast<uint8_t>(b));
}

bool ParseSgrMouse(std::string_view body, MouseReport& out) {
  int values[3] = {0, 0, 0};
  size_t i = 0;
  for (int field = 0; field < 3; ++field) {
    size_t start = i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9' && i - start < 6)
      values[field] = values[field] * 10 + (body[i++] - '0');
    if (i == start || i >= body.size()) return false;
    char sep = body[i++];
    if (field < 2 ? sep != ';' : (sep != 'M' && sep != 'm')) return false;
    if (field == 2) out.press = sep == 'M';
  }
  if (i != body.size()) return false;
  out.button = values[0];
  out.x = values[1] - 1;
  out.y = values[2] - 1;
  return true;
}

KeyCode MouseButtons::Event(const MouseReport& r) {
  if (r.button & 32) return key::kNone;   // motion
  if (r.button & 128) return key::kNone;  // the buttons beyond the wheel (back, forward)
  if (r.button & 64) {
    if (!r.press) return key::kNone;
    int wheel = r.button & 3;
    return wheel == 0 ? key::kUp : wheel == 1 ? key::kDown : key::kNone;
  }
  int bit = (r.button & 3) == 0 ? 1 : (r.button & 3) == 2 ? 2 : 0;
  if (bit == 0) return key::kNone;  // the middle button does nothing
  if (r.press) {
    held_ |= bit;
    if (held_ == 3) chord_ = true;
    return key::kNone;
  }
  if (!(held_ & bit)) return key::kNone;  // a release whose press we never saw
  held_ &= ~bit;
  if (chord_) {
    KeyCode k = chordSent_ ? key::kNone : key::kEnd;
    chordSent_ = true;
    if (held_ == 0) chord_ = chordSent_ = false;
    return k;
  }
  return bit == 1 ? key::kClick : key::kEscape;
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "rgb:RRRR/GGGG/BBBB" with 1 to 4 hex digits per component, scaled to 8 bits.
bool ParseRgb(std::string_view spec, std::array<uint8_t, 3>& out) {
  if (spec.substr(0, 4) != "rgb:") return false;
  spec.remove_prefix(4);
  for (int c = 0; c < 3; ++c) {
    long value = 0, max = 0;
    size_t digits = 0;
    // At most 4 digits count; a fifth makes the colour no colour (and cannot overflow value).
    while (digits < spec.size() && digits < 5 && HexValue(spec[digits]) >= 0) {
      value = value * 16 + HexValue(spec[digits]);
      max = max * 16 + 15;
      ++digits;
    }
    if (digits == 0 || digits > 4) return false;
    out[c] = static_cast<uint8_t>((value * 255 + max / 2) / max);
    spec.remove_prefix(digits);
    if (c < 2) {
      if (spec.empty() || spec[0] != '/') return false;
      spec.remove_prefix(1);
    }
  }
  return spec.empty();
}

// The body of an OSC 4 answer: "n;spec" pairs after "4;".
void TakeColours(std::string_view body, PaletteReply& reply) {
  while (!body.empty()) {
    size_t semi = body.find(';');
    if (semi == std::string_view::npos) return;
    int n = 0;
    for (char c : body.substr(0, semi)) {
      if (c < '0' || c > '9') return;
      n = n * 10 + (c - '0');
      if (n > 255) return;
    }
    body.remove_prefix(semi + 1);
    size_t next = body.find(';');
    std::string_view spec = body.substr(0, next);
    std::array<uint8_t, 3> rgb{};
    if (n < 16 && ParseRgb(spec, rgb)) {
      reply.rgb[n] = rgb;
      reply.found[n] = true;
    }
    if (next == std::string_view::npos) return;
    body.remove_prefix(next + 1);
  }
}
}  // namespace

// ---- the input decoder ----

namespace {
constexpr char kEsc = '\x1b';
constexpr size_t kLongestSequence = 64;  // a key sequence or a CSI report
constexpr size_t kLongestString = 4096;  // an OSC or DCS answer
constexpr std::string_view kPasteStart = "\x1b[200~", kPasteEnd = "\x1b[201~";
// Bytes that follow an end marker this closely belong to the paste the marker cut short.
constexpr int64_t kBurstGapMs = 25;

bool IsParameter(unsigned char b) {
  return b >= 0x30 && b <= 0x3F;
}
bool IsIntermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x2F;
}
bool IsFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}
bool IsControl(unsigned char b) {
  return b < 0x20 || b == 0x7F;
}
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "n;m;..." of a CSI sequence: up to four numbers, absent ones 0. false when it holds other
// bytes (sub-parameters, private markers).
bool Numbers(std::string_view params, std::array<int, 4>& out, int& count) {
  out = {0, 0, 0, 0};
  count = 0;
  if (params.empty()) return true;
  count = 1;
  for (char c : params) {
    if (c == ';') {
      if (count == 4) return false;
      ++count;
    } else if (c >= '0' && c <= '9') {
      int& v = out[count - 1];
      if (v < 10000) v = v * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

// The cursor keys and Home/End by the final byte that CSI and SS3 sequences share.
KeyCode CursorKey(char final, int modifiers) {
  const char* stem = final == 'A'   ? "kUP"
                     : final == 'B' ? "kDN"
                     : final == 'C' ? "kRIT"
                     : final == 'D' ? "kLFT"
                     : final == 'H' ? "kHOM"
                                    : "kEND";
  return Modified(Block(stem), modifiers);
}

// The keys numbered by the VT220 way (CSI n ~), with xterm's modifier bits. rxvt numbers Shift-F3
// to Shift-F10 on from 25, where xterm has no keys.
KeyCode NumberedKey(int n, int modifiers) {
  switch (n) {
    case 1:
    case 7:
      return Modified(Block("kHOM"), modifiers);
    case 2:
      return Modified(Block("kIC"), modifiers);
    case 3:
      return Modified(Block("kDC"), modifiers);
    case 4:
    case 8:
      return Modified(Block("kEND"), modifiers);
    case 5:
      return Modified(Block("kPRV"), modifiers);
    case 6:
      return Modified(Block("kNXT"), modifiers);
    default:
      break;
  }
  if (n >= 11 && n <= 15) return FunctionKey(n - 10, modifiers);
  if (n >= 17 && n <= 21) return FunctionKey(n - 11, modifiers);
  if (n == 23 || n == 24) return FunctionKey(n - 12, modifiers);
  static constexpr int kRxvtShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i)
    if (n == kRxvtShifted[i]) return FunctionKey(i + 3, modifiers | 1);
  return key::kNone;
}

// The key of a CSI sequence by its syntax (what no terminfo entry bound).
KeyCode GenericCsiKey(std::string_view params, char final) {
  std::array<int, 4> n;
  int count = 0;
  if (!Numbers(params, n, count)) return key::kNone;
  int modifiers = count >= 2 && n[1] >= 1 ? n[1] - 1 : 0;
  switch (final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F':
      return CursorKey(final, modifiers);
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      // rxvt's Shift with the arrows.
      return count == 0 ? CursorKey(static_cast<char>(final - 'a' + 'A'), 1) : key::kNone;
    case 'P':
      return count <= 1 || n[0] == 1 ? FunctionKey(1, modifiers) : key::kNone;
    case 'Q':
      return count <= 1 || n[0] == 1 ? FunctionKey(2, modifiers) : key::kNone;
    case 'S':
      return count <= 1 || n[0] == 1 ? FunctionKey(4, modifiers) : key::kNone;
    case 'Z':
      return key::kShiftTab;
    case 'E':
    case 'G':
      return key::kKeypad5;
    case '~':
      return NumberedKey(n[0], modifiers);
    // rxvt says Shift, Ctrl and both by the final byte instead of a parameter.
    case '$':
      return count == 1 ? NumberedKey(n[0], 1) : key::kNone;
    case '^':
      return count == 1 ? NumberedKey(n[0], 4) : key::kNone;
    case '@':
      return count == 1 ? NumberedKey(n[0], 5) : key::kNone;
    default:
      break;
  }
  // The keypad with a modifier: CSI 1 ; m and the SS3 final byte.
  if (count == 2 && n[0] == 1) return KeypadKey(final, modifiers);
  return key::kNone;
}

// The key of an SS3 sequence: the cursor keys in application mode, F1 to F4 and the keypad.
// Digits before the final byte are an old way of sending a modifier.
KeyCode GenericSs3Key(std::string_view params, char final) {
  int modifiers = 0;
  if (!params.empty()) {
    std::array<int, 4> n;
    int count = 0;
    if (!Numbers(params, n, count)) return key::kNone;
    int m = n[count - 1];
    modifiers = m >= 1 ? m - 1 : 0;
  }
  switch (final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F':
      return CursorKey(final, modifiers);
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      // rxvt's Ctrl with the arrows.
      return CursorKey(static_cast<char>(final - 'a' + 'A'), modifiers | 4);
    case 'P':
      return FunctionKey(1, modifiers);
    case 'Q':
      return FunctionKey(2, modifiers);
    case 'R':
      return FunctionKey(3, modifiers);
    case 'S':
      return FunctionKey(4, modifiers);
    default:
      return KeypadKey(final, modifiers);
  }
}

// Where a CSI (kind '[') or SS3 (kind 'O') sequence whose parameters start at from ends within
// limit: one past its final byte; 0 when a byte breaks it off; npos when limit comes first.
size_t SequenceEnd(std::string_view bytes, size_t from, size_t limit, char kind) {
  size_t k = from;
  if (kind == 'O') {
    while (k < limit && ((bytes[k] >= '0' && bytes[k] <= '9') || bytes[k] == ';')) ++k;
    if (k >= limit) return std::string_view::npos;
    return bytes[k] >= 0x20 && bytes[k] <= 0x7E ? k + 1 : 0;
  }
  while (k < limit && IsParameter(bytes[k])) ++k;
  // rxvt's shifted keys end in '$', an intermediate byte elsewhere, right after one number.
  if (k < limit && bytes[k] == '$' && AllDigits(bytes.substr(from, k - from))) return k + 1;
  while (k < limit && IsIntermediate(bytes[k])) ++k;
  if (k >= limit) return std::string_view::npos;
  return IsFinal(bytes[k]) ? k + 1 : 0;
}

bool IsBurst(std::string_view bytes) {
  if (bytes.size() < InputDecoder::kBurstBytes) return false;
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    if (IsControl(b) && b != '\t' && b != '\r' && b != '\n') return false;
  }
  return true;
}
}  // namespace

void InputDecoder::Bind(std::string_view sequence, KeyCode code) {
  if (sequence.size() < 2 || sequence[0] != kEsc) return;
  // Kept sorted; the terminal's table comes sorted, so each one goes at the end.
  if (bound_.empty() || bound_.back().first < sequence) {
    bound_.emplace_back(std::string(sequence), code);
    return;
  }
  auto at = std::lower_bound(bound_.begin(), bound_.end(), sequence,
                             [](const auto& entry, std::string_view s) { return entry.first < s; });
  if (at != bound_.end() && at->first == sequence)
    at->second = code;
  else
    bound_.emplace(at, std::string(sequence), code);
}

const KeyCode* InputDecoder::Bound(std::string_view sequence) const {
  auto at = std::lower_bound(bound_.begin(), bound_.end(), sequence,
                             [](const auto& entry, std::string_view s) { return entry.first < s; });
  return at != bound_.end() && at->first == sequence ? &at->second : nullptr;
}

void InputDecoder::Feed(std::string_view bytes, int64_t nowMs, bool typedAhead) {
  if (bytes.empty()) return;
  const uint32_t read = (++readCount_ << 1) | (typedAhead ? 1U : 0U);
  auto add = [&](std::string_view piece) {
    bytes_.append(piece);
    times_.insert(times_.end(), piece.size(), nowMs);
    reads_.insert(reads_.end(), piece.size(), read);
  };
  // Text that came faster than anyone types, where nothing else is pending: a paste without
  // its markers, which it is given.
  if (settings_.pasteBursts && !pasting_ && bytes_.empty() && tail_ == Tail::kNone &&
      IsBurst(bytes)) {
    add(kPasteStart);
    add(bytes);
    add(kPasteEnd);
  } else {
    add(bytes);
  }
  lastFed_ = nowMs;
}

void InputDecoder::Drop(size_t n) {
  bytes_.erase(0, n);
  times_.erase(times_.begin(), times_.begin() + static_cast<long>(n));
  reads_.erase(reads_.begin(), reads_.begin() + static_cast<long>(n));
}

bool InputDecoder::TakeRefused() {
  bool refused = refused_;
  refused_ = false;
  return refused;
}

char32_t InputDecoder::TakeForeign() {
  if (foreign_.empty()) return 0;
  char32_t cp = foreign_.front();
  foreign_.pop_front();
  return cp;
}

std::string InputDecoder::TakePaste() {
  if (pastes_.empty()) return std::string();
  std::string text = std::move(pastes_.front());
  pastes_.pop_front();
  return text;
}

ClickPoint InputDecoder::TakeClick() {
  if (clicks_.empty()) return ClickPoint{};
  const ClickPoint at = clicks_.front();
  clicks_.pop_front();
  return at;
}

bool InputDecoder::TakePaletteNews() {
  bool news = paletteNews_;
  paletteNews_ = false;
  return news;
}

size_t InputDecoder::Reach(size_t from) const {
  size_t k = from + 1;
  while (k < bytes_.size() && times_[k] - times_[k - 1] <= kReportGapMs) ++k;
  return k;
}

InputDecoder::Step InputDecoder::StartTail(Tail kind, size_t length, int64_t lastMs) {
  tail_ = kind;
  tailLast_ = lastMs;
  return Step{length, key::kNone, false};
}

InputDecoder::Step InputDecoder::Unfinished(size_t at, size_t limit, int64_t nowMs, Tail tail) {
  // Cut off by a pause: what came of it is dropped, and so is the rest of it when it comes.
  if (limit < bytes_.size()) return StartTail(tail, limit - at, times_[limit - 1]);
  if (nowMs - times_.back() >= kReportGapMs)
    return StartTail(tail, bytes_.size() - at, times_.back());
  return Held(times_.back() + kReportGapMs);
}

InputDecoder::Step InputDecoder::LoneEscape(size_t at) {
  // An Escape among the bytes that follow an end marker was pasted, not pressed.
  if (burstLast_ >= 0 && times_[at] - burstLast_ <= kBurstGapMs) return Step{1, key::kNone, false};
  // Should the rest of a key come now, its Escape was taken already: the rest goes too.
  tail_ = Tail::kAfterEscape;
  tailLast_ = times_[at];
  return Step{1, key::kEscape, false};
}

char InputDecoder::EightBitIntroducer(size_t at, size_t& length) const {
  unsigned char b = static_cast<unsigned char>(bytes_[at]);
  length = 1;
  if (settings_.utf8 && b == 0xC2 && at + 1 < bytes_.size()) {
    b = static_cast<unsigned char>(bytes_[at + 1]);  // a C1 control written in UTF-8
    length = 2;
  }
  switch (b) {
    case 0x9B:
      return '[';
    case 0x8F:
      return 'O';
    case 0x9D:
      return ']';
    case 0x90:
      return 'P';
    case 0x9E:
      return '^';
    case 0x9F:
      return '_';
    case 0x98:
      return 'X';
    default:
      return 0;
  }
}

InputDecoder::Step InputDecoder::Decide(size_t at, int64_t nowMs) {
  if (pasting_) return Pasted(at, nowMs);
  if (burstLast_ >= 0 && times_[at] - burstLast_ > kBurstGapMs) burstLast_ = -1;
  Step step;
  const unsigned char b = static_cast<unsigned char>(bytes_[at]);
  // What follows an end marker without a pause is pasted text the marker cut short: none of its
  // control bytes acts.
  if (burstLast_ >= 0 && IsControl(b) && b != kEsc)
    step = Step{1, key::kNone, false};
  else
    step = tail_ != Tail::kNone ? TailOf(at, nowMs) : Next(at, nowMs);
  if (burstLast_ >= 0 && !step.hold && step.length > 0 && !pasting_)
    burstLast_ = times_[at + step.length - 1];
  return step;
}

InputDecoder::Step InputDecoder::Next(size_t at, int64_t nowMs) {
  const unsigned char b = static_cast<unsigned char>(bytes_[at]);
  if (b == kEsc) return Escape(at, nowMs);
  size_t length = 0;
  switch (char kind = EightBitIntroducer(at, length)) {
    case 0:
      return Character(at, nowMs);
    case '[':
      return ControlSequence(at, at + length, nowMs);
    case 'O':
      return SingleShift(at, at + length, nowMs);
    default:
      return ControlString(at, at + length, kind, true, nowMs);
  }
}

InputDecoder::Step InputDecoder::Escape(size_t at, int64_t nowMs) {
  const int delay = settings_.escapeDelayMs;
  if (at + 1 >= bytes_.size()) {
    if (nowMs - times_[at] >= delay) return LoneEscape(at);
    return Held(times_[at] + delay);
  }
  // What came after the escape delay was typed after a lone Escape.
  if (times_[at + 1] - times_[at] > delay) return LoneEscape(at);
  // Typed ahead, Escape and the key after it were pressed one after the other.
  const bool ahead = TypedAhead(at) && SameRead(at, at + 1);
  const char next = bytes_[at + 1];
  switch (next) {
    case '[':
      return ControlSequence(at, at + 2, nowMs);
    case 'O':
      return SingleShift(at, at + 2, nowMs);
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      return ControlString(at, at + 2, next, false, nowMs);
    case kEsc: {
      if (ahead) return LoneEscape(at);
      // Escape before a key sequence is Alt with that key (ESC ESC [ A); two Escapes otherwise.
      size_t second = at + 1;
      if (second + 1 >= bytes_.size()) {
        if (nowMs - times_[second] >= delay) return LoneEscape(at);
        return Held(times_[second] + delay);
      }
      char after = bytes_[second + 1];
      if (times_[second + 1] - times_[second] <= delay && (after == '[' || after == 'O')) {
        Step inner = Next(second, nowMs);
        if (inner.hold) return inner;
        return Step{inner.length + 1, key::kNone, false};
      }
      return LoneEscape(at);
    }
    default: {
      if (ahead) return LoneEscape(at);
      // Alt with a character (Alt-x, Alt-Enter, Alt-Backspace): one key, which does nothing.
      Step inner = Character(at + 1, nowMs);
      if (inner.hold) return inner;
      return Step{inner.length + 1, key::kNone, false};
    }
  }
}

InputDecoder::Step InputDecoder::Character(size_t at, int64_t nowMs) {
  const unsigned char lead = static_cast<unsigned char>(bytes_[at]);
  if (lead < 0x80) return Step{1, FromCharacter(lead, settings_.backspaceByte), false};
  if (!settings_.utf8) {
    if (lead <= 0x9F) return Step{1, key::kNone, false};  // a C1 control
    if (settings_.latin != 0) {
      char32_t ch = FromLatin(lead, settings_.latin);
      if (Refused(ch)) {
        foreign_.push_back(ch);
        return Step{1, kForeignKey, false};
      }
      return Step{1, FromCharacter(ch, settings_.backspaceByte), false};
    }
    wchar_t wc = 0;
    std::mbstate_t state{};
    size_t r = std::mbrtowc(&wc, bytes_.data() + at, bytes_.size() - at, &state);
    if (r == static_cast<size_t>(-2)) return Unfinished(at, Reach(at), nowMs, Tail::kNone);
    if (r == static_cast<size_t>(-1) || r == 0) {
      refused_ = true;  // no character of the locale's: it cannot be typed, and the bell says so
      return Step{1, key::kNone, false};
    }
    if (Refused(static_cast<char32_t>(wc))) {
      foreign_.push_back(static_cast<char32_t>(wc));
      return Step{r, kForeignKey, false};
    }
    return Step{r, FromCharacter(static_cast<char32_t>(wc), settings_.backspaceByte), false};
  }
  const size_t limit = Reach(at);
  const std::string_view rest(bytes_.data() + at, limit - at);
  char32_t cp = 0;
  bool cut = false;
  const size_t length = utf8::Decode(rest, cp, &cut);
  if (cut) return Unfinished(at, limit, nowMs, Tail::kNone);
  // Not a character: what fitted is passed over, the rest is read anew.
  if (length == 0) return Step{utf8::InvalidLength(rest), key::kNone, false};
  if (cp <= 0x9F) return Step{length, key::kNone, false};  // a C1 control
  if (Refused(cp)) {
    foreign_.push_back(cp);
    return Step{length, kForeignKey, false};
  }
  return Step{length, FromCharacter(cp, settings_.backspaceByte), false};
}

InputDecoder::Step InputDecoder::ControlSequence(size_t at, size_t start, int64_t nowMs) {
  if (start >= bytes_.size()) return Unfinished(at, bytes_.size(), nowMs, Tail::kControlSequence);
  const size_t limit = Reach(start - 1);
  const int delay = settings_.escapeDelayMs;
  if (bytes_[start] == 'M') {
    // An X10 mouse report: ESC [ M and three bytes, written at once. Without them in time,
    // ESC [ M is a key of its own (F1 on some consoles) and takes none of the keys after it.
    size_t k = start + 1;
    while (k < limit && k < start + 4 && times_[k] - times_[k - 1] <= delay &&
           static_cast<unsigned char>(bytes_[k]) >= 0x20)
      ++k;
    if (k == start + 4) return Step{k - at, key::kNone, false};
    if (k == bytes_.size() && nowMs - times_[k - 1] < delay) return Held(times_[k - 1] + delay);
    const KeyCode* bound = Bound("\x1b[M");
    return Step{start + 1 - at, bound != nullptr ? *bound : key::kNone, false};
  }
  size_t k = start;
  while (k < limit && IsParameter(bytes_[k])) ++k;
  const size_t paramsEnd = k;
  std::string_view all(bytes_);
  const bool dollar =
      k < limit && bytes_[k] == '$' && AllDigits(all.substr(start, paramsEnd - start));
  if (!dollar)
    while (k < limit && IsIntermediate(bytes_[k])) ++k;
  if (k - at > kLongestSequence) {
    // Too long for a key: a report, dropped to its end, however long it goes on.
    tailAnswer_ = bytes_[start] == '?';
    return StartTail(Tail::kControlSequence, k - at, times_[k - 1]);
  }
  if (k >= limit) {
    tailAnswer_ = bytes_[start] == '?';
    return Unfinished(at, limit, nowMs, Tail::kControlSequence);
  }
  const char final = bytes_[k];
  // Not a sequence after all: what it held goes, the byte that broke it is read on its own.
  if (!dollar && !IsFinal(static_cast<unsigned char>(final)))
    return Step{k - at, key::kNone, false};
  if (final == '[' && k == start) {
    // The Linux console's F1 to F5: ESC [ [ and a letter.
    if (k + 1 >= limit) return Unfinished(at, limit, nowMs, Tail::kSingleShift);
    std::string sequence = "\x1b[[" + std::string(1, bytes_[k + 1]);
    const KeyCode* bound = Bound(sequence);
    return Step{k + 2 - at, bound != nullptr ? *bound : key::kNone, false};
  }
  // Bound sequences are written with ESC [, whatever introducer came.
  std::string sequence = "\x1b[" + std::string(all.substr(start, k + 1 - start));
  KeyCode code = CsiKey(sequence, all.substr(start, paramsEnd - start),
                        dollar ? std::string_view() : all.substr(paramsEnd, k - paramsEnd), final);
  return Step{k + 1 - at, code, false};
}

KeyCode InputDecoder::CsiKey(std::string_view sequence, std::string_view params,
                             std::string_view intermediates, char final) {
  if (!params.empty() && params[0] == '<') {
    MouseReport report;
    if ((final == 'M' || final == 'm') &&
        ParseSgrMouse(std::string(params.substr(1)) + final, report)) {
      const KeyCode k = mouse_.Event(report);
      if (k == key::kClick) clicks_.push_back({report.x, report.y});
      return k;
    }
    return key::kNone;
  }
  // Answers: DA1 (ESC [ ? ... c, which ends the palette query), DA2 (ESC [ > ... c), modes.
  if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '=')) {
    if (params[0] == '?' && final == 'c' && intermediates.empty()) reply_.ended = true;
    return key::kNone;
  }
  if (!intermediates.empty()) return key::kNone;  // mode reports and the like
  if (final == 'R') return key::kNone;            // a cursor position report
  if ((final == 'I' || final == 'O') && params.empty()) return key::kNone;  // focus in, out
  if (final == '~' && params == "200") {
    pasting_ = true;
    paste_.clear();
    return key::kNone;
  }
  if (final == '~' && params == "201") return key::kNone;  // the end of a paste never begun
  if (const KeyCode* bound = Bound(sequence)) return *bound;
  return GenericCsiKey(params, final);
}

InputDecoder::Step InputDecoder::SingleShift(size_t at, size_t start, int64_t nowMs) {
  if (start >= bytes_.size()) return Unfinished(at, bytes_.size(), nowMs, Tail::kSingleShift);
  const size_t limit = Reach(start - 1);
  size_t k = start;
  while (k < limit && ((bytes_[k] >= '0' && bytes_[k] <= '9') || bytes_[k] == ';')) ++k;
  if (k - at > kLongestSequence) return StartTail(Tail::kSingleShift, k - at, times_[k - 1]);
  if (k >= limit) return Unfinished(at, limit, nowMs, Tail::kSingleShift);
  char final = bytes_[k];
  if (final < 0x20 || final > 0x7E) return Step{k - at, key::kNone, false};
  std::string_view all(bytes_);
  std::string sequence = "\x1bO" + std::string(all.substr(start, k + 1 - start));
  // The keypad is bound here whatever the terminfo entry says (some call keypad 7 "Home").
  bool keypad = k == start && KeypadKey(final, 0) != key::kNone;
  const KeyCode* bound = keypad ? nullptr : Bound(sequence);
  KeyCode code = bound != nullptr ? *bound : GenericSs3Key(all.substr(start, k - start), final);
  return Step{k + 1 - at, code, false};
}

InputDecoder::Step InputDecoder::ControlString(size_t at, size_t start, char kind, bool eightBit,
                                               int64_t nowMs) {
  const int delay = settings_.escapeDelayMs;
  if (!eightBit) {
    // ESC and the letter with nothing soon after: Alt and the letter.
    if (start >= bytes_.size()) {
      if (nowMs - times_[start - 1] >= delay) return Step{start - at, key::kNone, false};
      return Held(times_[start - 1] + delay);
    }
    if (times_[start] - times_[start - 1] > delay) return Step{start - at, key::kNone, false};
  } else if (start >= bytes_.size()) {
    return Unfinished(at, bytes_.size(), nowMs, Tail::kNone);
  }
  // An OSC answer starts with its number (or a title's l or L): anything else is Alt-] and keys.
  char first = bytes_[start];
  if (kind == ']' && !(first >= '0' && first <= '9') && first != 'l' && first != 'L')
    return Step{start - at, key::kNone, false};
  const size_t limit = Reach(start - 1);
  size_t k = start;
  size_t length = 0;  // of the whole string, its terminator included
  for (; k < limit && length == 0; ++k) {
    unsigned char b = static_cast<unsigned char>(bytes_[k]);
    if (k - at > kLongestString) {
      eightBitTail_ = eightBit;
      return StartTail(Tail::kString, k - at, times_[k - 1]);
    }
    if (b == '\a') {
      length = k + 1 - at;
    } else if (b == 0x1B) {
      if (k + 1 >= limit) {
        // A bare Escape at the end: it ends the string unless the backslash of ESC \ follows.
        if (k + 1 < bytes_.size() || nowMs - times_[k] >= kReportGapMs) {
          length = k + 1 - at;
          break;
        }
        return Held(times_[k] + kReportGapMs);
      }
      char after = bytes_[k + 1];
      // ESC \ ends it; so does a bare Escape, which is part of the answer. Only an Escape that
      // begins the next answer at once is left to it.
      bool nextAnswer = std::strchr("[]PO_^X", after) != nullptr && after != '\0';
      length = after == '\\' ? k + 2 - at : nextAnswer ? k - at : k + 1 - at;
      break;
    } else if (eightBit && b == 0x9C && static_cast<unsigned char>(bytes_[k - 1]) < 0x80) {
      length = k + 1 - at;  // the 8-bit string terminator (never a piece of a UTF-8 character)
    } else if (b == 0x18 || b == 0x1A || (b < 0x20 && b != '\t')) {
      // A control character cannot stand in a string: it was cut off, and this is a key again.
      return Step{k - at, key::kNone, false};
    }
  }
  // An answer cut off by a pause goes; what is typed after it is keys again.
  if (length == 0) return Unfinished(at, limit, nowMs, Tail::kNone);
  if (kind == ']') {
    size_t end = at + length;
    while (end > start &&
           (bytes_[end - 1] == '\a' || bytes_[end - 1] == '\\' || bytes_[end - 1] == kEsc ||
            static_cast<unsigned char>(bytes_[end - 1]) == 0x9C))
      --end;
    std::string_view body = std::string_view(bytes_).substr(start, end - start);
    if (body.substr(0, 2) == "4;") {
      std::array<bool, 16> before = reply_.found;
      TakeColours(body.substr(2), reply_);
      if (reply_.found != before) paletteNews_ = true;
    }
  }
  return Step{length, key::kNone, false};
}

InputDecoder::Step InputDecoder::TailOf(size_t at, int64_t nowMs) {
  const unsigned char b = static_cast<unsigned char>(bytes_[at]);
  const int64_t t = times_[at];
  const Tail kind = tail_;
  auto over = [&] {
    tail_ = Tail::kNone;
    return Next(at, nowMs);
  };
  if (kind == Tail::kAfterEscape) {
    if (t - tailLast_ > kReportGapMs || std::strchr("[O]P", b) == nullptr || b == '\0')
      return over();
    // The rest of a key comes in one go; keys a person types after an Escape are further apart.
    const int delay = settings_.escapeDelayMs;
    if (b == ']' || b == 'P') {
      // An answer whose Escape came apart from it: its number comes with the bracket.
      if (at + 1 >= bytes_.size() && nowMs - t < delay) return Held(t + delay);
      if (at + 1 >= bytes_.size() || times_[at + 1] - t > delay) return over();
      if (b == ']' && !(bytes_[at + 1] >= '0' && bytes_[at + 1] <= '9')) return over();
      Step answer = ControlString(at, at + 1, static_cast<char>(b), true, nowMs);
      if (!answer.hold) tail_ = Tail::kNone;
      answer.key = key::kNone;
      return answer;
    }
    size_t limit = at + 1;
    while (limit < bytes_.size() && times_[limit] - times_[limit - 1] <= delay) ++limit;
    size_t end = SequenceEnd(bytes_, at + 1, limit, static_cast<char>(b));
    if (end == std::string_view::npos) {
      if (limit == bytes_.size() && nowMs - times_[limit - 1] < delay)
        return Held(times_[limit - 1] + delay);
      return over();
    }
    if (end == 0) return over();
    tail_ = Tail::kNone;
    // A paste's start marker whose Escape came apart from it still starts the paste.
    if (std::string_view(bytes_).substr(at, end - at) == kPasteStart.substr(1)) {
      pasting_ = true;
      paste_.clear();
    }
    return Step{end - at, key::kNone, false};
  }
  if (t - tailLast_ > (kind == Tail::kString ? kReportGapMs : kTailGapMs)) return over();
  switch (kind) {
    case Tail::kControlSequence:
      if (IsParameter(b) || IsIntermediate(b)) break;
      if (IsFinal(b)) {
        if (tailAnswer_ && b == 'c') reply_.ended = true;  // a long DA1 answer
        tail_ = Tail::kNone;
        return Step{1, key::kNone, false};
      }
      return over();
    case Tail::kSingleShift:
      if ((b >= '0' && b <= '9') || b == ';') break;
      if (b >= 0x20 && b <= 0x7E) {
        tail_ = Tail::kNone;
        return Step{1, key::kNone, false};
      }
      return over();
    case Tail::kString:
      if (b == '\a' || (eightBitTail_ && b == 0x9C)) {
        tail_ = Tail::kNone;
        return Step{1, key::kNone, false};
      }
      if (b == kEsc) {
        if (at + 1 >= bytes_.size() && nowMs - t < kReportGapMs) return Held(t + kReportGapMs);
        tail_ = Tail::kNone;
        if (at + 1 < bytes_.size() && bytes_[at + 1] == '\\') return Step{2, key::kNone, false};
        if (at + 1 < bytes_.size() && std::strchr("[]PO_^X", bytes_[at + 1]) != nullptr &&
            bytes_[at + 1] != '\0')
          return Next(at, nowMs);
        return Step{1, key::kNone, false};
      }
      if (IsControl(b) && b != '\t' && b != 0x7F) return over();
      break;
    default:
      return over();
  }
  tailLast_ = t;
  return Step{1, key::kNone, false};
}

void InputDecoder::KeepPasted(size_t from, size_t to) {
  size_t room = kLongestPaste - std::min(paste_.size(), kLongestPaste);
  paste_.append(bytes_, from, std::min(to - from, room));
}

InputDecoder::Step InputDecoder::EndPaste(size_t length) {
  pastes_.push_back(std::move(paste_));
  paste_.clear();
  pasting_ = false;
  return Step{length, kPaste, false};
}

InputDecoder::Step InputDecoder::Pasted(size_t at, int64_t nowMs) {
  const size_t end = bytes_.size();
  if (at < end) {
    // The text goes as it came, however its pieces were timed; only the markers count.
    size_t k = bytes_[at] == kEsc ? at : std::min(bytes_.find(kEsc, at), end);
    if (k > at) {
      KeepPasted(at, k);
      return Step{k - at, key::kNone, false};
    }
    std::string_view rest = std::string_view(bytes_).substr(at);
    if (rest.starts_with(kPasteEnd)) {
      burstLast_ = times_[at + kPasteEnd.size() - 1];
      return EndPaste(kPasteEnd.size());
    }
    if (rest.starts_with(kPasteStart)) return Step{kPasteStart.size(), key::kNone, false};
    bool marker = rest.size() < kPasteEnd.size() &&
                  (kPasteEnd.starts_with(rest) || kPasteStart.starts_with(rest));
    if (!marker) {
      KeepPasted(at, at + 1);
      return Step{1, key::kNone, false};
    }
  }
  // All that came is taken, or a marker's start waits for its rest.
  if (nowMs - lastFed_ < kPasteGapMs) return Held(lastFed_ + kPasteGapMs);
  // Nothing more for so long: the end marker was lost, and the paste ends here.
  KeepPasted(at, end);
  return EndPaste(end - at);
}

// ---- what a paste gives ----

bool PasteKeys::Ready(PasteTarget target) {
  target_ = target;
  if (target == PasteTarget::kDropped) {
    at_ = text_.size();
    next_ = key::kNone;
    return false;
  }
  for (;;) {
    // A form's field takes printable characters only: a paste never moves on or submits there.
    if (next_ != key::kNone && target == PasteTarget::kField && key::Character(next_) < 0x20)
      next_ = key::kNone;
    if (next_ != key::kNone) return true;
    if (at_ >= text_.size()) return false;
    next_ = NextOfText();
  }
}

KeyCode PasteKeys::Take() {
  KeyCode k = next_;
  next_ = key::kNone;
  return k;
}

bool PasteKeys::TakeRefused() {
  if (!refused_ || rung_) return false;
  rung_ = true;
  return true;
}

KeyCode PasteKeys::NextOfText() {
  const unsigned char lead = static_cast<unsigned char>(text_[at_]);
  if (lead < 0x80) {
    ++at_;
    switch (lead) {
      case '\r':
        if (at_ < text_.size() && text_[at_] == '\n') ++at_;
        return key::kEnter;
      case '\n':
        return key::kEnter;
      case '\t':
        return key::kTab;
      default:
        // Escape, Ctrl-Y, Backspace and the like: a paste holds no keys that act.
        if (lead < 0x20 || lead == 0x7F) return key::kNone;
        return FromCharacter(lead, 0x7F);
    }
  }
  char32_t cp = 0;
  size_t length = 0;
  if (utf8_) {
    length = utf8::Decode(std::string_view(text_).substr(at_), cp);
  } else if (latin_ != 0) {
    if (lead >= 0xA0) {
      cp = FromLatin(lead, latin_);
      length = 1;
    }
  } else {
    wchar_t wc = 0;
    std::mbstate_t state{};
    size_t r = std::mbrtowc(&wc, text_.data() + at_, text_.size() - at_, &state);
    if (r != static_cast<size_t>(-1) && r != static_cast<size_t>(-2) && r != 0) {
      cp = static_cast<char32_t>(wc);
      length = r;
    }
  }
  if (length == 0) {
    ++at_;  // not a character: the byte is passed over
    return key::kNone;
  }
  at_ += length;
  if (Refused(cp)) {
    if (target_ == PasteTarget::kAnyText) {
      code_ = cp;
      return kForeignKey;
    }
    refused_ = true;
    return key::kNone;
  }
  return FromCharacter(cp, 0x7F);
}

std::string WithoutPadding(std::string_view capability) {
  std::string out;
  out.reserve(capability.size());
  size_t i = 0;
  while (i < capability.size()) {
    if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
      // A delay is digits with at most one decimal point, then any of '*' and '/'.
      size_t j = i + 2;
      bool digits = false;
      while (j < capability.size() &&
             ((capability[j] >= '0' && capability[j] <= '9') || capability[j] == '.')) {
        digits = true;
        ++j;
      }
      while (j < capability.size() && (capability[j] == '*' || capability[j] == '/')) ++j;
      if (digits && j < capability.size() && capability[j] == '>') {
        i = j + 1;
        continue;
      }
    }
    out += capability[i++];
  }
  return out;
}

}  // namespace termkeys
