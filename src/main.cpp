/*
 * Turns the command line into one action and returns its exit status. Help, version, mistakes,
 * keywords and search work on the standard streams alone. The show command and the program proper
 * pass a function to OnTerminal, which opens the screen, runs it and restores the terminal before
 * the status goes back.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/commands.h"
#include "app/main_menu.h"
#include "platform/clock.h"
#include "terminal/ncurses_terminal.h"

namespace {

// The whole screen on the terminal, for the program or one of its commands.
template <typename Run>
int OnTerminal(Run run) {
  std::string error;
  std::unique_ptr<NcursesTerminal> terminal = NcursesTerminal::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "vindbak: %s\n", error.c_str());
    return 1;
  }
  Kit kit(*terminal, ProcessClock());
  int status = run(kit);
  terminal->Restore();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine command = ReadCommandLine(argc, argv);
  switch (command.request) {
    case CommandLineRequest::kHelp:
    case CommandLineRequest::kVersion: {
      // Before any terminal or file work: these need no terminal and leave the directory alone.
      std::string text = CommandLineText(command.request, VINDBAK_VERSION);
      // fputs may only fill the stdio buffer, so a full disk can show up as late as the flush;
      // both must succeed for status 0.
      if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "vindbak: standaarduitvoer: %s\n", std::strerror(errno));
        return 1;
      }
      return 0;
    }
    case CommandLineRequest::kMistake:
      std::fprintf(stderr, "vindbak: %s\nMeer uitleg: vindbak --help\n", command.error.c_str());
      return 2;
    case CommandLineRequest::kKeywords:
      return RunKeywordsCommand(command, stdout, stderr);
    case CommandLineRequest::kSearch:
      return RunSearchCommand(command, stdout, stderr);
    case CommandLineRequest::kShow: {
      ShowPlan plan;
      std::string error;
      // Planned before the screen opens, so that an error goes to an untouched terminal. The
      // lambda may hold plan by reference because OnTerminal runs it before returning.
      if (!PlanShow(command, plan, error)) {
        std::fprintf(stderr, "vindbak: %s\n", error.c_str());
        return 2;
      }
      return OnTerminal([&plan](Kit& kit) { return RunShow(kit, plan); });
    }
    default:
      break;
  }
  return OnTerminal([argc](Kit& kit) { return RunVindbak(kit, argc); });
}
