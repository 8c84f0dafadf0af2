// Texts: date and time, reading lines, trimming, expanding tabs.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ui/kit.h"

std::string TimeText(Kit& kit) {
  char text[32];
  LocalTime t = kit.clock.Now();
  snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

std::string DateText(Kit& kit) {
  return DateText(kit.clock);
}

std::string DateText(Clock& clock) {
  char text[32];
  LocalTime t = clock.Now();
  snprintf(text, sizeof text, "%02d.%02d.%02d", t.day, t.month, t.year - 1900);
  return text;
}

bool ReadLine(char* buffer, int size, dos::File& file) {
  if (size < 1) return false;
  buffer[0] = 0;
  if (size < 2) return false;
  // The last line was cut at the buffer's size: this one goes on with the rest of it.
  bool continuing = file.AtLineCut();
  file.ClearLineCut();
  // The first character decides what the line is; the rest is taken as a run.
  int c;
  for (;;) {
    c = file.GetChar();
    if (c == EOF) return false;
    if (continuing && c == '\n') {
      // The line before was exactly a piece long; its end is not a line of its own.
      continuing = false;
      continue;
    }
    if (!continuing && c == ';') {
      while (c != EOF && c != '\n') c = file.GetChar();
      if (c == EOF) return false;
      continue;
    }
    break;
  }
  if (c == '\n') return true;
  buffer[0] = static_cast<char>(c);
  const size_t max = static_cast<size_t>(size) - 1;
  size_t n = 1;
  int stop = 0;
  if (n < max) n += file.ReadToLineFeed(buffer + 1, max - 1, stop);
  buffer[n] = 0;
  if (stop == 0) file.MarkLineCut();
  return true;
}

void Trim(char* text) {
  if (!text) return;
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  size_t len = std::strlen(text);
  while (len > 0 && blank(text[len - 1])) --len;
  text[len] = 0;
  size_t start = 0;
  while (start < len && blank(text[start])) ++start;
  if (start > 0) std::memmove(text, text + start, len - start + 1);
}

void ExpandTabs(const char* text, char* out, int max, int tab) {
  if (tab < 1) tab = 1;
  int col = 0;
  for (const char* p = text; *p && col <= max; ++p) {
    if (*p == '\t') {
      do out[col++] = ' ';
      while (col % tab != 0);
    } else {
      out[col++] = *p;
    }
  }
  out[col] = 0;
}
