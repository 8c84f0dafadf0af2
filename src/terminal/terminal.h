// The display, keyboard, mouse and palette of the emulated PC. NcursesTerminal presents on a real
// terminal; HeadlessTerminal is the one tests drive.
#pragma once
#include "platform/keys.h"
#include "platform/palette.h"
#include "platform/screen.h"

// Where a paste from the terminal lands: text typed into the editor, characters typed into a
// form's field, or nowhere. A paste is not the user's keys: it never chooses, confirms or ends.
// kAnyText is text that takes every character, also one code page 437 lacks (the editor of a UTF-8
// note): typed or pasted, such a character is the key kForeignKey, its code point ForeignCode().
// Anywhere else it is refused with the bell.
enum class PasteTarget { kDropped, kField, kText, kAnyText };
constexpr KeyCode kForeignKey = 0xFFFE;

// A screen cell, counted from 0 at the top left; -1, -1 for none.
struct ClickPoint {
  int x = -1, y = -1;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // The code point of the last kForeignKey read.
  char32_t ForeignCode() const { return foreignCode_; }
  // The rows the program lays its screens out in: the terminal's rows at start-up, then its rows
  // after each change of size the program can lay out (80 columns or more, kMinRows or more).
  // Columns stay 80.
  virtual int Rows() const = 0;
  virtual int Columns() const = 0;

  // Brings the display up to date with the cells and cursor of the screen. The hints of the screen
  // are consumed (and cleared) by the caller after this.
  virtual void Present(const Screen& screen) = 0;

  // Waits for the next KeyCode (mouse buttons and wheel included). timeoutMs < 0 waits for ever;
  // otherwise returns key::kNone when nothing came in time. key::kResize, before any key, once
  // Rows() changed.
  virtual KeyCode ReadKey(int64_t timeoutMs) = 0;
  // Whether a key is waiting (it stays waiting); a change of size counts as one (ResizeWaiting).
  virtual bool KeyWaiting() = 0;
  // Rows() changed and the next ReadKey gives key::kResize.
  bool ResizeWaiting() const { return resizeWaiting_; }

  // 0: monochrome or no colour wanted, 1: colours that cannot be changed, 2: a changeable palette.
  virtual int DetectAdapter() = 0;
  // The terminal's own palette as the program found it (standard VGA values where unknown).
  virtual void ReadPalette(Palette& out) = 0;
  // Programs the 16 text colours from their DAC registers in p.
  virtual void WritePalette(const Palette& p) = 0;
  // Blink on: the attribute's high bit blinks; off: it selects a bright background.
  virtual void SetBlink(bool on) = 0;

  // Leaves the program's screen and gives the terminal back as it was found (the shell's screen,
  // modes, palette, cursor, mouse). Idempotent.
  virtual void Restore() = 0;

  // Where a paste read now lands; set by the screen that reads keys (PasteTargetGuard).
  PasteTarget Pasting() const { return pasteTarget_; }

  // Whether an Escape read now would throw away text the user typed (the editor with changes):
  // a key whose first byte is an Escape may then come in pieces slower, and is waited for.
  bool EscapeLosesText() const { return escapeLosesText_; }
  void SetEscapeLosesText(bool loses) { escapeLosesText_ = loses; }

  // The cell of the click that ReadKey gave last as key::kClick.
  ClickPoint LastClick() const { return lastClick_; }

 protected:
  void SetLastClick(ClickPoint at) { lastClick_ = at; }

 private:
  ClickPoint lastClick_;
  friend class PasteTargetGuard;
  PasteTarget pasteTarget_ = PasteTarget::kDropped;

 protected:
  // A foreign character read: true (ForeignCode set) where the screen takes it; false, and the
  // bell is due, where it does not.
  bool TakeForeign(char32_t code) {
    if (pasteTarget_ != PasteTarget::kAnyText) return false;
    foreignCode_ = code;
    return true;
  }
  char32_t foreignCode_ = 0;
  bool escapeLosesText_ = false;
  // A change of size to be told before any key.
  void SetResizeWaiting() { resizeWaiting_ = true; }
  bool TakeResize() {
    const bool waiting = resizeWaiting_;
    resizeWaiting_ = false;
    return waiting;
  }

 private:
  bool resizeWaiting_ = false;
};

// The fewest rows a screen of the program is laid out in (the screens are made for 25). A
// terminal with fewer rows, or fewer than 80 columns, is told to grow.
constexpr int kMinRows = 24;

// For its lifetime a paste lands at target; the place before comes back after it.
class PasteTargetGuard {
 public:
  PasteTargetGuard(Terminal& terminal, PasteTarget target)
      : terminal_(terminal), before_(terminal.pasteTarget_) {
    terminal.pasteTarget_ = target;
  }
  ~PasteTargetGuard() { terminal_.pasteTarget_ = before_; }
  PasteTargetGuard(const PasteTargetGuard&) = delete;
  PasteTargetGuard& operator=(const PasteTargetGuard&) = delete;

 private:
  Terminal& terminal_;
  PasteTarget before_;
};
