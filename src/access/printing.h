#pragma once
#include <cstdint>
#include <string>

#include "ui/kit.h"
#include "ui/yes_no.h"  // AskYesNo, the "Wis?" question

// Prints a note with the codes of printerType (0 Epson-compatible, 1 Deskjet-compatible).
void PrintTextFile(Kit& kit, int printerType, const char* name);
int16_t SendFileToDevice(Kit& kit, const char* fileName, const char* deviceName,
                         const char* caption, int flags);
void DrawProgressBar(Kit& kit, int x, int y, int width, uint8_t barColour, uint8_t percentColour,
                     int32_t done, int32_t total);
// "5 januari 1995": the date in the print file's header.
std::string LongDate(Clock& clock);
