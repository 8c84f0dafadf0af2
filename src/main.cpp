#include <cstdio>
#include <string>

#include "app/main_menu.h"
#include "platform/clock.h"
#include "platform/ncurses_terminal.h"

int main(int argc, char**) {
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
