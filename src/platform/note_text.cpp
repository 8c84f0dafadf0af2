#include "platform/note_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace notetext {
namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;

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

// The accented letters of code page 437 and how they are written decomposed: the base letter and
// the combining accent.
struct Decomposed {
  uint8_t byte;
  char base;
  char32_t accent;
};
constexpr Decomposed kDecomposed[] = {
    {0x80, 'C', 0x327}, {0x81, 'u', 0x308}, {0x82, 'e', 0x301}, {0x83, 'a', 0x302},
    {0x84, 'a', 0x308}, {0x85, 'a', 0x300}, {0x86, 'a', 0x30A}, {0x87, 'c', 0x327},
    {0x88, 'e', 0x302}, {0x89, 'e', 0x308}, {0x8A, 'e', 0x300}, {0x8B, 'i', 0x308},
    {0x8C, 'i', 0x302}, {0x8D, 'i', 0x300}, {0x8E, 'A', 0x308}, {0x8F, 'A', 0x30A},
    {0x90, 'E', 0x301}, {0x93, 'o', 0x302}, {0x94, 'o', 0x308}, {0x95, 'o', 0x300},
    {0x96, 'u', 0x302}, {0x97, 'u', 0x300}, {0x98, 'y', 0x308}, {0x99, 'O', 0x308},
    {0x9A, 'U', 0x308}, {0xA0, 'a', 0x301}, {0xA1, 'i', 0x301}, {0xA2, 'o', 0x301},
    {0xA3, 'u', 0x301}, {0xA4, 'n', 0x303}, {0xA5, 'N', 0x303},
};

// The CP437 letter that base and accent compose to; 0 when there is none.
uint8_t Compose(char base, char32_t accent) {
  for (const Decomposed& d : kDecomposed)
    if (d.base == base && d.accent == accent) return d.byte;
  return 0;
}
const Decomposed* DecompositionOf(uint8_t b) {
  if (b < 0x80 || b > 0xA5) return nullptr;
  for (const Decomposed& d : kDecomposed)
    if (d.byte == b) return &d;
  return nullptr;
}

void AppendCode(char32_t cp, std::string& out) {
  if (IsEscapedByte(cp)) {
    out.push_back(static_cast<char>(cp & 0xFF));
  } else if (IsLetterWithAccent(cp)) {
    out.push_back(static_cast<char>(LetterOf(cp)));
    utf8::Encode(AccentOf(cp), out);
  } else {
    utf8::Encode(cp, out);
  }
}

}  // namespace

// ---- the rule ----

namespace {
constexpr size_t kFewInvalid = 3;  // one stray character: a surrogate, a cut sequence
}  // namespace

void NoteJudge::Scan(std::string_view piece, bool atEnd) {
  // A sequence cut between two pieces: the rare case pays for a copy. The bytes held back are
  // above 0x7F, so no line end stands among them.
  std::string joint;
  if (!pending_.empty()) {
    joint = std::move(pending_);
    pending_.clear();
    joint.append(piece);
    piece = joint;
  }
  const char* const p = piece.data();
  const size_t n = piece.size();
  if (n == 0) return;
  const bool crBefore = ends_.lastWasCr;
  ends_.lastWasCr = false;
  if (crBefore && p[0] != '\n') ++ends_.cr;
  auto lineEnd = [&](size_t i) {
    if (p[i] == '\n') {
      ++((i > 0 ? p[i - 1] == '\r' : crBefore) ? ends_.crLf : ends_.lf);
    } else if (i + 1 == n) {
      if (atEnd)
        ++ends_.cr;
      else
        ends_.lastWasCr = true;  // the next piece tells
    } else if (p[i + 1] != '\n') {
      ++ends_.cr;
    }
  };
  size_t judged = 0;  // the rule has passed the bytes before this one
  // A byte above 0x7F at i: the sequence it begins, or an invalid byte. ASCII between is valid.
  auto sequenceAt = [&](size_t i) {
    char32_t cp;
    bool cut = false;
    const size_t k = utf8::Decode(piece.substr(i), cp, &cut);
    if (k == 0 && cut && !atEnd) {  // the next piece may complete it
      pending_.assign(piece.substr(i));
      judged = n;
    } else if (k == 0) {
      ++invalid_;
      judged = i + 1;
    } else {
      multiByte_ += k > 1;
      judged = i + k;
    }
  };
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n'), carriageReturn = _mm_set1_epi8('\r');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
    unsigned endMask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, carriageReturn))));
    if ((high | endMask) == 0) continue;
    for (; endMask != 0; endMask &= endMask - 1)
      lineEnd(i + static_cast<size_t>(__builtin_ctz(endMask)));
    // The bytes above 0x7F that no sequence before them took in.
    if (judged > i) high = judged - i >= 16 ? 0 : high & (~0u << (judged - i));
    while (high != 0) {
      sequenceAt(i + static_cast<size_t>(__builtin_ctz(high)));
      if (judged >= i + 16) break;
      high &= ~0u << (judged - i);
    }
  }
