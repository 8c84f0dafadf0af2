#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/main_menu.h"
#include "platform/clock.h"
#include "terminal/ncurses_terminal.h"

int main(int argc, char** argv) {
  CommandLineRequest request = ReadCommandLine(argc, argv);
  if (request != CommandLineRequest::kRun) {
    // Before any terminal or file work: these need no terminal and leave the directory alone.
    std::string text = CommandLineText(request, VINDBAK_VERSION);
    if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "vindbak: standaarduitvoer: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  std::string error;
  std::unique_ptr<NcursesTerminal> terminal = NcursesTerminal::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "vindbak: %s\n", error.c_str());
    return 1;
  }
  Kit kit(*terminal, ProcessClock());
  int status = RunVindbak(kit, argc);
  terminal->Restore();
  return status;
}
