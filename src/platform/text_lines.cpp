// Reading text files line by line, trimming, expanding tabs.
#include "platform/text_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

TextLines::TextLines(std::string_view text, int size, bool crOnlyBeforeLf)
    : text_(text),
      max_(size > 1 ? static_cast<size_t>(size) - 1 : 0),
      crOnlyBeforeLf_(crOnlyBeforeLf) {
  if (const void* end = std::memchr(text.data(), 0x1A, text.size()))
    text_ = text.substr(0, static_cast<size_t>(static_cast<const char*>(end) - text.data()));
}

bool TextLines::Next(std::string_view& line) {
  if (max_ == 0) return false;
  const char* s = text_.data();
  const size_t n = text_.size();
  bool continuing = continuing_;
  continuing_ = false;
  for (;;) {
    while (at_ < n && s[at_] == '\r') ++at_;
    if (at_ >= n) return false;
    if (continuing && s[at_] == '\n') {
      ++at_;
      ++feeds_;
      continuing = false;
      continue;
    }
    if (!continuing && s[at_] == ';') {
      const void* lf = std::memchr(s + at_, '\n', n - at_);
      if (!lf) {
        at_ = n;
        return false;
      }
      at_ = static_cast<size_t>(static_cast<const char*>(lf) - s) + 1;
      ++feeds_;
      continue;
    }
    break;
  }
  const size_t start = at_;
  start_ = start;
  fileLine_ = feeds_ + 1;
  if (s[start] == '\n') {
    ++at_;
    ++feeds_;
    line = std::string_view(s + start, 0);
    return true;
  }
  // Most lines hold no carriage return, or one right before their line feed: a view of the text.
  // The line feed may stand one past the piece's size when a carriage return precedes it.
  const size_t window = std::min(n, start + max_ + 1) - (start + 1);
  const char* lf = static_cast<const char*>(std::memchr(s + start + 1, '\n', window));
  const size_t plainEnd = lf ? static_cast<size_t>(lf - s) : std::min(n, start + max_);
  const char* cr =
      crOnlyBeforeLf_
          ? (lf && lf[-1] == '\r' ? lf - 1 : nullptr)
          : static_cast<const char*>(std::memchr(s + start, '\r', plainEnd - start));
  if (!cr) {
    if (lf && static_cast<size_t>(lf - s) - start < max_) {
      line = std::string_view(s + start, static_cast<size_t>(lf - s) - start);
      at_ = static_cast<size_t>(lf - s) + 1;
      ++feeds_;
    } else if (n - start >= max_) {
      line = std::string_view(s + start, max_);
      at_ = start + max_;
      continuing_ = true;
    } else {
      line = std::string_view(s + start, n - start);
      at_ = n;
    }
    return true;
  }
  if (cr + 1 == lf) {
    line = std::string_view(s + start, static_cast<size_t>(cr - s) - start);
    at_ = static_cast<size_t>(lf - s) + 1;
    ++feeds_;
    return true;
  }
  // A carriage return inside the line: the characters are taken one by one, as ReadLine does.
  copy_.assign(1, s[start]);
  size_t i = start + 1;
  for (;;) {
    if (copy_.size() >= max_) {
      continuing_ = true;
      break;
    }
    while (i < n && s[i] == '\r') ++i;
    if (i >= n) break;
    if (s[i] == '\n') {
      ++i;
      ++feeds_;
      break;
    }
    copy_.push_back(s[i++]);
  }
  at_ = i;
  line = copy_;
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
