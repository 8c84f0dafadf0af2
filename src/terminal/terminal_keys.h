// What a real terminal sends us, turned into the emulated PC's terms: ncurses keys and characters
// to BIOS KeyCodes, SGR mouse reports to buttons, and the answers to a palette query. Pure
// functions, so that every mapping can be checked without a terminal.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "terminal/terminal.h"

namespace termkeys {

// In the decoder's queue of keys: a paste, whose text InputDecoder::TakePaste gives. No key of
// the keyboard has this code.
constexpr KeyCode kPaste = 0xFFFF;

// A key ncurses decoded (get_wch answered KEY_CODE_YES). name is keyname(code): the extended keys
// (kLFT5, kPRV5, ...) have numbers that differ between terminfo entries, so they go by name.
KeyCode FromFunctionKey(int code, const char* name);

// A character get_wch gave (a Unicode code point). backspaceByte is what plain Backspace sends on
// this terminal (its erase character, 0x7F or 0x08); the other of the two is then Ctrl-Backspace.
// Characters code page 437 lacks give key::kNone.
KeyCode FromCharacter(char32_t ch, uint8_t backspaceByte);
// ISO-8859-1 (part 1) and ISO-8859-15 (part 15), the encodings of Latin-1 terminals: a byte's
// character, and a character's byte (-1 where the part has none).
char32_t FromLatin(uint8_t byte, int part);
int ToLatin(char32_t ch, int part);
// Whether a typed character is one that code page 437 lacks ("€", "—"), or a glyph whose byte a
// text file takes for its structure ("→" is the end-of-text byte, "◙" a line feed): it gives no
// key, and the terminal rings its bell so that it is not dropped unnoticed.
bool Refused(char32_t ch);

// One SGR (mode 1006) mouse report: ESC [ < button ; x ; y then M (press) or m (release).
struct MouseReport {
  int button = 0, x = 0, y = 0;
  bool press = true;
};
// Parses the part after "ESC [ <" ("0;12;5M"). false when it is not a whole report.
bool ParseSgrMouse(std::string_view body, MouseReport& out);

// The mouse driver: left button key::kClick (at the cell of its release), right button Escape,
// both together End, wheel Up/Down; the other buttons do nothing.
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

// The bytes a terminal sends, taken apart: key sequences (those bound from terminfo first, then
// the usual xterm, SS3, rxvt and keypad forms), characters (UTF-8 or the locale's), SGR mouse
// reports, Alt combinations (Escape and a character within the escape delay: one key that does
// nothing), and the terminal's answers and reports (OSC, DCS, DA, cursor position, focus), which
// are never keys: the palette's are kept, the rest dropped. Each byte carries the time it came and
// the read that brought it, so that a lone Escape is told from the start of a sequence whichever
// read brought it.
//
// A sequence of any length, however it is split, gives one key or nothing: one too long to be a
// key is dropped to its end, and the rest of a sequence whose start was already decided (an
// Escape taken as the key, a sequence cut off by a pause) is dropped when it comes, never typed.
// Sequences may also start with an 8-bit introducer (0x9B for CSI, 0x9D for OSC ...), raw or as
// UTF-8. A string answer (OSC, DCS) ended by a bare Escape ends there, the Escape with it.
//
// Bytes typed ahead (they waited while the program did not read) are the keys the user pressed
// one after the other: Escape and a character among them are Escape and the character, not Alt.
//
// A paste (ESC [ 200 ~, its text, ESC [ 201 ~, whether or not the terminal was asked for them)
// is no keys: it comes in the queue as one kPaste, in its place among the keys, its text kept
// for TakePaste. A start marker inside a paste is left out. A paste whose end marker never comes
// ends once nothing more has come for kPasteGapMs, so that the keys typed after it are keys again.
// The control bytes that follow an end marker without a pause are pasted text that the marker
// cut short, and go. With pasteBursts, a read of kBurstBytes or more of text alone (a terminal
// that pastes without markers) is a paste too.
class InputDecoder {
 public:
  struct Settings {
    uint8_t backspaceByte = 0x7F;  // what plain Backspace sends (see FromCharacter)
    bool utf8 = true;              // else the locale's multibyte characters
    int escapeDelayMs = 25;
    bool pasteBursts = false;  // a long read of text alone is a paste
    int latin = 0;  // without UTF-8: 1 or 15, typed text is ISO-8859-1 or -15 (else the locale's)
  };
  // The longest a report may pause between two of its pieces before what came of it is dropped.
  static constexpr int kReportGapMs = 500;
  // How late the rest of a sequence whose start was already decided may still come and be dropped.
  static constexpr int kTailGapMs = 1500;
  // The longest a paste may pause before it is taken to have ended without its end marker.
  static constexpr int kPasteGapMs = 1000;
  // What a paste holds beyond this many bytes is left out.
  static constexpr size_t kLongestPaste = size_t{4} << 20;
  // A read of at least this many bytes of text (no Escape, no control byte but Tab and line ends)
  // is more than anyone types between two reads: a paste.
  static constexpr size_t kBurstBytes = 16;

