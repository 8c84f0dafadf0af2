// The command line: two options that print a text and end before any terminal work; every other
// argument only skips the banner.
#pragma once
#include <string>

enum class CommandLineRequest { kRun, kHelp, kVersion };

// The first of --help, -h, --version and -V among the arguments decides; without one, kRun.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv);

// The text for --help (the usage, in Dutch) or --version ("vindbak " and version), UTF-8 and
// ending in a line feed; empty for kRun.
std::string CommandLineText(CommandLineRequest request, const char* version);
