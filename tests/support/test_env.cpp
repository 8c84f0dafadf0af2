/*
 * Wires the fake clock into the terminal, and both into the kit.
 */
#include "support/test_env.h"

ScreenTest::ScreenTest(int rows, int columns, int adapter)
    : terminal(clock, rows, columns, adapter), kit(terminal, clock) {}

void ScreenTest::Start() {
  VideoStart(kit);
}
