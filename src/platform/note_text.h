// Notes written in UTF-8. Inside, the program works in code page 437 only; a note whose bytes are
// UTF-8 is decoded to CP437 once, where it is read, and encoded again where the editor writes it.
//
// A character CP437 lacks becomes one stand-in byte. So do the glyphs CP437 draws for the bytes
// that are white space or structure in a text file (tab, line feed, vertical tab, form feed,
// carriage return, end of text): inside, those bytes keep their meaning, so a UTF-8 note's "→" can
// never end its own text. Every other glyph of the control range (☺ … ▼, ⌂) becomes its CP437
// byte, which a real control character of the note becomes too. Such bytes, and the stand-in, are
// ambiguous: the byte alone does not say what to write back. Decoding keeps, for each of them, the
// code point it stood for, in the order of the text, and encoding takes them in that order again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace notetext {

// ■, shown, indexed and printed for every character the CP437 text cannot hold as itself.
constexpr uint8_t kStandIn = 0xFE;

// A note in its own form is read with its lines whole up to this many characters (a longer one
// goes on in the next line, as every line does in DOS form beyond 159).
constexpr int kLongLineMax = 16383;

enum class Encoding : uint8_t { kCp437, kUtf8 };

// The one rule: a note is UTF-8 when it holds at least one valid multi-byte sequence (shortest
// form, no surrogate, nothing above U+10FFFF) and at most 3 invalid bytes, or at most one for
// every 8 valid sequences. So a UTF-8 note with a Latin-1 letter pasted in, a sequence cut at its
// end or a stray surrogate stays UTF-8, while code page 437 text, whose letters and lines above
// 0x7F hardly ever form a valid sequence, stays CP437. The invalid bytes of a UTF-8 note are
// shown as the stand-in and written back as the bytes they were.
Encoding Detect(std::string_view bytes);

// How a note's lines end. A CR alone ends a line too, unless CR LF is the common line end: there
// it is a character of the text (shown as the stand-in).
enum class LineEnd : uint8_t { kNone, kLf, kCrLf, kCr };
struct LineEnds {
  size_t lf = 0, crLf = 0, cr = 0;  // LF without CR, CR LF, CR without LF
  bool lastWasCr = false;           // counting a piece at a time: the last byte seen was a CR
  // Counts the line ends of the next piece of a note.
  void Take(std::string_view piece);
  // After the last piece.
  void Finish() {
    if (lastWasCr) ++cr;
    lastWasCr = false;
  }
  // The line end most lines have: CR LF before LF before CR where they tie; CR LF for a note
  // without any.
  LineEnd Common() const;
  bool CrEndsLine() const { return Common() != LineEnd::kCrLf; }
};
LineEnds CountLineEnds(std::string_view bytes);

// The rule and the line ends of a note judged in one pass, a piece at a time, for a reader that
// passes over a file once: sixteen bytes at a time where the machine can, stopping only at line
// ends and at bytes above 0x7F.
class NoteJudge {
 public:
  void Take(std::string_view piece) { Scan(piece, false); }
  // After the last piece.
  void Finish(Encoding& encoding, LineEnds& ends);

 private:
  friend void JudgeBytes(std::string_view bytes, Encoding& encoding, LineEnds& ends);
  void Scan(std::string_view piece, bool atEnd);
  size_t multiByte_ = 0, invalid_ = 0;
  LineEnds ends_;        // lastWasCr: the piece before ended in a CR
  std::string pending_;  // the start of a sequence a piece's end cut
};
// Detect and CountLineEnds of a whole note at once, in one pass.
void JudgeBytes(std::string_view bytes, Encoding& encoding, LineEnds& ends);
// The bytes of a line end.
std::string_view LineEndBytes(LineEnd end);

