// What screen tests need: a headless terminal on a fake clock, the kit on it, and a temporary
// directory that is the current directory for the test's duration.
#pragma once
#include <memory>
#include <string>

#include "platform/clock.h"
#include "terminal/headless_terminal.h"
#include "ui/kit.h"

// A fresh directory under the system's temp folder, made current; the old current directory comes
// back and the directory is removed when it goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  // Writes bytes to a file under the directory (relative path), making directories as needed.
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::string path_, oldCwd_;
};

struct ScreenTest {
  explicit ScreenTest(int rows = 25, int columns = 80, int adapter = 2);
  FakeClock clock;
  HeadlessTerminal terminal;
  Kit kit;
  // VideoStart on the kit, as the program's start-up does.
  void Start();
};