#endif
  for (; i < n; ++i) {
    const auto b = static_cast<uint8_t>(p[i]);
    if (b == '\n' || b == '\r') lineEnd(i);
    if (b >= 0x80 && i >= judged) sequenceAt(i);
  }
}

void NoteJudge::Finish(Encoding& encoding, LineEnds& ends) {
  if (!pending_.empty()) Scan(std::string(), true);  // a sequence cut at the very end
  ends_.Finish();
  ends = ends_;
  encoding = multiByte_ > 0 && (invalid_ <= kFewInvalid || invalid_ <= multiByte_ / 8)
                 ? Encoding::kUtf8
                 : Encoding::kCp437;
}

void JudgeBytes(std::string_view bytes, Encoding& encoding, LineEnds& ends) {
  NoteJudge judge;
  judge.Scan(bytes, true);
  judge.Finish(encoding, ends);
}

Encoding Detect(std::string_view s) {
  Encoding encoding;
  LineEnds ends;
  JudgeBytes(s, encoding, ends);
  return encoding;
}

// ---- line ends ----

void LineEnds::Take(std::string_view piece) {
  const char* b = piece.data();
  const char* const e = b + piece.size();
  if (b == e) return;
  if (lastWasCr) {
    lastWasCr = false;
    if (*b == '\n') {
      ++crLf;
      ++b;
    } else {
      ++cr;
    }
  }
  const char* const start = b;
  for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '\n', e - p))); ++p)
    if (p == start || p[-1] != '\r') ++lf;
  for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '\r', e - p))); ++p) {
    if (p + 1 == e)
      lastWasCr = true;
    else if (p[1] == '\n')
      ++crLf;
    else
      ++cr;
  }
}

LineEnd LineEnds::Common() const {
  if (crLf >= lf && crLf >= cr) return LineEnd::kCrLf;
  return lf >= cr ? LineEnd::kLf : LineEnd::kCr;
}

LineEnds CountLineEnds(std::string_view bytes) {
  LineEnds ends;
  ends.Take(bytes);
  ends.Finish();
  return ends;
}

std::string_view LineEndBytes(LineEnd end) {
  switch (end) {
    case LineEnd::kLf:
      return "\n";
    case LineEnd::kCrLf:
      return "\r\n";
    case LineEnd::kCr:
      return "\r";
    case LineEnd::kNone:
      break;
  }
  return {};
}

bool IsAmbiguous(uint8_t b) {
  return b == kStandIn || (IsControlRange(b) && !IsStructureByte(b));
}

