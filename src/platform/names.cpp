// File names as the program shows and makes them.
#include "platform/names.h"

#include <cstdint>
#include <cstring>

#include "platform/cp437.h"
#include "platform/utf8.h"

const char* FileNamePart(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

char* FileNamePart(char* path) {
  char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The uint8_t cast keeps bytes above 0x7F from reaching AsciiUpper as negative values.
char* UpperCaseAscii(char* text) {
  for (char* c = text; *c; ++c) *c = static_cast<char>(cp437::AsciiUpper(static_cast<uint8_t>(*c)));
  return text;
}

char* CapitaliseName(char* name) {
  if (!name) return name;
  for (char* c = name; *c; ++c) *c = static_cast<char>(cp437::AsciiLower(static_cast<uint8_t>(*c)));
  *name = static_cast<char>(cp437::AsciiUpper(static_cast<uint8_t>(*name)));
  return name;
}

char* UpperCasePathToName(char* path) {
  return FileNamePart(UpperCaseAscii(path));
}

// The dot is sought behind the last '/', so "a.b/note" gains the extension and keeps its
// directory. The extension brings its own dot, and path's buffer must have room for the longer
// result.
char* ReplaceExtension(char* path, const char* extension) {
  char* name = FileNamePart(path);
  char* dot = std::strrchr(name, '.');
  std::strcpy(dot ? dot : name + std::strlen(name), extension);
  return path;
}

std::string PrintableName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  auto escaped = [&out](unsigned char b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  };
  while (!name.empty()) {
    char32_t cp = 0;
    size_t length = utf8::Decode(name, cp);
    if (length == 0) {
      for (size_t i = 0, n = utf8::InvalidLength(name); i < n; ++i)
        escaped(static_cast<unsigned char>(name[i]));
      name.remove_prefix(utf8::InvalidLength(name));
      continue;
    }
    // A C1 control is two bytes in UTF-8, each escaped by itself: U+009B comes out as \xC2\x9B.
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) {
      for (size_t i = 0; i < length; ++i) escaped(static_cast<unsigned char>(name[i]));
    } else if (cp == '\\') {
      // Doubled, so that a name holding the four characters \x1B differs from one holding that
      // byte.
      out += "\\\\";
    } else {
      out.append(name.substr(0, length));
    }
    name.remove_prefix(length);
  }
  return out;
}