  explicit InputDecoder(const Settings& settings) : settings_(settings) {}
  // A key sequence beginning with Escape; it wins over the forms decoded by their syntax.
  void Bind(std::string_view sequence, KeyCode code);
  // Bytes that arrived at nowMs in one read; typedAhead: they were waiting before it began.
  void Feed(std::string_view bytes, int64_t nowMs, bool typedAhead = false);
  // How long a lone Escape waits for the rest of a sequence from now on.
  void SetEscapeDelay(int ms) { settings_.escapeDelayMs = ms; }
  int EscapeDelay() const { return settings_.escapeDelayMs; }
  // Appends every key that is whole at nowMs to keys (a caller's queue). The start of a sequence
  // that may still grow stays held until Deadline.
  template <typename Queue>
  void Decode(int64_t nowMs, Queue& keys) {
    size_t used = 0;
    deadline_ = -1;
    while (used < bytes_.size() || pasting_) {
      Step step = Decide(used, nowMs);
      if (step.hold) {
        deadline_ = step.until;
        break;
      }
      if (step.key != key::kNone) keys.push_back(step.key);
      used += step.length;
    }
    Drop(used);
  }
  // When the bytes held back must be decided (a time to decode again), or -1: none are held.
  int64_t Deadline() const { return deadline_; }
  // The palette answers, whenever they came.
  const PaletteReply& Palette() const { return reply_; }
  // Whether a palette colour was learnt since the last call.
  bool TakePaletteNews();
  // Whether a byte that is no character of the locale's was passed over since the last call: the
  // bell is due.
  bool TakeRefused();
  // A refused character (see Refused) gives kForeignKey: the code point of the oldest one not yet taken (each
  // kForeignKey in the queue has one), for the screen that takes it or rings the bell.
  char32_t TakeForeign();
  // The text of the oldest paste not yet taken (each kPaste in the queue has one), as it came.
  std::string TakePaste();
  // The cell of the oldest click not yet taken (each key::kClick in the queue has one).
  ClickPoint TakeClick();

