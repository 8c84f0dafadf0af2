// What a real terminal sends us, turned into the emulated PC's terms: ncurses keys and characters
// to BIOS KeyCodes, SGR mouse reports to buttons, and the answers to a palette query. Pure
// functions, so that every mapping can be checked without a terminal.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace termkeys {

// A key ncurses decoded (get_wch answered KEY_CODE_YES). name is keyname(code): the extended keys
// (kLFT5, kPRV5, ...) have numbers that differ between terminfo entries, so they go by name.
KeyCode FromFunctionKey(int code, const char* name);

// A character get_wch gave (a Unicode code point). backspaceByte is what plain Backspace sends on
// this terminal (its erase character, 0x7F or 0x08); the other of the two is then Ctrl-Backspace.
// Characters code page 437 lacks give key::kNone.
KeyCode FromCharacter(char32_t ch, uint8_t backspaceByte);

// One SGR (mode 1006) mouse report: ESC [ < button ; x ; y then M (press) or m (release).
struct MouseReport {
  int button = 0, x = 0, y = 0;
  bool press = true;
};
// Parses the part after "ESC [ <" ("0;12;5M"). false when it is not a whole report.
bool ParseSgrMouse(std::string_view body, MouseReport& out);

// The mouse driver: left button Enter, right button Escape, both together End, wheel Up/Down.
// A click counts on release, so that pressing the second button turns it into End.
class MouseButtons {
 public:
  KeyCode Event(const MouseReport& report);

 private:
  int held_ = 0;  // bit 0 left, bit 1 right
  bool chord_ = false, chordSent_ = false;
};

// The answers to "OSC 4 ; n ; ?" for the 16 colours and to the DA1 request that follows them.
struct PaletteReply {
  std::array<std::array<uint8_t, 3>, 16> rgb{};  // 8 bits per component, ANSI colour order
  std::array<bool, 16> found{};
  bool ended = false;  // the DA1 answer came: nothing more is on its way
};
// Takes the bytes read so far; returns how many of them it used up (a reply cut short at the end
// stays for the next call). Bytes that belong to no reply (keys typed meanwhile) go to other.
size_t ParsePaletteReply(std::string_view in, PaletteReply& reply, std::string& other);

// A terminfo string without its padding delays ("$<5>", "$<2*/>"): they are meant for tputs, and
// written as they stand they would show up on the screen as text.
std::string WithoutPadding(std::string_view capability);

}  // namespace termkeys
