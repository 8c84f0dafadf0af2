// The one rig of the program for tests: a terminal of the test's choice on a fake clock, the kit
// on it, and the program's state as a run holds it (the configuration, the session, the current
// subdirectory's keyword table and the start-up palettes).
#pragma once
#include <memory>

#include "app/config.h"
#include "app/state.h"
#include "index/keyword_table.h"
#include "index/screen_rig.h"
#include "platform/clock.h"
#include "terminal/headless_terminal.h"
#include "ui/kit.h"
#include "ui/program_messages.h"

struct ProgramState {
  Configuration config;
  Session session;
  KeywordTable table;
  StartupPalettes palettes;
};

template <class TerminalType = HeadlessTerminal>
struct ProgramRig {
  // The table as a subdirectory's screens find it: its room made (the program makes it on the
  // first entry), so that a test can fill it or count allocations from a steady start.
  explicit ProgramRig(int rows = 25, int columns = 80, int adapter = 2)
      : terminal(clock, rows, columns, adapter), kit(terminal, clock) {
    state->table.Reserve();
  }

  FakeClock clock;
  TerminalType terminal;
  Kit kit;
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();  // the table is large

  Configuration& config() { return state->config; }
  Session& session() { return state->session; }
  KeywordTable& table() { return state->table; }
  StartupPalettes& palettes() { return state->palettes; }
};
