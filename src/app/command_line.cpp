// The command line: --help and --version.
#include "app/command_line.h"

#include <cstring>

namespace {

constexpr const char* kUsage =
    "Gebruik: vindbak [ARGUMENT]\n"
    "         vindbak --help | -h\n"
    "         vindbak --version | -V\n"
    "\n"
    "VINDBAK maakt een verzameling tekstnotities toegankelijk. De notities zijn\n"
    ".VBK-bestanden in hoogstens zes mappen; een woord tussen tildes (~Wendlex~) is\n"
    "een zoekwoord. Een notitie is te vinden via de lijst met bestanden of de\n"
    "gesorteerde lijst met zoekwoorden, en te bekijken, te printen en te wijzigen,\n"
    "schermvullend in een terminal van minstens 80 x 24.\n"
    "\n"
    "Start vindbak in de directory met je notities. Daar staat VINDBAK.CFG met de\n"
    "namen van de mappen; ontbreekt het bestand, dan schrijft vindbak het met vijf\n"
    "voorbeeldnamen.\n"
    "\n"
    "Opties:\n"
    "  -h, --help     deze uitleg tonen en stoppen\n"
    "  -V, --version  naam en versie tonen en stoppen\n"
    "Elk ander argument slaat alleen de openingsbanner over.\n"
    "\n"
    "Omgeving:\n"
    "  VINDBAK_LPT1   de printerpoort: een printer (/dev/usb/lp0), een bestaand\n"
    "                 bestand of een FIFO die een printspooler leest (standaard\n"
    "                 /dev/lp0)\n"
    "  ESCDELAY       milliseconden wachten na Escape (standaard 25)\n"
    "  NO_COLOR       niet leeg: geen kleuren\n"
    "\n"
    "Handleiding: man vindbak (Engels), man -L nl vindbak (Nederlands).\n";

}  // namespace

CommandLineRequest ReadCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!a) break;
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0)
      return CommandLineRequest::kHelp;
    if (std::strcmp(a, "--version") == 0 || std::strcmp(a, "-V") == 0)
      return CommandLineRequest::kVersion;
  }
  return CommandLineRequest::kRun;
}

std::string CommandLineText(CommandLineRequest request, const char* version) {
  switch (request) {
    case CommandLineRequest::kHelp:
      return kUsage;
    case CommandLineRequest::kVersion:
      return std::string("vindbak ") + version + "\n";
    case CommandLineRequest::kRun:
      break;
  }
  return {};
}
