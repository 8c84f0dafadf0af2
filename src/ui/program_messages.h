// The messages and titles every screen of the program uses, and the error box that shows what a
// reader hands back.
#pragma once
#include <cstdint>

#include "platform/read_result.h"
#include "ui/kit.h"

// The credit pair that ends every status line of the program.
#define VINDBAK_CREDIT_KEY ""
#define VINDBAK_CREDIT_TEXT "VINDBAK 1.0 "

// Key "Escape", hint " Stop", and the credit.
extern const char* const kMainStatusLine[];

// Clears the screen and shows text (at most 45 characters) in a centred box that stays while work
// goes on; returns at once.
void ShowStatusMessage(Kit& kit, const char* text);
// Formats like printf (at most 64 characters) into a timed box titled "Bericht": closes on a key,
// a mouse button or after 50 ticks; the screen beneath comes back. The KeyCode, or 0 on time-out.
KeyCode ShowError(Kit& kit, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Room for a subdirectory's name as its title shows it, the end byte included.
constexpr int kSubdirNameSize = 20;
// title (the current subdirectory's name) centred on the blanked top row.
void ShowSubdirTitle(Kit& kit, const char* title);

// Each message in turn in the error box.
void ShowMessages(Kit& kit, const ReadResult& result);
