#pragma once
#include <cstdint>
#include <string>

#include "platform/disk_path.h"
#include "ui/kit.h"
#include "ui/yes_no.h"  // AskYesNo, the "Wis?" question

// Prints a note with the codes of printerType (0 Epson-compatible, 1 Deskjet-compatible).
void PrintTextFile(Kit& kit, int printerType, const dos::DiskPath& note);
// SendFileToDevice's flags.
constexpr int kFlagFormFeed = 1;  // a form feed after the file
constexpr int kFlagProgress = 2;  // a window with the file, the device and a progress bar
// Copies a file to a printer port: 1 when it went, or Escape in the progress window stopped it;
// 0 when the file could not be read, there was no memory, or the port was not ready or stopped
// taking bytes. After a stop, a printer code the last block cut goes whole, then afterStop (the
// codes that put the printer back in its plain type), then the closing form feed.
int16_t SendFileToDevice(Kit& kit, const dos::DiskPath& fileName, const char* deviceName,
                         const char* caption, int flags, const char* afterStop = nullptr);
void DrawProgressBar(Kit& kit, int x, int y, int width, uint8_t barColour, uint8_t percentColour,
                     int32_t done, int32_t total);
// "5 januari 1995": the date in the print file's header.
std::string LongDate(Clock& clock);
