#pragma once
#include "app/program.h"

// Reads VINDBAK.CFG of the current directory into printerType and subdirNames, writing the default
// file first when it is missing or invalid.
void ReadConfig(Program& p);
// The printer choice; rewrites VINDBAK.CFG.
void ConfigMenu(Program& p);
