#pragma once
#include "app/program.h"

// The whole program from start-up to shutdown on the given terminal; the exit status.
int RunVindbak(Kit& kit, int argc);
KeyCode MainMenu(Program& p);
void ShowInfo(Program& p);
void PreparePalette(Program& p);
void ShowBanner(Program& p);
