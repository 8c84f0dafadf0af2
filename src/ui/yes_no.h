// The "Nee"/"Ja" question in the lower right of the screen.
#pragma once
#include "ui/kit.h"

// Asks question (at most 13 characters) until Enter chooses; the screen comes back as it was.
// true for "Ja".
bool AskYesNo(Kit& kit, const char* question);
// The same, while notice (a MessageTable) stands in the middle of the screen to say what it is
// about.
bool AskYesNoAbout(Kit& kit, StringTable notice, const char* question);
