// What screen tests need: a headless terminal on a fake clock and the kit on it (and the temporary
// directory of temp_dir.h).
#pragma once
#include <memory>
#include <string>

#include "platform/clock.h"
#include "support/temp_dir.h"
#include "terminal/headless_terminal.h"
#include "ui/kit.h"

struct ScreenTest {
  explicit ScreenTest(int rows = 25, int columns = 80, int adapter = 2);
  FakeClock clock;
  HeadlessTerminal terminal;
  Kit kit;
  // VideoStart on the kit, as the program's start-up does.
  void Start();
};
