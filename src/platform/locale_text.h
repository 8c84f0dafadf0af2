// Text for the user's shell: what the command line prints goes out in the encoding of the
// locale (LC_CTYPE from the environment), and what the user typed comes in from it.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace localetext {

// Appends code page 437 text as UTF-8: its letters as their characters, a control byte (a tab) as
// itself.
void AppendCp437AsUtf8(std::string_view cp437Text, std::string& out);

// Whether the stream goes to a terminal.
bool IsTerminal(std::FILE* stream);

// Appends UTF-8 text from a note or a name for a terminal to show: a terminal would obey its
// control characters (a note could clear the screen, set the window's title or answer back), so
// each C0 control but the tab is written as its code page 437 glyph, as the viewer shows it, and
// a C1 control or a byte that is no UTF-8 as the stand-in.
void AppendForTerminal(std::string_view utf8, std::string& out);

class Encoder {
 public:
  // Takes the locale from the environment.
  Encoder();
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  // Whether text goes out as UTF-8 unchanged: a UTF-8 locale, or C/POSIX, which take bytes as
  // they come.
  bool Utf8() const { return convert_ == nullptr; }
  // Appends UTF-8 text to out in the locale's encoding; a character it lacks becomes '?'.
  void Append(std::string_view utf8, std::string& out);
  // Appends code page 437 text: its letters as characters of the locale, a control byte (a tab)
  // as itself.
  void AppendCp437(std::string_view cp437Text, std::string& out);
  // Text typed in the locale's encoding (an argument) as UTF-8.
  std::string ToUtf8(std::string_view typed);

 private:
  void* convert_ = nullptr;  // iconv from UTF-8, where the locale is neither UTF-8 nor C
  void* back_ = nullptr;     // iconv to UTF-8
};

}  // namespace localetext
