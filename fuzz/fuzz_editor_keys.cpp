// The editor's key loop fed bytes as keys, on a small text in a small window (so that scrolling,
// wrapping and a full table are reached quickly). Before every key is read the state must hold:
// 1 <= lineCount <= capacity, the line buffer terminated within 160 bytes, cursor and topLine in
// range, and the held line the cursor's line. The text's bytes on screen and on disk follow.
#include <cstring>

#include "editor/run_editor.h"
#include "fuzz_support.h"

namespace {

// Keys the loop knows, and a few it does not; a byte past the table is typed as a character.
constexpr KeyCode kKeys[] = {
    key::kEnter,    key::kBackspace, key::kTab,       key::kHome,
    key::kEnd,      key::kUp,        key::kDown,      key::kLeft,
    key::kRight,    key::kPgUp,      key::kPgDn,      key::kCtrlPgUp,
    key::kCtrlPgDn, key::kCtrlLeft,  key::kCtrlRight, key::kCtrlEnd,
    key::kDelete,   key::kCtrlY,     key::kF1,        key::kF9,
    key::kF10,      key::kEscape,    key::kInsert,    key::kCtrlBackspace,
    0x0000,
    0x1E00,  // Alt-A: no character
    0x3920,  // space
};
constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];

void Check(const EditorState& s) {
  if (s.lineCount < 1 || s.lineCount > s.capacity) __builtin_trap();
  if (std::memchr(s.lineBuffer, 0, static_cast<size_t>(s.lineLimit) + 1) == nullptr) __builtin_trap();
  if (s.cursorLine < 0 || s.cursorLine >= s.lineCount) __builtin_trap();
  if (s.topLine < 0 || s.topLine > s.cursorLine || s.cursorLine >= s.topLine + s.height)
    __builtin_trap();
  if (s.cursorColumn < 0 || s.cursorColumn > s.lineLimit) __builtin_trap();
  if (s.heldLine != s.cursorLine) __builtin_trap();
  for (int i = 0; i < s.lineCount; ++i)
    if (LineLength(s, i) > s.lineLimit) __builtin_trap();
  // A UTF-8 note keeps one code point for every ambiguous byte of its text.
  if (s.encoding == notetext::Encoding::kUtf8) {
    size_t ambiguous = 0;
    for (int i = 0; i < s.lineCount; ++i)
      ambiguous +=
          notetext::CountAmbiguous(s.lineDirty && i == s.heldLine ? s.lineBuffer : LineText(s, i));
    if (ambiguous != s.keptCodes.size()) __builtin_trap();
  }
}

class CheckingTerminal : public HeadlessTerminal {
 public:
  CheckingTerminal(FakeClock& clock, const EditorState& s) : HeadlessTerminal(clock), s_(s) {}
  KeyCode ReadKey(int64_t timeoutMs) override {
    if (checking) Check(s_);
    return HeadlessTerminal::ReadKey(timeoutMs);
  }
  bool checking = true;

 private:
  const EditorState& s_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4000) return 0;
  fuzz::Input in{data, size};
  uint8_t settings = in.Byte();
  EditorState s;
  s.left = 1;
  s.top = 1;
  s.width = 8 + settings % 24;
  s.height = 3 + (settings >> 5);
  s.tabSize = (settings & 0x10) ? -4 : 4;
  FakeClock clock;
  CheckingTerminal terminal(clock, s);
  Kit kit{terminal, clock};
  VideoStart(kit);
  if (!AllocateText(s, 12)) __builtin_trap();
  const char* lines[] = {"Een ~Wendlex~ regel", "", "  ingesprongen tekst met woorden"};
  // With this bit the text is a UTF-8 note's: "€", "§" and "—" kept behind their bytes.
  const char* utf8Lines[] = {"Een \xFE ~Wendlex~ \x15 regel", "", "  \xFE ingesprongen tekst"};
  if (settings & 0x08) {
    s.encoding = notetext::Encoding::kUtf8;
    s.keptCodes = U"\u20AC\u00A7\u2014";
  }
  for (const char* l : (settings & 0x08) ? utf8Lines : lines) AppendLine(s, l, std::strlen(l));

  bool resume = false;
  while (in.size > 0) {
    // The keys up to the next one that ends the loop go to one run; the loop resumes after it,
    // as after a save that failed.
    while (in.size > 0) {
      uint8_t b = in.Byte();
      KeyCode k = b < kKeyCount ? kKeys[b] : static_cast<KeyCode>(b);
      terminal.PushKey(k);
      if (k == key::kF9 || k == key::kF10 || k == key::kEscape) break;
    }
    if (terminal.PendingKeys() > 0 && terminal.exhaustedReads == 0) {
      RunEditor(kit, s, "FUZZ.VBK", nullptr, resume);
      Check(s);
      resume = true;
    }
    // The key help may have taken the ending key: a run that read past the script ends here.
    if (terminal.exhaustedReads > 0) break;
  }
  ReleaseText(s);
  return 0;
}
