// VINDBAK.CFG: the configuration, its reader and writer, and the configuration menu.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/heap.h"
#include "ui/kit.h"
#include "ui/program_messages.h"

struct Configuration {
  static constexpr int kMaxSubdirs = 6;
  int16_t printerType = 1;  // 0 Epson-compatible, 1 Deskjet-compatible
  std::array<HeapString, kMaxSubdirs> subdirNames;
  int16_t subdirCount = 0;
  // A file written in UTF-8 is rewritten in UTF-8: each name as it was read, also where CP437
  // lacks a character of it.
  bool utf8 = false;
  std::array<HeapString, kMaxSubdirs> subdirNamesUtf8;

  // Releases every name; the count becomes 0.
  void ReleaseNames();
};

// What ReadConfig wrote besides reading.
struct ConfigWrite {
  bool defaults = false;  // the default file, where there was none or an invalid one
  // The name the invalid file it replaced now has (VINDBAK.OUD, VINDBAK.OUD.2 ...), or "".
  std::string invalidKeptAs;
};

// Reads VINDBAK.CFG of the current directory into printerType and subdirNames, writing the default
// file (dated by clock) first when it is missing or invalid; what it wrote goes to *wrote. ok
// unless memory ran out before every name was held: the names in memory are then not the file's.
ReadResult ReadConfig(Configuration& config, Clock& clock, ConfigWrite* wrote = nullptr);
// Reads VINDBAK.CFG of the current directory as ReadConfig does, but writes nothing: a missing or
// invalid file is told, never made or set aside.
enum class ConfigState { kRead, kMissing, kUnreadable, kInvalid, kNoMemory };
ConfigState ReadConfigWithoutWriting(Configuration& config);
// The printer choice; rewrites VINDBAK.CFG.
void ConfigMenu(Kit& kit, Configuration& config);

// Writes VINDBAK.CFG of the current directory (dated today by clock) with the printer type and
// names; the old file stays whole unless everything was written. false when it could not be
// written.
bool WriteConfig(Clock& clock, int printerType, const char* const* names, int count);
