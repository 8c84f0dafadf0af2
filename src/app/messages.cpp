// The status box, the error box and the subdirectory title that every screen uses.
#include "app/messages.h"

#include <cstdarg>
#include <cstdio>

const char* const kMainStatusLine[] = {"Escape", " Stop", VINDBAK_CREDIT_KEY, VINDBAK_CREDIT_TEXT,
                                       ""};

namespace {
constexpr int kStatusTextLength = 45;
constexpr int kErrorTextLength = 64;
}  // namespace

void ShowStatusMessage(Program& p, const char* text) {
  ClearScreen(p.kit);
  char line[kStatusTextLength + 1];
  // An empty line would end the table early; a blank keeps the box whole.
  std::snprintf(line, sizeof line, "%s", (text && *text) ? text : " ");
  const char* const table[] = {" Bericht ", " ", line, " ", ""};
  ShowNotice(p.kit, table);
  // The box is there to be seen while the work goes on, so it goes to the display at once.
  Present(p.kit);
}

KeyCode ShowError(Program& p, const char* format, ...) {
  char line[kErrorTextLength + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (!line[0]) std::snprintf(line, sizeof line, " ");
  const char* const table[] = {"Bericht", line, ""};
  return MessageBox(p.kit, table, nullptr, 50);
}

void ShowSubdirTitle(Program& p) {
  PutPadded(p.kit, 0, 0, p.kit.settings.statusColour, "", 80);
  PutText(p.kit, -1, 0, p.kit.settings.statusKeyColour, p.currentSubdir);
}
