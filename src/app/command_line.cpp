// The command line: --help, --version and the commands.
#include "app/command_line.h"

#include <cstring>
#include <string_view>

namespace {

// Turns the program's arguments into one CommandLine value and supplies the texts for help and
// version. ReadCommandLine looks at the first argument: a command name hands the rest to
// ReadCommand, otherwise TextOption is tried on the arguments in turn. Nothing is printed here and
// no state is kept between calls; a wrong argument comes back as a kMistake request with its
// message, for the caller to show. CommandLineText then maps a request to its text.
constexpr const char* kUsage =
    "Gebruik: vindbak [ARGUMENT]\n"
    "         vindbak zoek [--map MAP]... [-l] [--kleur=auto|altijd|nooit] WOORD...\n"
    "         vindbak trefwoorden [--map MAP]...\n"
    "         vindbak toon PAD [+REGEL | +/WOORD]\n"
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
    "Opdrachten (geen VINDBAK.CFG of VINDBAK.DAT wordt geschreven; alleen F7 in toon\n"
    "schrijft, zoals altijd, het printbestand):\n"
    "  zoek WOORD...  elke regel die een van de woorden bevat, in de notities die ze\n"
    "                 allemaal bevatten, als Map/NAAM.VBK:REGEL:tekst; \"twee woorden\"\n"
    "                 tussen dubbele aanhalingstekens zijn een woordgroep.\n"
    "                 Hoofdletters en accenten tellen niet mee.\n"
    "    --map MAP    alleen in deze map van VINDBAK.CFG (vaker te geven)\n"
    "    -l           alleen de namen van de notities\n"
    "    -i -n -r -F -H  zoals bij grep: wat zoek altijd doet (ook samen: -rnil)\n"
    "    --kleur=WANNEER  treffers in kleur: auto (op een terminal, zonder\n"
    "                 NO_COLOR), altijd of nooit\n"
    "                 Uitkomst: 0 gevonden, 1 niets gevonden, 2 een fout.\n"
    "  trefwoorden    elk zoekwoord als Map/NAAM.VBK:REGEL:zoekwoord, per map in de\n"
    "                 volgorde van de lijst met zoekwoorden (ook met --map MAP)\n"
    "  toon PAD       de notitie schermvullend bekijken, op regel REGEL (+REGEL) of\n"
    "                 bij het eerste WOORD (+/WOORD); F7 print, Escape stopt. Een\n"
    "                 regel van zoek (PAD:REGEL:tekst) opent PAD op REGEL.\n"
    "REGEL telt zoals een editor telt: de eerste regel van het bestand is 1.\n"
    "Samen met fzf:\n"
    "  vindbak zoek WOORD | fzf --bind 'enter:become(vindbak toon {})'\n"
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

bool Is(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

// The first of the two options that print a text, among arguments that are no command's words.
CommandLineRequest TextOption(const char* a) {
  if (Is(a, "--help") || Is(a, "-h")) return CommandLineRequest::kHelp;
  if (Is(a, "--version") || Is(a, "-V")) return CommandLineRequest::kVersion;
  // kRun doubles as "not a text option": both callers compare with it to decide whether to go on.
  return CommandLineRequest::kRun;
}

CommandLine Mistake(std::string error) {
  // Starts from a fresh CommandLine, so folders, words or a path read before the mistake are
  // dropped.
  CommandLine c;
  c.request = CommandLineRequest::kMistake;
  c.error = std::move(error);
  return c;
}

// A word typed with blanks in it ("twee woorden" in the shell) means those words together: a
// phrase, as the search text writes it. A word that writes its own quotes is taken as it is.
void AddSearchWord(std::string& text, std::string_view word) {
  // The arguments a and "b c" give the search text a "b c", the quotes included.
  if (!text.empty()) text += ' ';
  const bool blank = word.find_first_of(" \t") != std::string_view::npos;
  if (blank && word.find('"') == std::string_view::npos) {
    text += '"';
    text += word;
    text += '"';
  } else {
    text += word;
  }
}

// "+12" or "+/woord": where toon opens the note; false for anything else.
bool ReadPosition(const char* a, CommandLine& c) {
  if (a[0] != '+') return false;
  if (a[1] == '/') {
    c.word = a + 2;
    // "+/" without a word is refused, since an empty word means that none was asked for.
    return !c.word.empty();
  }
  if (!a[1]) return false;
  long n = 0;
  for (const char* p = a + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    // Growth stops once n reaches 100000000, so n is at most 99999999 * 10 + 9 = 999999999 and
    // cannot overflow a 32-bit long. Later digits are still checked, only no longer added.
    if (n < 100000000) n = n * 10 + (*p - '0');
  }
  c.line = n < 1 ? 1 : n;
  return true;
}

CommandLine ReadCommand(CommandLineRequest command, const char* name, int argc,
                        const char* const* argv) {
  CommandLine c;
  c.request = command;
  const bool search = command == CommandLineRequest::kSearch;
  const bool show = command == CommandLineRequest::kShow;
  const std::string prefix = std::string(name) + ": ";
  bool options = true, hasPosition = false, hasPath = false;
  // The words of a command start at index 2, after the program and the command's name.
  for (int i = 2; i < argc && argv[i]; ++i) {
    const char* a = argv[i];
    if (options) {
      // Everything behind "--" is a word or a path, so zoek -- -l searches for "-l". A second "--"
      // is itself such a word.
      if (Is(a, "--")) {
        options = false;
        continue;
      }
      CommandLineRequest text = TextOption(a);
      if (text != CommandLineRequest::kRun) {
        // A new value, so nothing read so far travels with the request. A mistake in an earlier
        // argument has already returned and wins over --help.
        CommandLine t;
        t.request = text;
        return t;
      }
      if (!show && (Is(a, "--map") || std::strncmp(a, "--map=", 6) == 0)) {
        // "--map" is five characters, so a[5] is either '=' or the ending NUL. In the separate
        // form ++i takes the next argument whatever it looks like, even one that starts with '-'.
        const char* folder = a[5] == '=' ? a + 6 : (i + 1 < argc ? argv[++i] : nullptr);
        if (!folder || !folder[0]) return Mistake(prefix + "--map zonder de naam van een map");
        c.folders.emplace_back(folder);
        continue;
      }
      // grep's letters, alone or together (-rnil): -l, and those that ask for what zoek always
      // does (-i case, -n line numbers, -r/-R every folder, -F plain text, -H the note's name).
      if (search && a[0] == '-' && a[1] && std::strspn(a + 1, "linrRFH") == std::strlen(a + 1)) {
        // Only l changes the result: -rnil sets namesOnly, -rni is accepted without effect.
        if (std::strchr(a + 1, 'l')) c.namesOnly = true;
        continue;
      }
      // Unlike --map, a bare --kleur does not take the next argument: in --kleur altijd, "altijd"
      // is a search word. If the option is repeated, the last value counts.
      if (search && (Is(a, "--kleur") || std::strncmp(a, "--kleur=", 8) == 0)) {
        // As grep's --color: without a value, auto.
        const char* when = a[7] == '=' ? a + 8 : "auto";
        if (Is(when, "auto"))
          c.colour = ColourChoice::kAuto;
        else if (Is(when, "altijd"))
          c.colour = ColourChoice::kAlways;
        else if (Is(when, "nooit"))
          c.colour = ColourChoice::kNever;
        else
          return Mistake(prefix + "--kleur is auto, altijd of nooit, niet '" + when + "'");
        continue;
      }
      // Only the first argument with '+' is a position. A later one falls through and is taken as
      // the path, or as one argument too many if there is a path already.
      if (show && a[0] == '+' && !hasPosition) {
        if (!ReadPosition(a, c)) return Mistake(prefix + "'" + a + "' is geen +REGEL of +/WOORD");
        hasPosition = true;
        continue;
      }
      // A lone "-" is no option and goes on as a word or path.
      if (a[0] == '-' && a[1]) return Mistake(prefix + "onbekende optie '" + a + "'");
    }
    if (search) {
      AddSearchWord(c.searchText, a);
    } else if (show && !hasPath) {
      c.path = a;
      // Kept apart from c.path because an empty argument also uses up the place of the path; the
      // check after the loop then refuses it.
      hasPath = true;
    } else {
      return Mistake(prefix + "een argument te veel: '" + a + "'");
    }
  }
  // Quotes and blanks alone are no word: the argument " " is stored with quotes around it and
  // still ends here, as does a call without words.
  if (search && c.searchText.find_first_not_of(" \t\"") == std::string::npos)
    return Mistake(prefix + "geen woord om te zoeken");
  if (show && c.path.empty()) return Mistake(prefix + "geen notitie genoemd");
  return c;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  // A command counts only as the first argument; zoek further on is an ordinary argument.
  if (argc >= 2 && argv[1]) {
    if (Is(argv[1], "zoek")) return ReadCommand(CommandLineRequest::kSearch, "zoek", argc, argv);
    if (Is(argv[1], "trefwoorden"))
      return ReadCommand(CommandLineRequest::kKeywords, "trefwoorden", argc, argv);
    if (Is(argv[1], "toon")) return ReadCommand(CommandLineRequest::kShow, "toon", argc, argv);
  }
  CommandLine c;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!a) break;
    c.request = TextOption(a);
    // Stops at the first hit, as the next argument would otherwise overwrite the request with
    // kRun.
    if (c.request != CommandLineRequest::kRun) break;
  }
  return c;
}

std::string CommandLineText(CommandLineRequest request, const char* version) {
  switch (request) {
    case CommandLineRequest::kHelp:
      return kUsage;
    case CommandLineRequest::kVersion:
      // version is read for this request only and must then be a NUL-terminated string.
      return std::string("vindbak ") + version + "\n";
    default:
      break;
  }
  return {};
}
