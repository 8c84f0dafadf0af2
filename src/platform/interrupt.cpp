#include "platform/interrupt.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
volatile std::sig_atomic_t pendingSignal = 0;

// Guards in the order they were made: the last is the innermost.
struct GuardEntry {
  const InterruptGuard* owner;
  std::function<void(int)> onStop;
};
std::vector<GuardEntry>& Guards() {
  static std::vector<GuardEntry> guards;
  return guards;
}
std::function<void()>& RestoreHook() {
  static std::function<void()> hook;
  return hook;
}
bool stopping = false;
std::vector<std::string>& ExitNotes() {
  static std::vector<std::string> notes;
  return notes;
}

extern "C" void OnStopSignal(int sig) {
  // Only a flag: the key loop acts on it (nothing else here is async-signal-safe).
  if (pendingSignal == 0) pendingSignal = sig;
}
}  // namespace

InterruptGuard::InterruptGuard(std::function<void(int signal)> onStop) {
  Guards().push_back(GuardEntry{this, std::move(onStop)});
}

InterruptGuard::~InterruptGuard() {
  std::vector<GuardEntry>& guards = Guards();
  for (size_t i = guards.size(); i-- > 0;) {
    if (guards[i].owner == this) {
      guards.erase(guards.begin() + static_cast<long>(i));
      break;
    }
  }
}

int PendingInterrupt() {
  return pendingSignal;
}

void RequestStop(int sig) {
  if (pendingSignal == 0) pendingSignal = sig;
}

void SetInterruptRestore(std::function<void()> restore) {
  RestoreHook() = std::move(restore);
}

void AddExitNote(std::string line) {
  ExitNotes().push_back(std::move(line));
}

void CheckInterrupt() {
  int sig = pendingSignal;
  if (sig == 0 || stopping) return;
  stopping = true;  // a guard that reads keys must not start this again
  std::vector<GuardEntry> guards = Guards();
  for (size_t i = guards.size(); i-- > 0;)
    if (guards[i].onStop) guards[i].onStop(sig);
  if (RestoreHook()) RestoreHook()();
  for (const std::string& line : ExitNotes()) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(nullptr);
  std::exit(128 + sig);
}

const std::vector<int>& StopSignals() {
  // Every signal whose default ends the program, but the crash signals (the terminal has a
  // restore of its own prepared for those) and the two that are ignored below.
  static const std::vector<int> signals = [] {
    std::vector<int> list = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1,
                             SIGUSR2, SIGALRM, SIGPROF, SIGVTALRM, SIGXCPU,
                             SIGTRAP, SIGSYS,  SIGIO,   SIGPWR,    SIGSTKFLT};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) list.push_back(sig);
    return list;
  }();
  return signals;
}

void InstallInterruptHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a waiting read returns, so the flag is seen at once
  for (int sig : StopSignals()) sigaction(sig, &sa, nullptr);
  // Writing to a printer that went away must give an error, not end the program; so must
  // writing past a file-size limit (EFBIG), so that the text stays in the editor.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}