// A note is in DOS form when it is code page 437 and its lines end in CR LF (or it has a single
// line): it is read, shown, edited and saved as the DOS program did. Every other note is in its
// own form, which keeps its line ends and every line the user does not change.
inline bool IsDosForm(Encoding encoding, const LineEnds& ends) {
  return encoding == Encoding::kCp437 && ends.lf == 0 && (ends.cr == 0 || !ends.CrEndsLine());
}

// The code point that stands for an invalid byte of a UTF-8 note (U+DC80 .. U+DCFF, which no
// valid text holds): encoding writes the byte itself.
constexpr char32_t EscapedByte(uint8_t b) {
  return 0xDC00 + b;
}
constexpr bool IsEscapedByte(char32_t cp) {
  return cp >= 0xDC80 && cp <= 0xDCFF;
}
// A letter and a combining accent that CP437 has no letter for: one character, one stand-in,
// kept as both so that they are written back as they were. Beyond every code point.
constexpr char32_t LetterWithAccent(uint8_t letter, char32_t accent) {
  return 0x1000000 | (static_cast<char32_t>(letter) << 16) | accent;
}
constexpr bool IsLetterWithAccent(char32_t cp) {
  return cp >= 0x1000000;
}
constexpr char32_t LetterOf(char32_t cp) {
  return (cp >> 16) & 0x7F;
}
constexpr char32_t AccentOf(char32_t cp) {
  return cp & 0xFFFF;
}

// The bytes that are white space or structure in a text file (tab, line feed, vertical tab, form
// feed, carriage return, end of text): a text file cannot hold their glyphs as these bytes.
constexpr bool IsStructureByte(uint8_t b) {
  return b == 0x09 || b == 0x0A || b == 0x0B || b == 0x0C || b == 0x0D || b == 0x1A;
}

// Whether byte b of a UTF-8 note's CP437 text needs its kept code point to be written back: the
// stand-in, and the control bytes whose glyph decodes to the same byte.
bool IsAmbiguous(uint8_t b);
inline size_t CountAmbiguous(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += IsAmbiguous(static_cast<uint8_t>(c));
  return n;
}

// What the CP437 text of a UTF-8 note does not hold by itself.
struct Kept {
  bool byteOrderMark = false;   // the note began with U+FEFF (not part of the text)
  bool decomposed = false;      // it holds letters written decomposed (base letter, accent)
  std::u32string codes;         // one per ambiguous byte of the text, in order
  std::vector<size_t> offsets;  // where each of those bytes stands in the text
};

// Who reads the text. A printer takes the bytes below 0x20 for commands, so for it every glyph of
// the control range is the stand-in as well; a real control character stays itself.
enum class Reader : uint8_t { kScreen, kPrinter };

// How Decode takes its input. A whole note: a byte order mark at its start is no text, and a CR
// alone ends a line where crEndsLine (it becomes a line feed, which text mode reads as one). One
// line of a note (the editor's): there is no mark, and a CR is a character.
struct DecodeAs {
  bool wholeNote = true;
  bool crEndsLine = false;
};

// UTF-8 to CP437 as described above; kept receives the rest. Letters written decomposed (a base
// letter and a combining accent) are shown as their composed CP437 letter, and kept as written.
// An invalid byte becomes the stand-in, kept as EscapedByte.
std::string Decode(std::string_view utf8, Kept& kept, Reader reader = Reader::kScreen,
                   DecodeAs as = DecodeAs{});

// CP437 text to UTF-8, appended to out: each ambiguous byte takes the next code point of codes
// (which is advanced past the ones used); one without a code point left is written as a CP437
// note would have it (the stand-in as ■, a control byte as itself). Encode(Decode(x)) == x for
// every x that Detect calls UTF-8, the byte order mark written by the caller. With decompose, an
// accented letter is written decomposed, as the note it came from writes its letters.
void Encode(std::string_view cp437, std::u32string_view& codes, std::string& out,
            bool decompose = false);

