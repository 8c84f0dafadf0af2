// VINDBAK.CFG as found in the starting directory: read it (a damaged one is replaced by the
// default file), and whatever was read must be a valid configuration.
#include <cstring>

#include "app/config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshDir();
  fuzz::WriteFile("VINDBAK.CFG", data, size);
  FakeClock clock;
  Configuration config;
  ReadResult result = ReadConfig(config, clock);
  if (result.count < 0 || result.count > ReadResult::kMaxMessages) __builtin_trap();
  if (config.printerType != 0 && config.printerType != 1) __builtin_trap();
  if (config.subdirCount < 0 || config.subdirCount > Configuration::kMaxSubdirs) __builtin_trap();
  for (int i = 0; i < config.subdirCount; ++i)
    if (config.subdirNames[i].Empty()) __builtin_trap();
  return 0;
}
