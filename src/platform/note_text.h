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

enum class Encoding : uint8_t { kCp437, kUtf8 };

// The one rule: a note is UTF-8 when all its bytes are valid UTF-8 (shortest forms, no surrogates,
// nothing above U+10FFFF) and it holds at least one multi-byte sequence. Anything else is CP437.
Encoding Detect(std::string_view bytes);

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
  std::u32string codes;         // one per ambiguous byte of the text, in order
  std::vector<size_t> offsets;  // where each of those bytes stands in the text
};

// Who reads the text. A printer takes the bytes below 0x20 for commands, so for it every glyph of
// the control range is the stand-in as well; a real control character stays itself.
enum class Reader : uint8_t { kScreen, kPrinter };

// UTF-8 to CP437 as described above; kept receives the rest. Meant for bytes Detect calls UTF-8;
// an invalid byte in other input becomes the stand-in (kept as U+FFFD).
std::string Decode(std::string_view utf8, Kept& kept, Reader reader = Reader::kScreen);

// CP437 text to UTF-8, appended to out: each ambiguous byte takes the next code point of codes
// (which is advanced past the ones used); one without a code point left is written as a CP437
// note would have it (the stand-in as ■, a control byte as itself). Encode(Decode(x)) == x for
// every x that Detect calls UTF-8, the byte order mark written by the caller.
void Encode(std::string_view cp437, std::u32string_view& codes, std::string& out);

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
  Encoding encoding() const { return encoding_; }
  const Kept& kept() const { return kept_; }
  // The code points of the last count ambiguous bytes before the read position: those of a line
  // just read, when count is CountAmbiguous of it.
  std::u32string_view CodesBefore(size_t count);
  // Whether the byte at offset of the text stands for a glyph of the control range (a UTF-8 note's
  // "§" rather than a control character).
  bool GlyphAt(size_t offset) const;

 private:
  Encoding encoding_ = Encoding::kCp437;
  Kept kept_;
};

}  // namespace notetext
