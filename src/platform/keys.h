// BIOS keyboard codes: scan code in the high byte, character in the low byte.
#pragma once
#include <cstdint>

using KeyCode = uint16_t;

namespace key {
constexpr KeyCode kNone = 0;
constexpr KeyCode kEnter = 0x1C0D;
constexpr KeyCode kEscape = 0x011B;
constexpr KeyCode kBackspace = 0x0E08;
constexpr KeyCode kCtrlBackspace = 0x0E7F;
constexpr KeyCode kTab = 0x0F09;
constexpr KeyCode kShiftTab = 0x0F00;
constexpr KeyCode kSpace = 0x3920;
constexpr KeyCode kCtrlY = 0x1519;
constexpr KeyCode kCtrlL = 0x260C;  // never reaches a screen: the terminal draws the screen again
constexpr KeyCode kF1 = 0x3B00;
constexpr KeyCode kF2 = 0x3C00;
constexpr KeyCode kF3 = 0x3D00;
constexpr KeyCode kF4 = 0x3E00;
constexpr KeyCode kF5 = 0x3F00;
constexpr KeyCode kF6 = 0x4000;
constexpr KeyCode kF7 = 0x4100;
constexpr KeyCode kF8 = 0x4200;
constexpr KeyCode kF9 = 0x4300;
constexpr KeyCode kF10 = 0x4400;
constexpr KeyCode kShiftF1 = 0x5400;  // Shift-F1 .. Shift-F10 are 0x5400 .. 0x5D00
constexpr KeyCode kShiftF10 = 0x5D00;
constexpr KeyCode kHome = 0x4700;
constexpr KeyCode kUp = 0x4800;
constexpr KeyCode kPgUp = 0x4900;
constexpr KeyCode kLeft = 0x4B00;
constexpr KeyCode kRight = 0x4D00;
constexpr KeyCode kEnd = 0x4F00;
constexpr KeyCode kDown = 0x5000;
constexpr KeyCode kPgDn = 0x5100;
constexpr KeyCode kInsert = 0x5200;
constexpr KeyCode kDelete = 0x5300;
constexpr KeyCode kCtrlLeft = 0x7300;
constexpr KeyCode kCtrlRight = 0x7400;
constexpr KeyCode kCtrlEnd = 0x7500;
constexpr KeyCode kCtrlPgDn = 0x7600;
constexpr KeyCode kCtrlHome = 0x7700;
constexpr KeyCode kCtrlPgUp = 0x8400;
constexpr KeyCode kCtrlUp = 0x8D00;
constexpr KeyCode kCtrlDown = 0x9100;
constexpr KeyCode kCtrlInsert = 0x9200;
constexpr KeyCode kCtrlDelete = 0x9300;
constexpr KeyCode kAltHome = 0x9700;
constexpr KeyCode kAltUp = 0x9800;
constexpr KeyCode kAltPgUp = 0x9900;
constexpr KeyCode kAltLeft = 0x9B00;
constexpr KeyCode kAltRight = 0x9D00;
constexpr KeyCode kAltEnd = 0x9F00;
constexpr KeyCode kAltDown = 0xA000;
constexpr KeyCode kAltPgDn = 0xA100;
constexpr KeyCode kAltInsert = 0xA200;
constexpr KeyCode kAltDelete = 0xA300;
constexpr KeyCode kKeypad5 = 0x4C00;  // the keypad's middle key without NumLock
// The rows of the function keys with Ctrl and with Alt: F1 .. F10 are kCtrlF1 .. + 0x0900.
constexpr KeyCode kCtrlF1 = 0x5E00;
constexpr KeyCode kAltF1 = 0x6800;
// F11 and F12 plain, with Shift, with Ctrl and with Alt: F12 is F11 + 0x0100.
constexpr KeyCode kF11 = 0x8500;
constexpr KeyCode kF12 = 0x8600;
constexpr KeyCode kShiftF11 = 0x8700;
constexpr KeyCode kCtrlF11 = 0x8900;
constexpr KeyCode kAltF11 = 0x8B00;
// The control bytes that have no letter: the scan code of their key with the byte.
constexpr KeyCode kCtrlAt = 0x0300;
constexpr KeyCode kCtrlBackslash = 0x2B1C;
constexpr KeyCode kCtrlRightBracket = 0x1B1D;
constexpr KeyCode kCtrlCaret = 0x071E;
constexpr KeyCode kCtrlUnderscore = 0x0C1F;
// A click of the left mouse button; the terminal tells on which cell (Terminal::LastClick). No
// key of the keyboard has this code, and it holds no character.
constexpr KeyCode kClick = 0xFE00;
// The terminal got another size (Terminal::Rows() tells it). No key has this code: the kit's key
// reading draws the screens that are up again for it and never hands it to a screen.
constexpr KeyCode kResize = 0xFD00;

constexpr bool IsFunctionKey(KeyCode k) {
  return (k >= kF1 && k <= kF10) || (k >= kShiftF1 && k <= kShiftF10);
}
// The character byte of a KeyCode: 0 for an extended key.
constexpr uint8_t Character(KeyCode k) {
  return static_cast<uint8_t>(k & 0xFF);
}
// The KeyCode a printable CP437 character gives, with its US-keyboard scan code where it has one.
KeyCode ForCharacter(uint8_t ch);
}  // namespace key
