// The status box, the error box and the subdirectory title that every screen uses.
#include "ui/program_messages.h"

#include <cstdarg>
#include <cstdio>

const char* const kMainStatusLine[] = {"Escape", " Stop", VINDBAK_CREDIT_KEY, VINDBAK_CREDIT_TEXT,
                                       ""};

namespace {
constexpr int kStatusTextLength = 45;
constexpr int kErrorTextLength = 64;
static_assert(ReadResult::kMessageSize == kErrorTextLength + 1);
}  // namespace

void ShowStatusMessage(Kit& kit, const char* text) {
  ClearScreen(kit);
  char line[kStatusTextLength + 1];
  // An empty line would end the table early; a blank keeps the box whole.
  std::snprintf(line, sizeof line, "%s", (text && *text) ? text : " ");
  const char* const table[] = {" Bericht ", " ", line, " ", ""};
  ShowNotice(kit, table);
  // The box is there to be seen while the work goes on, so it goes to the display at once.
  Present(kit);
}

KeyCode ShowError(Kit& kit, const char* format, ...) {
  char line[kErrorTextLength + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (!line[0]) std::snprintf(line, sizeof line, " ");
  const char* const table[] = {"Bericht", line, ""};
  return MessageBox(kit, table, nullptr, 50);
}

void ShowSubdirTitle(Kit& kit, const char* title) {
  PutPadded(kit, 0, 0, kit.settings.statusColour, "", 80);
  PutText(kit, -1, 0, kit.settings.statusKeyColour, title);
}

void ShowMessages(Kit& kit, const ReadResult& result) {
  for (int i = 0; i < result.count; ++i) ShowError(kit, "%s", result.messages[i]);
}
