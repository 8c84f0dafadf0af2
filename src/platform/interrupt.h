// Stop signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT, and every other signal that would end the
// program: SIGUSR1, SIGALRM, SIGXCPU, SIGTRAP, the real-time ones ...). Their handlers only set a
// flag; the key loop calls CheckInterrupt, which runs the registered guards (innermost first, for
// example the editor writing its recovery file), restores the terminal and exits with 128 + the
// signal number. SIGPIPE and SIGXFSZ are ignored: the write that meets them fails instead.
#pragma once
#include <functional>
#include <string>
#include <vector>

class InterruptGuard {
 public:
  explicit InterruptGuard(std::function<void(int signal)> onStop);
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// The signal that asked the program to stop, or 0.
int PendingInterrupt();
// For the terminal: what restores it, called once on the way out.
void SetInterruptRestore(std::function<void()> restore);
// A line (UTF-8) for standard error once the terminal is restored on the way out, where a guard
// tells the user what became of the text.
void AddExitNote(std::string line);
// Notes a stop as if signal had come (the terminal gone is a hang-up); the first one counts.
void RequestStop(int signal);
// When a stop signal arrived: guards, restore, the exit notes, exit. Returns only when none did.
void CheckInterrupt();
// Installs the handlers (the real terminal does this at start-up).
void InstallInterruptHandlers();
// The signals those handlers are for.
const std::vector<int>& StopSignals();
