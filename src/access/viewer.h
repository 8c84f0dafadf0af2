#pragma once
#include <cstdint>
#include <string_view>

#include "platform/disk_path.h"
#include "ui/kit.h"

// Shows a note read-only from start line on (F7 prints it for printerType); 1 after the user left
// it, 0 when it cannot be shown. With searchStanding, the search for kit.searchText stands from
// the start: its matches coloured, the first from the start line on the current one. folderShown
// stands before the name in the header, for a note in a folder held open ("Map/").
int16_t ViewTextFile(Kit& kit, int printerType, const dos::DiskPath& note, int16_t startLine,
                     bool searchStanding = false, std::string_view folderShown = {});
// One row of the viewer: tildes switch between text and mark colour and show as blanks.
void DrawTextRow(Kit& kit, int x, int y, int width, uint8_t textColour, uint8_t markColour,
                 const char* text);
