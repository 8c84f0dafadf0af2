// The state that the program's screens share, passed by reference so that a test can build it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "index/keyword_table.h"
#include "platform/heap.h"
#include "platform/palette.h"
#include "ui/kit.h"

struct Program {
  explicit Program(Kit& k) : kit(k) {}
  Kit& kit;

  // Start-up
  int16_t vgaPresent = 0;
  Palette savedPalette, programPalette, blackPalette;

  // Configuration (VINDBAK.CFG)
  static constexpr int kMaxSubdirs = 6;
  int16_t printerType = 1;  // 0 Epson-compatible, 1 Deskjet-compatible
  std::array<HeapString, kMaxSubdirs> subdirNames;
  int16_t subdirCount = 0;

  // The subdirectory being shown
  char currentSubdir[20] = {};
  IndexState index;
  // The directory the main menu runs in (where VINDBAK.CFG lives), CP437.
  std::string homeDir;

  // Scratch buffer for menu lines and list titles.
  char workLine[81] = {};
};
