#pragma once
#include "app/program.h"

// Reads VINDBAK.CFG of the current directory into printerType and subdirNames, writing the default
// file first when it is missing or invalid.
void ReadConfig(Program& p);
// The printer choice; rewrites VINDBAK.CFG.
void ConfigMenu(Program& p);

// Writes VINDBAK.CFG of the current directory (dated today) with the printer type and names; the
// old file stays whole unless everything was written. false when it could not be written.
bool WriteConfig(Program& p, int printerType, const char* const* names, int count);
