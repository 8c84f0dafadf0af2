// What a reader hands back for the screen that called it to show.
#include "platform/read_result.h"

#include <cstdarg>
#include <cstdio>

void ReadResult::Add(const char* format, ...) {
  // More messages than a reader ever has to tell: the last place holds the latest.
  int at = count < kMaxMessages ? count++ : kMaxMessages - 1;
  va_list args;
  va_start(args, format);
  std::vsnprintf(messages[at], kMessageSize, format, args);
  va_end(args);
}

void ReadResult::Append(const ReadResult& later) {
  for (int i = 0; i < later.count; ++i) Add("%s", later.messages[i]);
  ok = ok && later.ok;
}

void ReadResult::AddUnopened(const char* first, size_t count) {
  if (count == 0) return;
  Add("Bestand %.37s is niet te openen!", first);
  if (count == 2) Add("Nog 1 ander bestand is niet te openen!");
  if (count > 2) Add("Nog %zu andere bestanden zijn niet te openen!", count - 1);
}
