// What every fuzz target shares: one private directory, made once and emptied before each input,
// that is the current directory; for the screens, the kit on a headless terminal that answers every
// key read with the keys scripted (Escape when they run out); and small input helpers. The readers
// run without either.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "terminal/headless_terminal.h"
#include "ui/kit.h"

namespace fuzz {

// The private directory, current from the first call on, with nothing in it.
inline const std::string& FreshDir() {
  static std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vindbak-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
  }();
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(e.path(), ec);
  }
  return dir;
}

inline void WriteFile(const std::string& name, const void* bytes, size_t n) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}
inline void WriteFile(const std::string& name, const std::string& bytes) {
  WriteFile(name, bytes.data(), bytes.size());
}

// Sets a file's modification time, seconds from now (negative: in the past).
inline void Age(const std::string& name, int seconds) {
  auto t = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds);
  std::error_code ec;
  std::filesystem::last_write_time(name, t, ec);
}

// The kit on a 25 x 80 headless VGA screen, started as the program starts it.
struct Machine {
  FakeClock clock;
  HeadlessTerminal terminal{clock, 25, 80, 2};
  Kit kit{terminal, clock};
  Machine() { VideoStart(kit); }
};

// Input bytes taken from the front: a small number, then the rest.
struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

}  // namespace fuzz
