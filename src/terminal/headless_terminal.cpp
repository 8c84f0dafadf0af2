/*
 * Plays a scripted keyboard and keeps the last presented screen for inspection. Keys wait in one
 * queue; a paste, click, resize or foreign character is a marker there, with its data in a side
 * queue of its own. Both are pushed together and popped in the same order, which keeps marker and
 * data paired. ReadKey and KeyWaiting consume the script through the same helpers, so a look ahead
 * can already apply a resize or open a paste.
 */
#include "terminal/headless_terminal.h"

#include <stdexcept>
#include <utility>

#include "platform/cp437.h"

HeadlessTerminal::HeadlessTerminal(FakeClock& clock, int rows, int columns, int adapter)
    : startPalette(vga::StandardPalette()),
      palette(vga::StandardPalette()),
      clock_(clock),
      rows_(rows),
      columns_(columns),
      adapter_(adapter),
      shown_(rows, columns) {}

void HeadlessTerminal::PushKeys(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys) keys_.push_back(k);
}

void HeadlessTerminal::PushText(const char* text) {
  // Read as unsigned: where char is signed, byte 0x82 would otherwise reach ForCharacter as -126.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    keys_.push_back(key::ForCharacter(*p));
}

void HeadlessTerminal::Present(const Screen& screen) {
  shown_ = screen;
  shown_.ClearHints();
  ++presentCount;
}

void HeadlessTerminal::PushPaste(std::string bytes) {
  keys_.push_back(termkeys::kPaste);
  pastes_.push_back(std::move(bytes));
}

void HeadlessTerminal::PushClick(int x, int y) {
  keys_.push_back(key::kClick);
  clicks_.push_back({x, y});
}

void HeadlessTerminal::PushResize(int rows) {
  keys_.push_back(key::kResize);
  resizes_.push_back(rows);
}

// Expects key::kResize at the front of keys_. A marker pushed without rows is dropped and
// announces no resize.
void HeadlessTerminal::ApplyResize() {
  keys_.pop_front();
  if (resizes_.empty()) return;
  rows_ = resizes_.front();
  resizes_.pop_front();
  SetResizeWaiting();
}

bool HeadlessTerminal::PasteKeyReady() {
  // The next paste is opened only once the current one has no key ready, because the assignment to
  // paste_ replaces what was left of it.
  for (;;) {
    bool ready = paste_.Ready(Pasting());
    if (paste_.TakeRefused()) ++bells;
    if (ready) return true;
    if (keys_.empty() || keys_.front() != termkeys::kPaste) return false;
    keys_.pop_front();
    paste_ = termkeys::PasteKeys(std::move(pastes_.front()), true);
    pastes_.pop_front();
  }
}

void HeadlessTerminal::PushForeign(char32_t code) {
  keys_.push_back(kForeignKey);
  foreign_.push_back(code);
}

KeyCode HeadlessTerminal::ReadKey(int64_t timeoutMs) {
  escapeLosesText.push_back(EscapeLosesText());
  for (;;) {
    if (TakeResize()) return key::kResize;
    if (PasteKeyReady()) {
      KeyCode k = paste_.Take();
      if (k == kForeignKey) TakeForeign(paste_.Code());
      return k;
    }
    if (keys_.empty()) break;
    KeyCode k = keys_.front();
    if (k == key::kResize) {
      ApplyResize();
      continue;
    }
    keys_.pop_front();
    if (k == key::kCtrlL) continue;  // as the real terminal: a redraw, never a key
    if (k == kForeignKey) {
      char32_t code = foreign_.empty() ? 0 : foreign_.front();
      if (!foreign_.empty()) foreign_.pop_front();
      if (TakeForeign(code)) return k;
      ++bells;  // refused, as the real terminal rings its bell
      continue;
    }
    if (k == key::kClick) {
      SetLastClick(clicks_.empty() ? ClickPoint{} : clicks_.front());
      if (!clicks_.empty()) clicks_.pop_front();
    }
    if (k != key::kNone) return k;
    // A blocking read cannot time out, so it skips kNone and takes the next key.
    if (timeoutMs >= 0) {
      clock_.Advance(timeoutMs);
      return key::kNone;
    }
  }
  // A timed read of an empty script just times out and does not count as exhausted.
  if (timeoutMs >= 0) {
    clock_.Advance(timeoutMs);
    return key::kNone;
  }
  // Reads 1 to 200 give Escape, the 201st throws.
  if (++exhaustedReads > 200) throw std::runtime_error("key script exhausted");
  return key::kEscape;
}

bool HeadlessTerminal::KeyWaiting() {
  for (;;) {
    if (ResizeWaiting()) return true;
    if (!keys_.empty() && keys_.front() == key::kResize) {
      ApplyResize();
      continue;
    }
    if (PasteKeyReady()) return true;
    // Leading kNone and Ctrl-L entries are discarded without advancing the clock; a real key stays
    // queued for ReadKey.
    if (keys_.empty() || (keys_.front() != key::kNone && keys_.front() != key::kCtrlL))
      return !keys_.empty();
    keys_.pop_front();
  }
}

std::string HeadlessTerminal::Row(int y) const {
  return RowText(shown_, y);
}

std::string HeadlessTerminal::RowUtf8(int y) const {
  return cp437::ToUtf8(Row(y));
}

std::string HeadlessTerminal::Dump() const {
  std::string s;
  for (int y = 0; y < shown_.Rows(); ++y) {
    s += RowUtf8(y);
    s += '\n';
  }
  return s;
}
