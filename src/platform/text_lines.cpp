#include "platform/text_lines.h"

#include <algorithm>
#include <cstring>

TextLines::TextLines(std::string_view text, int size)
    : text_(text), max_(size > 1 ? static_cast<size_t>(size) - 1 : 0) {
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
  const char* cr = static_cast<const char*>(std::memchr(s + start, '\r', plainEnd - start));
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
