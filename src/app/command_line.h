// The command line: two options that print a text and end before any terminal work, three
// commands (zoek, trefwoorden, toon) named by the first argument; every other argument only skips
// the banner.
#pragma once
#include <string>
#include <vector>

enum class CommandLineRequest {
  kRun,
  kHelp,
  kVersion,
  kSearch,    // vindbak zoek
  kKeywords,  // vindbak trefwoorden
  kShow,      // vindbak toon
  kMistake,   // a command with arguments it cannot take: error says what, exit status 2
};

enum class ColourChoice { kAuto, kAlways, kNever };

struct CommandLine {
  CommandLineRequest request = CommandLineRequest::kRun;
  // zoek and trefwoorden: the folders asked for with --map, as typed (locale's encoding).
  std::vector<std::string> folders;
  // zoek: -l, each note's path once instead of its lines.
  bool namesOnly = false;
  ColourChoice colour = ColourChoice::kAuto;
  // zoek: the search text, the words joined by blanks as the search form would hold them.
  std::string searchText;
  // toon: the note, its line (1-based as editors count; 0 for none) or a word to open it at.
  std::string path;
  long line = 0;
  std::string word;
  // kMistake: the message for standard error, without the program's name.
  std::string error;
};

// Without a command as the first argument, the first of --help, -h, --version and -V among the
// arguments decides, else kRun. After a command, those options (before "--") still decide, and
// the command's own arguments are read.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// The text for --help (the usage, in Dutch) or --version ("vindbak " and version), UTF-8 and
// ending in a line feed; empty for every other request.
std::string CommandLineText(CommandLineRequest request, const char* version);
