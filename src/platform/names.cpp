// File names as the program shows and makes them.
#include "platform/names.h"

#include <cstdint>
#include <cstring>

#include "platform/cp437.h"

const char* FileNamePart(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

char* FileNamePart(char* path) {
  char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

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

char* ReplaceExtension(char* path, const char* extension) {
  char* name = FileNamePart(path);
  char* dot = std::strrchr(name, '.');
  std::strcpy(dot ? dot : name + std::strlen(name), extension);
  return path;
}
