// PENDING: placeholder bodies while the access screens are built (delete what is built).
#include "access/file_browser.h"
#include "access/keyword_list.h"
#include "access/printing.h"
#include "access/viewer.h"

int16_t ViewTextFile(Program&, const char*, int16_t) { return 0; }
void DrawTextRow(Kit&, int, int, int, uint8_t, uint8_t, const char*) {}
int16_t ShowKeywordList(Program&) { return 0; }
void BrowseTextFiles(Program&, char*) {}
KeyCode BrowseFiles(Program&, int, int, int, const char*, const char*, char*) { return 0; }
void ReadDocumentLine(char* buffer, int, dos::File&) { buffer[0] = 0; }
