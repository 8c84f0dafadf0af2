// The viewer's loader: a note shown from a start line taken from the input, scrolled through its
// keys, then left with Escape.
#include "access/viewer.h"
#include "fuzz_support.h"

using namespace dos::literals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in{data, size};
  int16_t start = static_cast<int16_t>(in.Byte() | in.Byte() << 8);
  fuzz::FreshDir();
  fuzz::WriteFile("NOTITIE.VBK", in.data, in.size);
  fuzz::Machine m;
  m.terminal.PushKeys(
      {key::kDown, key::kPgDn, key::kEnd, key::kUp, key::kPgUp, key::kHome, key::kEscape});
  if (ViewTextFile(m.kit, 1, "NOTITIE.VBK"_disk, start) != 1) __builtin_trap();
  return 0;
}
