#include "platform/note_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/cp437.h"

namespace notetext {
namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr char32_t kReplacement = 0xFFFD;

constexpr bool IsControlRange(uint8_t b) {
  return (b >= 0x01 && b < 0x20) || b == 0x7F;
}

// The CP437 byte of every code point up to the highest glyph (U+266B), 0 where CP437 has none;
// a linear search per character would dominate decoding.
constexpr char32_t kHighestGlyph = 0x266B;
struct ByteTable {
  std::array<uint8_t, kHighestGlyph + 1> byte{};
  ByteTable() {
    for (int b = 1; b < 256; ++b)
      byte[cp437::ToUnicode(static_cast<uint8_t>(b))] = static_cast<uint8_t>(b);
  }
};
const ByteTable& Bytes() {
  static const ByteTable t;
  return t;
}

// The code point of the UTF-8 sequence at s[i], and its length; 0 when it is not valid there.
size_t DecodeOne(std::string_view s, size_t i, char32_t& cp) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const size_t left = s.size() - i;
  unsigned char c = at(0);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;  // shorter forms exist
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (left < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    unsigned char d = at(k);
    if (k == 1 ? (d < lo || d > hi) : (d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  return n;
}

void AppendCode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

namespace {

// Passes over s as the rule reads it and returns how many bytes it passed; invalid tells a byte
// that breaks the rule. Unless atEnd, it stops before a sequence that the end of s may have cut,
// for the next piece to complete.
size_t ScanUtf8(std::string_view s, bool atEnd, bool& multiByte, bool& invalid) {
  size_t i = 0;
  while (i < s.size()) {
    // Runs of ASCII are passed eight bytes at a time.
    while (i + 8 <= s.size()) {
      uint64_t word;
      std::memcpy(&word, s.data() + i, sizeof word);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= s.size()) break;
    char32_t cp;
    size_t n = DecodeOne(s, i, cp);
    if (n == 0) {
      invalid = atEnd || s.size() - i >= 4;
      return i;
    }
    multiByte |= n > 1;
    i += n;
  }
  return i;
}

}  // namespace

Encoding Detect(std::string_view s) {
  bool multiByte = false, invalid = false;
  ScanUtf8(s, true, multiByte, invalid);
  return multiByte && !invalid ? Encoding::kUtf8 : Encoding::kCp437;
}

bool IsAmbiguous(uint8_t b) {
  return b == kStandIn || (IsControlRange(b) && !IsStructureByte(b));
}

std::string Decode(std::string_view s, Kept& kept, Reader reader) {
  kept = Kept{};
  std::string out;
  out.reserve(s.size());
  const ByteTable& table = Bytes();
  size_t i = 0;
  auto keep = [&](uint8_t b, char32_t cp) {
    kept.codes.push_back(cp);
    kept.offsets.push_back(out.size());
    out.push_back(static_cast<char>(b));
  };
  while (i < s.size()) {
    char32_t cp;
    size_t n = DecodeOne(s, i, cp);
    if (n == 0) {
      keep(kStandIn, kReplacement);
      ++i;
      continue;
    }
    if (i == 0 && cp == kByteOrderMark) {
      kept.byteOrderMark = true;
      i += n;
      continue;
    }
    i += n;
    if (cp < 0x80) {
      uint8_t b = static_cast<uint8_t>(cp);
      if (IsAmbiguous(b))
        keep(b, cp);
      else
        out.push_back(static_cast<char>(b));
      continue;
    }
    uint8_t b = cp <= kHighestGlyph ? table.byte[cp] : 0;
    if (b == 0 || IsStructureByte(b) || (reader == Reader::kPrinter && IsControlRange(b)))
      keep(kStandIn, cp);
    else if (IsAmbiguous(b))
      keep(b, cp);
    else
      out.push_back(static_cast<char>(b));
  }
  return out;
}

void Encode(std::string_view text, std::u32string_view& codes, std::string& out) {
  out.reserve(out.size() + text.size());
  for (char ch : text) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (IsAmbiguous(b) && !codes.empty()) {
      AppendCode(codes.front(), out);
      codes.remove_prefix(1);
    } else if (b < 0x80) {
      out.push_back(ch);
    } else {
      cp437::AppendUtf8(b, out);
    }
  }
}

char32_t TypedCode(uint8_t byte, uint16_t keyCode) {
  if (IsControlRange(byte) && (keyCode >> 8) != 0) return byte;
  return byte < 0x80 && !IsControlRange(byte) ? byte : cp437::ToUnicode(byte);
}

// ---- NoteFile ----

bool NoteFile::Open(const dos::DiskPath& path, const char* mode, Reader reader) {
  encoding_ = Encoding::kCp437;
  kept_ = Kept{};
  if (!File::Open(path, mode)) return false;
  // A file of this size is no note (the viewer and the editor hold a few megabytes at most):
  // it is read from the disk, as code page 437, rather than held in memory.
  if (Length() > kHoldLimit) return true;
  // Only a UTF-8 note is held, as its decoded text. The rule is judged a piece at a time, and a
  // code page 437 note is then read from the disk, so that its readers do not hold it twice.
  bool multiByte = false, invalid = false;
  // The start of a sequence that a piece's end cut (at most three bytes): the pieces themselves
  // are judged where they lie, not copied.
  std::string pending;
  bool read = ScanRaw([&](std::string_view piece) {
    if (!pending.empty()) {
      // The cut sequence with the bytes that may complete it.
      size_t lead = pending.size();
      pending.append(piece.substr(0, 3));
      size_t passed = ScanUtf8(pending, false, multiByte, invalid);
      if (invalid) return false;
      if (passed < lead) {  // the piece was too short to complete it
        pending.erase(0, passed);
        return true;
      }
      piece.remove_prefix(std::min(passed - lead, piece.size()));
      pending.clear();
    }
    size_t passed = ScanUtf8(piece, false, multiByte, invalid);
    pending.assign(piece.substr(passed));
    return !invalid;
  });
  // Bytes left pending at the end are a cut sequence.
  if (read && (invalid || !multiByte || !pending.empty())) return true;
  if (!read || !HoldWhole()) {
    int reason = errno;  // a failed read, for the caller to tell from a missing file
    Close();
    errno = reason;
    return false;
  }
  std::string_view bytes = HeldBytes();
  if (Detect(bytes) == Encoding::kUtf8) {
    encoding_ = Encoding::kUtf8;
    ReplaceHeld(Decode(bytes, kept_, reader));
  }
  return true;
}

bool NoteFile::OpenHeld(const dos::DiskPath& path, const char* mode, Reader reader) {
  encoding_ = Encoding::kCp437;
  kept_ = Kept{};
  if (!File::OpenHeld(path, mode, kHoldLimit)) return false;
  if (!IsHeld()) return true;  // too large to be a note: code page 437, from the disk
  std::string_view bytes = HeldBytes();
  if (Detect(bytes) == Encoding::kUtf8) {
    encoding_ = Encoding::kUtf8;
    ReplaceHeld(Decode(bytes, kept_, reader));
  }
  return true;
}

std::u32string_view NoteFile::CodesBefore(size_t count) {
  int64_t at = Tell();
  size_t end = static_cast<size_t>(std::lower_bound(kept_.offsets.begin(), kept_.offsets.end(),
                                                    static_cast<size_t>(at < 0 ? 0 : at)) -
                                   kept_.offsets.begin());
  count = std::min(count, end);
  return std::u32string_view(kept_.codes).substr(end - count, count);
}

bool NoteFile::GlyphAt(size_t offset) const {
  auto it = std::lower_bound(kept_.offsets.begin(), kept_.offsets.end(), offset);
  if (it == kept_.offsets.end() || *it != offset) return false;
  return kept_.codes[static_cast<size_t>(it - kept_.offsets.begin())] >= 0x80;
}

}  // namespace notetext