 private:
  struct Step {
    size_t length = 0;
    KeyCode key = key::kNone;
    bool hold = false;
    int64_t until = 0;  // when held: the time at which it is decided
  };
  // What the bytes to come may be the rest of, whose start was already decided.
  enum class Tail { kNone, kAfterEscape, kControlSequence, kSingleShift, kString };
  static Step Held(int64_t until) { return Step{0, key::kNone, true, until}; }
  // What the bytes from at are, in whatever state the decoder is.
  Step Decide(size_t at, int64_t nowMs);
  Step Next(size_t at, int64_t nowMs);
  Step Escape(size_t at, int64_t nowMs);
  Step LoneEscape(size_t at);
  Step Character(size_t at, int64_t nowMs);
  // A sequence from at whose introducer (ESC [, 0x9B, ...) ends before start.
  Step ControlSequence(size_t at, size_t start, int64_t nowMs);
  Step SingleShift(size_t at, size_t start, int64_t nowMs);
  Step ControlString(size_t at, size_t start, char kind, bool eightBit, int64_t nowMs);
  // The 7-bit form ('[' for CSI ...) of an 8-bit introducer at at, with its length; 0 for none.
  char EightBitIntroducer(size_t at, size_t& length) const;
  // The bytes after a decided start: dropped while they continue what it began.
  Step TailOf(size_t at, int64_t nowMs);
  Step StartTail(Tail kind, size_t length, int64_t lastMs);
  // Inside a paste: its text up to the end marker.
  Step Pasted(size_t at, int64_t nowMs);
  Step EndPaste(size_t length);
  void KeepPasted(size_t from, size_t to);
  // The end of what belongs together from byte from on: the first byte after a pause longer
  // than kReportGapMs, or the end of the bytes.
  size_t Reach(size_t from) const;
  // A sequence that stops at limit before it is whole: wait for its rest, or drop what came of
  // it once the rest is overdue (or a pause cut it off); what comes of it later is its tail.
  Step Unfinished(size_t at, size_t limit, int64_t nowMs, Tail tail);
  // The key bound to exactly this sequence, or null.
  const KeyCode* Bound(std::string_view sequence) const;
  KeyCode CsiKey(std::string_view sequence, std::string_view params, std::string_view intermediates,
                 char final);
  bool SameRead(size_t a, size_t b) const { return reads_[a] == reads_[b]; }
  bool TypedAhead(size_t at) const { return (reads_[at] & 1) != 0; }
  void Drop(size_t n);

  Settings settings_;
  std::string bytes_;
  std::vector<int64_t> times_;   // per byte of bytes_
  std::vector<uint32_t> reads_;  // per byte: the read's number times two, plus 1 when typed ahead
  uint32_t readCount_ = 0;
  std::vector<std::pair<std::string, KeyCode>> bound_;  // sorted by sequence
  PaletteReply reply_;
  bool paletteNews_ = false;
  bool refused_ = false;
  std::deque<char32_t> foreign_;  // the code points of the kForeignKey keys given
  int64_t deadline_ = -1;
  MouseButtons mouse_;
  std::deque<ClickPoint> clicks_;
  bool pasting_ = false;  // between a paste's start marker and its end
  std::string paste_;     // the paste so far
  std::deque<std::string> pastes_;
  int64_t lastFed_ = 0;  // when bytes came last
  Tail tail_ = Tail::kNone;
  int64_t tailLast_ = 0;       // when the last byte of what the tail continues came
  bool eightBitTail_ = false;  // a string tail begun by an 8-bit introducer (0x9C ends it)
  bool tailAnswer_ = false;    // a sequence tail that began with '?': a long DA1 answer perhaps
  int64_t burstLast_ = -1;     // the last byte of what followed an end marker without a pause
};

// The keys a paste gives where it lands, one at a time. In the editor: its characters as typing
// gives them (UTF-8 or the locale's, as code page 437; one code page 437 lacks gives nothing and
// asks for the bell), Tab, and Enter for each line end (CR, LF or CR LF); every other control
// byte, Escape too, gives nothing. In a form's field only the printable characters count.
// Dropped, it gives nothing at all.
class PasteKeys {
 public:
  PasteKeys() = default;
  PasteKeys(std::string text, bool utf8, int latin = 0)
      : text_(std::move(text)), utf8_(utf8), latin_(latin) {}
  // Whether a key is left for target; what target would not take is passed over.
  bool Ready(PasteTarget target);
  // The key Ready found.
  KeyCode Take();
  // Whether a character code page 437 lacks was passed over: true once per paste at most.
  bool TakeRefused();
  // Where a paste lands as kAnyText, such a character is kForeignKey; this is its code point.
  char32_t Code() const { return code_; }

 private:
  KeyCode NextOfText();  // the key of the next character, kNone for one that gives none
  PasteTarget target_ = PasteTarget::kText;
  char32_t code_ = 0;
  std::string text_;
  size_t at_ = 0;
  bool utf8_ = true;
  int latin_ = 0;
  KeyCode next_ = key::kNone;
  bool refused_ = false, rung_ = false;
};

// A terminfo string without its padding delays ("$<5>", "$<2*/>"): they are meant for tputs, and
// written as they stand they would show up on the screen as text.
std::string WithoutPadding(std::string_view capability);

}  // namespace termkeys
