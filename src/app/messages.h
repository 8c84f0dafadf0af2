// The messages and titles every screen uses.
#pragma once
#include "app/program.h"
#include "ui/kit.h"

// The credit pair that ends every status line of the program.
#define VINDBAK_CREDIT_KEY ""
#define VINDBAK_CREDIT_TEXT "VINDBAK 1.0 "

// Key "Escape", hint " Stop", and the credit.
extern const char* const kMainStatusLine[];

// Clears the screen and shows text (at most 45 characters) in a centred box that stays while work
// goes on; returns at once.
void ShowStatusMessage(Program& p, const char* text);
// Formats like printf (at most 64 characters) into a timed box titled "Bericht": closes on a key,
// a mouse button or after 50 ticks; the screen beneath comes back. The KeyCode, or 0 on time-out.
KeyCode ShowError(Program& p, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The current subdirectory's name centred on the blanked top row.
void ShowSubdirTitle(Program& p);
