// The rig of the screen tests from the index up: a terminal of the test's choice on a fake clock,
// the kit on it, the current subdirectory's keyword table and what the screens are given from the
// program's state (the printer type, the subdirectory's name). The app's own rig, with the whole
// configuration and session, is tests/app/program_rig.h.
#pragma once
#include <cstdint>
#include <memory>

#include "index/keyword_table.h"
#include "platform/clock.h"
#include "terminal/headless_terminal.h"
#include "ui/kit.h"
#include "ui/program_messages.h"

template <class TerminalType = HeadlessTerminal>
struct ScreenRig {
  // The table as a subdirectory's screens find it: its room made (the program makes it on the
  // first entry), so that a test can fill it or count allocations from a steady start.
  explicit ScreenRig(int rows = 25, int columns = 80, int adapter = 2)
      : terminal(clock, rows, columns, adapter), kit(terminal, clock) {
    tablePlace->Reserve();
  }

  FakeClock clock;
  TerminalType terminal;
  Kit kit;
  std::unique_ptr<KeywordTable> tablePlace = std::make_unique<KeywordTable>();  // it is large
  int16_t printerType = 1;            // 0 Epson-compatible, 1 Deskjet-compatible
  char subdir[kSubdirNameSize] = {};  // the current subdirectory's name

  KeywordTable& table() { return *tablePlace; }
};

// A reader's messages shown as the screen that called it shows them; 1 when it did its whole work.
inline int16_t ShownResult(Kit& kit, const ReadResult& result) {
  ShowMessages(kit, result);
  return result.ok ? 1 : 0;
}
