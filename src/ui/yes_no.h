// The "Nee"/"Ja" question in the lower right of the screen.
#pragma once
#include <cstdint>

#include "ui/kit.h"

// Asks question (at most 13 characters) until Enter chooses; the screen comes back as it was.
// 0 for "Nee", 2 for "Ja".
int16_t AskYesNo(Kit& kit, const char* question);
// The same, while notice (a MessageTable) stands in the middle of the screen to say what it is
// about.
int16_t AskYesNoAbout(Kit& kit, StringTable notice, const char* question);
