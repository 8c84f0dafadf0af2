// Conversion between UTF-8 and the locale's encoding, through iconv where they differ.
#include "platform/locale_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace localetext {

namespace {

// Carries text between UTF-8 or CP437 and the locale's encoding. Encoder opens one iconv
// descriptor for each direction, and its methods run text through the shared Convert loop; for a
// UTF-8 or ASCII locale, or one iconv cannot serve, UTF-8 passes unchanged. The CP437 and terminal
// helpers need no Encoder. Output is appended to the caller's string, which is not cleared first.
bool Utf8Codeset(const char* codeset) {
  return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0 ||
         std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0;
}

// Runs text through cd; a sequence it cannot take gives `missing` and is passed over.
void Convert(void* cd, std::string_view text, std::string& out, char missing,
             size_t skip(std::string_view)) {
  iconv_t c = static_cast<iconv_t>(cd);
  char* in = const_cast<char*>(text.data());
  size_t left = text.size();
  char buffer[1024];
  while (left > 0) {
    char* to = buffer;
    size_t room = sizeof buffer;
    size_t done = iconv(c, &in, &left, &to, &room);
    out.append(buffer, static_cast<size_t>(to - buffer));
    // E2BIG only means the buffer is full: iconv has advanced in and left, so the next round goes
    // on from there. Other errors cost one missing character and the skipped bytes.
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back(missing);
      size_t n = skip(std::string_view(in, left));
      in += n;
      left -= n;
    }
  }
  iconv(c, nullptr, nullptr, nullptr, nullptr);
}

// The length of the UTF-8 sequence at the start of text (1 for a stray byte).
size_t Utf8Length(std::string_view text) {
  const unsigned char b = static_cast<unsigned char>(text[0]);
  // A lead byte 0xE2 gives 3, but 2 when only two bytes remain, so that left in Convert cannot
  // wrap below zero.
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  return n > text.size() ? text.size() : n;
}

size_t OneByte(std::string_view) {
  return 1;
}

}  // namespace

void AppendCp437AsUtf8(std::string_view cp437Text, std::string& out) {
  for (char c : cp437Text) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x80)
      out.push_back(c);
    else
      cp437::AppendUtf8(b, out);
  }
}

void AppendForTerminal(std::string_view utf8, std::string& out) {
  constexpr uint8_t kStandIn = 0xFE;
  while (!utf8.empty()) {
    const uint8_t b = static_cast<uint8_t>(utf8[0]);
    if (b < 0x80) {
      // Control bytes, newline and escape included, are not appended raw; only tab is.
      if ((b < 0x20 && b != '\t') || b == 0x7F)
        cp437::AppendUtf8(b, out);
      else
        out.push_back(static_cast<char>(b));
      utf8.remove_prefix(1);
      continue;
    }
    char32_t cp = 0;
    const size_t n = utf8::Decode(utf8, cp);
    if (n == 0 || cp < 0xA0) {
      cp437::AppendUtf8(kStandIn, out);
      utf8.remove_prefix(n == 0 ? utf8::InvalidLength(utf8) : n);
      continue;
    }
    out.append(utf8.data(), n);
    utf8.remove_prefix(n);
  }
}

bool IsTerminal(std::FILE* stream) {
  return stream && isatty(fileno(stream)) == 1;
}

Encoder::Encoder() {
  // Without this nl_langinfo would describe the "C" locale a program starts in.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (!codeset || Utf8Codeset(codeset)) return;
  iconv_t to = iconv_open(codeset, "UTF-8");
  iconv_t from = iconv_open("UTF-8", codeset);
  // Both directions or neither: one descriptor alone is closed again, and text then passes
  // unconverted.
  if (to == reinterpret_cast<iconv_t>(-1) || from == reinterpret_cast<iconv_t>(-1)) {
    if (to != reinterpret_cast<iconv_t>(-1)) iconv_close(to);
    if (from != reinterpret_cast<iconv_t>(-1)) iconv_close(from);
    return;
  }
  convert_ = to;
  back_ = from;
}

Encoder::~Encoder() {
  if (convert_) iconv_close(static_cast<iconv_t>(convert_));
  if (back_) iconv_close(static_cast<iconv_t>(back_));
}

void Encoder::Append(std::string_view utf8, std::string& out) {
  if (!convert_) {
    out.append(utf8);
    return;
  }
  Convert(convert_, utf8, out, '?', Utf8Length);
}

void Encoder::AppendCp437(std::string_view cp437Text, std::string& out) {
  if (!convert_) {
    AppendCp437AsUtf8(cp437Text, out);
    return;
  }
  // The descriptor reads UTF-8 only, so CP437 goes there first.
  std::string utf8;
  AppendCp437AsUtf8(cp437Text, utf8);
  Append(utf8, out);
}

std::string Encoder::ToUtf8(std::string_view typed) {
  if (!back_) return std::string(typed);
  std::string out;
  // Typed bytes are not UTF-8 here, so a bad one is skipped singly.
  Convert(back_, typed, out, '?', OneByte);
  return out;
}

}  // namespace localetext
