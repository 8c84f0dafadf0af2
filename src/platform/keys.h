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
// A click of the left mouse button; the terminal tells on which cell (Terminal::LastClick). No
// key of the keyboard has this code, and it holds no character.
constexpr KeyCode kClick = 0xFE00;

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
