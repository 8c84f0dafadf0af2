// A note read line by line from the disk, through the file's 64 KB buffer, gives the lines its
// bytes give in memory: the fuzzed bytes stand across the buffer's end, at a fuzzed offset, behind
// ordinary lines. Read raw in pieces, the file gives its bytes back whole.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/dos_files.h"
#include "platform/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in{data, size};
  const int lineSize = 2 + in.Byte() % 200;
  const size_t before = (size_t{in.Byte()} << 4 | in.Byte() % 16) % 4096;
  constexpr size_t kBuffer = 64 * 1024;
  std::string bytes;
  while (bytes.size() < kBuffer - before) bytes += ";x\r\nregel met tekst\r\n\r\n";
  bytes.resize(kBuffer - before);
  bytes.append(reinterpret_cast<const char*>(in.data), in.size);
  fuzz::FreshDir();
  fuzz::WriteFile("NOTE.VBK", bytes);

  std::vector<std::string> want;
  TextLines lines(bytes, lineSize);
  for (std::string_view line; lines.Next(line);) want.emplace_back(line);

  dos::File file;
  if (!file.Open(dos::DiskPath::Spelled("NOTE.VBK"), "rt")) __builtin_trap();
  std::vector<char> buffer(static_cast<size_t>(lineSize));
  std::vector<std::string> got;
  while (ReadLine(buffer.data(), lineSize, file)) {
    got.emplace_back(buffer.data());
    if (got.size() > want.size()) break;
  }
  // ReadLine gives a C string: a NUL byte ends its line early, so those are compared up to it.
  if (got.size() != want.size()) __builtin_trap();
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i].substr(0, want[i].find('\0'))) __builtin_trap();

  dos::File raw;
  if (!raw.Open(dos::DiskPath::Spelled("NOTE.VBK"), "rb")) __builtin_trap();
  std::string whole;
  if (!raw.ScanRaw([&whole](std::string_view piece) {
        whole.append(piece);
        return true;
      }))
    __builtin_trap();
  if (whole != bytes) __builtin_trap();
  return 0;
}
