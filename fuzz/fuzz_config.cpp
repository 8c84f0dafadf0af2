// VINDBAK.CFG as found in the starting directory: read it (a damaged one is replaced by the
// default file), and whatever was read must be a valid configuration.
#include <cstring>

#include "app/config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshDir();
  fuzz::WriteFile("VINDBAK.CFG", data, size);
  fuzz::Machine m;
  ReadConfig(m.p());
  Program& p = m.p();
  if (p.printerType != 0 && p.printerType != 1) __builtin_trap();
  if (p.subdirCount < 0 || p.subdirCount > Program::kMaxSubdirs) __builtin_trap();
  for (int i = 0; i < p.subdirCount; ++i)
    if (p.subdirNames[i].Empty()) __builtin_trap();
  return 0;
}