std::string Decode(std::string_view s, Kept& kept, Reader reader, DecodeAs as) {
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
    size_t n = utf8::Decode(s.substr(i), cp);
    if (n == 0) {
      keep(kStandIn, EscapedByte(static_cast<uint8_t>(s[i])));
      ++i;
      continue;
    }
    if (i == 0 && as.wholeNote && cp == kByteOrderMark) {
      kept.byteOrderMark = true;
      i += n;
      continue;
    }
    i += n;
    if (cp < 0x80) {
      uint8_t b = static_cast<uint8_t>(cp);
      if (b == '\r' && (!as.wholeNote || i == s.size() || s[i] != '\n')) {
        // A CR alone: a line end, or a character of the text.
        if (as.crEndsLine && as.wholeNote)
          out.push_back('\n');
        else
          keep(kStandIn, cp);
        continue;
      }
      // A letter with a combining accent after it is shown as the letter CP437 has for both.
      if (i + 1 < s.size() && static_cast<uint8_t>(s[i]) == 0xCC) {
        char32_t accent;
        if (utf8::Decode(s.substr(i), accent) == 2) {
          if (uint8_t composed = Compose(static_cast<char>(b), accent)) {
            out.push_back(static_cast<char>(composed));
            kept.decomposed = true;
            i += 2;
            continue;
          }
          const bool letter = (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
          if (letter && accent >= 0x300 && accent <= 0x33F) {
            keep(kStandIn, LetterWithAccent(b, accent));
            i += 2;
            continue;
          }
        }
      }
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

void Encode(std::string_view text, std::u32string_view& codes, std::string& out, bool decompose) {
  out.reserve(out.size() + text.size());
  for (char ch : text) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (IsAmbiguous(b) && !codes.empty()) {
      AppendCode(codes.front(), out);
      codes.remove_prefix(1);
    } else if (b < 0x80) {
      out.push_back(ch);
    } else if (const Decomposed* d = decompose ? DecompositionOf(b) : nullptr) {
      out.push_back(d->base);
      AppendCode(d->accent, out);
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

bool IsUtf16(std::string_view b) {
  return b.size() >= 2 &&
         ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF'));
}

std::string Utf16ToUtf8(std::string_view b) {
  const bool big = b.size() >= 2 && b[0] == '\xFE';
  std::string out;
  out.reserve(b.size());
  auto unit = [&](size_t i) {
    const unsigned hi = static_cast<unsigned char>(b[big ? i : i + 1]);
    const unsigned lo = static_cast<unsigned char>(b[big ? i + 1 : i]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  for (size_t i = 2; i + 1 < b.size(); i += 2) {
    char32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < b.size()) {
      char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    AppendCode(cp, out);
  }
  return out;
}

bool NoteFile::Judge(std::string_view bytes, std::string& text, Reader reader) {
  if (IsUtf16(bytes)) {
    utf16_ = true;
    encoding_ = Encoding::kUtf8;
    const std::string utf8 = Utf16ToUtf8(bytes);
    lineEnds_ = CountLineEnds(utf8);
    text = Decode(utf8, kept_, reader, DecodeAs{true, lineEnds_.CrEndsLine()});
    return true;
  }
  JudgeBytes(bytes, encoding_, lineEnds_);
  return TextOf(bytes, text, reader);
}

bool NoteFile::TextOf(std::string_view bytes, std::string& text, Reader reader) {
  if (encoding_ == Encoding::kUtf8) {
    text = Decode(bytes, kept_, reader, DecodeAs{true, lineEnds_.CrEndsLine()});
    return true;
  }
  // Text mode drops every CR: where CRs alone are line ends or characters, they become those.
  if (lineEnds_.cr == 0 || DosForm()) return false;
  text.assign(bytes);
  const char alone = lineEnds_.CrEndsLine() ? '\n' : static_cast<char>(kStandIn);
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) text[i] = alone;
  return true;
}

bool NoteFile::Open(const dos::DiskPath& path, const char* mode, Reader reader) {
  // Set here rather than by Clear(): the start opens its configuration this way, and the code
  // the start runs is laid out apart (src/startup.order).
  encoding_ = Encoding::kCp437;
  utf16_ = false;
  lineEnds_ = LineEnds{};
  kept_ = Kept{};
  if (!File::Open(path, mode)) return false;
  // A file of this size is no note (the viewer and the editor hold a few megabytes at most):
  // it is read from the disk, as code page 437, rather than held in memory.
  if (Length() > kHoldLimit) return true;
  // The rule and the line ends are judged a piece at a time; a note in DOS form is then read
  // from the disk, so that its readers do not hold it twice.
  NoteJudge judge;
  bool first = true, wide = false;
  bool read = ScanRaw([&](std::string_view piece) {
    if (first && IsUtf16(piece)) {
      wide = true;
      return false;
    }
    first = false;
    judge.Take(piece);
    return true;
  });
  if (read && !wide) {
    judge.Finish(encoding_, lineEnds_);
    // Text mode drops every CR: a note whose CRs alone are line ends or characters is held.
    if (encoding_ == Encoding::kCp437 && (lineEnds_.cr == 0 || DosForm())) return true;
  }
  if (!read || !HoldWhole()) {
    int reason = errno;  // a failed read, for the caller to tell from a missing file
    encoding_ = Encoding::kCp437;
    Close();
    errno = reason;
    return false;
  }
  std::string text;
  if (wide ? Judge(HeldBytes(), text, reader) : TextOf(HeldBytes(), text, reader))
    ReplaceHeld(text);
  return true;
}

bool NoteFile::OpenHeld(const dos::DiskPath& path, const char* mode, Reader reader) {
  Clear();
  if (!File::OpenHeld(path, mode, kHoldLimit)) return false;
  if (!IsHeld()) return true;  // too large to be a note: code page 437, from the disk
  std::string text;
  if (Judge(HeldBytes(), text, reader)) ReplaceHeld(text);
  return true;
}

bool NoteFile::OpenToKeep(const dos::DiskPath& path, const char* mode) {
  Clear();
  return OpenForWhole(path, mode, kHoldLimit);
}

size_t NoteFile::KeepSize() const {
  return static_cast<size_t>(std::max<int64_t>(OpenedSize(), 0)) + 1;
}

bool NoteFile::ReadToKeep(char* room, size_t& length, Reader reader) {
  length = 0;
  size_t n = 0;
  const bool read = ReadWholeInto(room, KeepSize(), n);
  int reason = errno;
  Close();
  if (!read) {
    errno = reason;
    return false;
  }
  std::string text;
  if (Judge(std::string_view(room, n), text, reader)) {
    n = std::min(n, text.size());  // never longer; the guard keeps room's bounds regardless
    std::memcpy(room, text.data(), n);
  }
  length = n;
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
