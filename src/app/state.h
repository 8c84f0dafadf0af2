// The state of a run of the program beside its configuration and keyword table: where it runs,
// and the palettes of its start.
#pragma once
#include <cstdint>
#include <string>

#include "platform/disk_path.h"
#include "platform/palette.h"
#include "ui/program_messages.h"

struct Session {
  // The subdirectory being shown, as configured; empty in the main menu.
  char currentSubdir[kSubdirNameSize] = {};
  // The directory the main menu runs in (where VINDBAK.CFG lives), as it is on disk.
  dos::DiskPath startDir;
};

struct StartupPalettes {
  int16_t vgaPresent = 0;
  Palette savedPalette, programPalette, blackPalette;
};
