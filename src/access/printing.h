#pragma once
#include <cstdint>

#include "app/program.h"

void PrintTextFile(Program& p, const char* name);
int16_t SendFileToDevice(Program& p, const char* fileName, const char* deviceName,
                         const char* caption, int flags);
void DrawProgressBar(Kit& kit, int x, int y, int width, uint8_t barColour, uint8_t percentColour,
                     int32_t done, int32_t total);
const char* LongDate(Clock& clock);
// 0 for "Nee", 2 for "Ja".
int16_t AskYesNo(Program& p, const char* question);
