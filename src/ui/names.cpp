// File names as the program shows and makes them.
#include "ui/names.h"

#include <cstring>

char* CapitaliseName(char* name) {
  if (!name) return name;
  for (char* c = name; *c; ++c) {
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c + 32);
  }
  if (*name >= 'a' && *name <= 'z') *name = static_cast<char>(*name - 32);
  return name;
}

char* BaseName(char* path) {
  char* base = path;
  for (char* c = path; *c; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 32);
    if (*c == '/') base = c + 1;
  }
  return base;
}

char* ReplaceExtension(char* path, const char* extension) {
  // Looking for the dot only behind the last slash keeps a dot in a directory name out of it:
  // "a.b/note" with ".bak" becomes "a.b/note.bak".
  const char* slash = std::strrchr(path, '/');
  char* name = slash ? path + (slash - path) + 1 : path;
  char* dot = std::strrchr(name, '.');
  // extension brings its own dot, as the old one is overwritten; the caller's buffer must have
  // room for the longer name.
  std::strcpy(dot ? dot : name + std::strlen(name), extension);
  return path;
}
