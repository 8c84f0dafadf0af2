// The commands of the command line: zoek and trefwoorden print to standard output and need no
// terminal; toon shows one note in the viewer and ends. None of them writes a file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "platform/disk_path.h"
#include "ui/kit.h"

// vindbak zoek: every line found as Map/NAAM.VBK:REGEL:tekst (or each note's path once). The
// exit status as grep's: 0 found, 1 nothing found, 2 after an error (told on err).
int RunSearchCommand(const CommandLine& command, std::FILE* out, std::FILE* err);
// vindbak trefwoorden: every keyword of the folders as Map/NAAM.VBK:REGEL:trefwoord. The exit
// status: 0, or 2 after an error (told on err).
int RunKeywordsCommand(const CommandLine& command, std::FILE* out, std::FILE* err);

// What toon opens, settled before the terminal is taken.
struct ShowPlan {
  dos::DiskPath note;  // the note, in the folder it was found in (held open)
  int16_t startLine = 0;
  int printerType = 1;
  // +/WOORD: the search that stands in the viewer (CP437), and whether the note holds it.
  std::string searchText;
  bool found = false;
};
// false, with the message in error (without the program's name), when the note cannot be shown.
bool PlanShow(const CommandLine& command, ShowPlan& plan, std::string& error);
// The viewer on the whole screen, with the program's colours; the terminal's own come back at the
// end. The exit status.
int RunShow(Kit& kit, const ShowPlan& plan);