// The code point that a typed byte stands for in a UTF-8 note: a control byte typed with its key
// (Ctrl-A: a scan code in the KeyCode) is the control character, the same byte typed as a glyph
// is the glyph.
char32_t TypedCode(uint8_t byte, uint16_t keyCode);

// A note opened for reading: a UTF-8 note is read whole at once and read from then on as its CP437
// text (Seek, Tell and Length count that text); a code page 437 note is read from the disk. Text
// mode ("rt") unless mode says "rb". A file larger than kHoldLimit is read as code page 437.
class NoteFile : public dos::File {
 public:
  static constexpr int64_t kHoldLimit = 64 << 20;
  bool Open(const dos::DiskPath& path, const char* mode = "rt", Reader reader = Reader::kScreen);
  // The same note read as Open reads it, but held whole whatever its rule (up to kHoldLimit), for a
  // reader that takes it once from start to end: the file is read with one read(2), not judged
  // from the disk first and read again.
  bool OpenHeld(const dos::DiskPath& path, const char* mode = "rt",
                Reader reader = Reader::kScreen);
  // For a reader that keeps the whole text in memory of its own (the viewer): the note opened
  // as OpenHeld opens it, but read by ReadToKeep into room the reader made for KeepSize() bytes.
  // False as Open fails (and for a file larger than kHoldLimit, with errno EFBIG).
  bool OpenToKeep(const dos::DiskPath& path, const char* mode = "rt");
  // The most bytes the text can take: the file's size when it was opened and one more, which
  // tells a file that has grown since (decoding never makes a text longer than its bytes).
  size_t KeepSize() const;
  // Reads the note into room (KeepSize() bytes), judges it as OpenHeld does and leaves its text
  // at the start of room, length bytes, to be read as a text-mode reader reads (TextLines). The
  // file is closed after it. False when the read failed.
  bool ReadToKeep(char* room, size_t& length, Reader reader = Reader::kScreen);
  Encoding encoding() const { return encoding_; }
  // A note in UTF-16 with its byte order mark is read as the UTF-8 note it would be (encoding()
  // is then kUtf8); only its readers, never the editor, take it.
  bool Utf16() const { return utf16_; }
  const LineEnds& lineEnds() const { return lineEnds_; }
  bool DosForm() const { return IsDosForm(encoding_, lineEnds_); }
  // Of the text held: a CR stands only right before an LF (a CR alone became a line end or a
  // character where the note was judged, unless it is a character of a DOS-form note).
  bool CrOnlyBeforeLf() const { return lineEnds_.cr == 0 || !DosForm(); }
  const Kept& kept() const { return kept_; }
  // The code points of the last count ambiguous bytes before the read position: those of a line
  // just read, when count is CountAmbiguous of it.
  std::u32string_view CodesBefore(size_t count);
  // Whether the byte at offset of the text stands for a glyph of the control range (a UTF-8 note's
  // "§" rather than a control character).
  bool GlyphAt(size_t offset) const;

 private:
  void Clear() {
    encoding_ = Encoding::kCp437;
    utf16_ = false;
    lineEnds_ = LineEnds{};
    kept_ = Kept{};
  }
  // Judges a note's bytes; true when its text is not the bytes themselves but text.
  bool Judge(std::string_view bytes, std::string& text, Reader reader);
  // The same for bytes whose encoding and line ends are judged already (not UTF-16).
  bool TextOf(std::string_view bytes, std::string& text, Reader reader);
  Encoding encoding_ = Encoding::kCp437;
  bool utf16_ = false;
  LineEnds lineEnds_;
  Kept kept_;
};

// Whether bytes begin with a UTF-16 byte order mark (FF FE or FE FF).
bool IsUtf16(std::string_view bytes);
// UTF-16 after its byte order mark to UTF-8; a lone surrogate becomes U+FFFD, an odd last byte is
// left out.
std::string Utf16ToUtf8(std::string_view bytes);

}  // namespace notetext
