// PENDING: placeholder bodies while the real terminal is built (delete this file then).
#include "platform/ncurses_terminal.h"

// Fails on every call, with the reason in error, so a caller gets no terminal object from here.
// ncurses_terminal.cpp defines the same members, so a program can link only one of the two.
std::unique_ptr<NcursesTerminal> NcursesTerminal::Open(std::string& error) {
  error = "terminal not built yet";
  return nullptr;
}
NcursesTerminal::~NcursesTerminal() = default;
int NcursesTerminal::Rows() const { return 25; }
int NcursesTerminal::Columns() const { return 80; }
void NcursesTerminal::Present(const Screen&) {}
// Answers at once whatever the timeout, so a loop that waits for a key does not block.
KeyCode NcursesTerminal::ReadKey(int64_t) { return key::kEscape; }
bool NcursesTerminal::KeyWaiting() { return false; }
int NcursesTerminal::DetectAdapter() { return 0; }
void NcursesTerminal::ReadPalette(Palette&) {}
void NcursesTerminal::WritePalette(const Palette&) {}
void NcursesTerminal::SetBlink(bool) {}
void NcursesTerminal::Restore() {}

#include "platform/interrupt.h"
InterruptGuard::InterruptGuard(std::function<void(int)>) {}
InterruptGuard::~InterruptGuard() {}
// Zero stands for no signal pending.
int PendingInterrupt() { return 0; }
void SetInterruptRestore(std::function<void()>) {}
void CheckInterrupt() {}
void InstallInterruptHandlers() {}
