// What a reader hands back for the screen that called it to show.
#pragma once

#include <cstddef>

// The outcome of a reader: whether it did its whole work, and the messages for the user in the
// order they arose, each as the error box shows it. A reader touches no screen, so that it runs
// without a terminal; the screen that called it shows the messages.
struct ReadResult {
  static constexpr int kMaxMessages = 4;
  static constexpr int kMessageSize = 65;  // the error box's 64 characters
  bool ok = true;
  int count = 0;
  char messages[kMaxMessages][kMessageSize] = {};

  // Adds a message (formatted like printf); ok stays as it is.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The messages of a step that followed, after these ones; ok only when both were.
  void Append(const ReadResult& later);
  // Notes that could not be opened: the first by its name, the others counted.
  void AddUnopened(const char* first, size_t count);
};
