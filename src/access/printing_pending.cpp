// PENDING: placeholder bodies while printing is built (delete this file then).
#include "access/printing.h"

void PrintTextFile(Program&, const char*) {}
int16_t SendFileToDevice(Program&, const char*, const char*, const char*, int) { return 0; }
void DrawProgressBar(Kit&, int, int, int, uint8_t, uint8_t, int32_t, int32_t) {}
const char* LongDate(Clock&) { return ""; }
int16_t AskYesNo(Program&, const char*) { return 0; }
