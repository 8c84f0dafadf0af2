#include "platform/terminal_keys.h"

#include <curses.h>

#include <cstring>

#include "platform/cp437.h"

namespace termkeys {
namespace {

// The cursor block keys by their terminfo name stem, with the BIOS codes plain, with Ctrl and with
// Alt. Shift adds nothing on the PC.
struct BlockKey {
  const char* stem;
  KeyCode plain, ctrl, alt;
};
constexpr BlockKey kBlockKeys[] = {
    {"kLFT", key::kLeft, key::kCtrlLeft, 0x9B00},
    {"kRIT", key::kRight, key::kCtrlRight, 0x9D00},
    {"kUP", key::kUp, 0x8D00, 0x9800},
    {"kDN", key::kDown, 0x9100, 0xA000},
    {"kHOM", key::kHome, key::kCtrlHome, 0x9700},
    {"kEND", key::kEnd, key::kCtrlEnd, 0x9F00},
    {"kPRV", key::kPgUp, key::kCtrlPgUp, 0x9900},
    {"kNXT", key::kPgDn, key::kCtrlPgDn, 0xA100},
    {"kIC", key::kInsert, 0x9200, 0xA200},
    {"kDC", key::kDelete, 0x9300, 0xA300},
};

// An extended key name: stem and the xterm modifier digit (2 Shift ... 7 Ctrl-Alt). "kUP" and
// "kDN" without a digit are Shift-Up and Shift-Down.
KeyCode FromExtendedName(const char* name) {
  for (const BlockKey& k : kBlockKeys) {
    size_t n = std::strlen(k.stem);
    if (std::strncmp(name, k.stem, n) != 0) continue;
    const char* rest = name + n;
    if (*rest == '\0') return k.plain;
    if (rest[0] < '2' || rest[0] > '8' || rest[1] != '\0') return key::kNone;
    int modifiers = rest[0] - '1';  // bit 0 Shift, bit 1 Alt, bit 2 Ctrl
    if (modifiers & 4) return k.ctrl;
    if (modifiers & 2) return k.alt;
    return k.plain;
  }
  return key::kNone;
}

}  // namespace

KeyCode FromFunctionKey(int code, const char* name) {
  if (code >= KEY_F(1) && code <= KEY_F(10)) return key::kF1 + ((code - KEY_F(1)) << 8);
  if (code == KEY_F(11)) return 0x8500;
  if (code == KEY_F(12)) return 0x8600;
  // xterm numbers Shift-F1 as F13 and Ctrl-F1 as F25.
  if (code >= KEY_F(13) && code <= KEY_F(22)) return key::kShiftF1 + ((code - KEY_F(13)) << 8);
  if (code >= KEY_F(25) && code <= KEY_F(34)) return 0x5E00 + ((code - KEY_F(25)) << 8);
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
      return 0x4C00;  // the keypad's middle key
    case KEY_BACKSPACE:
      return key::kBackspace;
    case KEY_ENTER:
      return key::kEnter;
    case KEY_BTAB:
      return 0x0F00;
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
      return 0x0300;  // Ctrl-@
    case 0x1C:
      return 0x2B1C;  // Ctrl-backslash
    case 0x1D:
      return 0x1B1D;  // Ctrl-]
    case 0x1E:
      return 0x071E;  // Ctrl-^
    case 0x1F:
      return 0x0C1F;  // Ctrl-_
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
  if (b < 0) return key::kNone;
  // A glyph of the control range typed as itself (as with Alt and the keypad on the PC): the byte
  // without a scan code, so that typing a triangle is not Ctrl-P.
  if (b < 0x20 || b == 0x7F) return static_cast<KeyCode>(b);
  return key::ForCharacter(static_cast<uint8_t>(b));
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
  if (r.button & 32) return key::kNone;  // motion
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
  return bit == 1 ? key::kEnter : key::kEscape;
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
    while (digits < spec.size() && HexValue(spec[digits]) >= 0) {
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

size_t ParsePaletteReply(std::string_view in, PaletteReply& reply, std::string& other) {
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] != '\x1b') {
      other.push_back(in[i++]);
      continue;
    }
    if (i + 1 >= in.size()) return i;  // may be the start of an answer
    if (in[i + 1] == ']') {
      // OSC: up to BEL or ESC backslash.
      size_t end = i + 2;
      while (end < in.size() && in[end] != '\a' && in[end] != '\x1b') ++end;
      if (end >= in.size()) return i;
      size_t after = end + 1;
      if (in[end] == '\x1b') {
        if (end + 1 >= in.size()) return i;
        after = end + 2;  // the backslash (or whatever follows) ends it
      }
      std::string_view body = in.substr(i + 2, end - (i + 2));
      if (body.substr(0, 2) == "4;") TakeColours(body.substr(2), reply);
      i = after;
      continue;
    }
    if (in[i + 1] == '[') {
      // CSI: parameters up to a final byte.
      size_t end = i + 2;
      while (end < in.size() && !(in[end] >= 0x40 && in[end] <= 0x7E)) ++end;
      if (end >= in.size()) return i;
      if (in[end] == 'c' && i + 2 < in.size() && in[i + 2] == '?') {
        reply.ended = true;
      } else {
        other.append(in.substr(i, end + 1 - i));  // a key typed while we waited
      }
      i = end + 1;
      continue;
    }
    other.push_back(in[i++]);
  }
  return i;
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
