// A terminal string from an entry (a TERMINFO directory is anyone's to write): expanded with two
// numbers it never crashes, and where it is refused its expansion is empty.
#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int a = data[0] % 100, b = data[1];
  // A C string, as terminfo holds it.
  std::string cap(reinterpret_cast<const char*>(data) + 2, size - 2);
  cap = cap.substr(0, cap.find('\0'));
  const bool expandable = ExpandableWithNumbers(cap, 2);
  const std::string out = ExpandParameters(cap, a, b);
  if (!expandable && !out.empty()) __builtin_trap();
  ExpandableWithNumbers(cap, 1);
  ExpandableWithNumbers(cap, 4);
  return 0;
}
