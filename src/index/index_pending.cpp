// PENDING: placeholder bodies while the index is built (delete what is built).
#include "index/index_file.h"
#include "index/index_form.h"
#include "index/keywords.h"

int16_t ReadKeywords(Program&, const char*) { return 0; }
int16_t UpdateIndex(Program&) { return 0; }
int CompareKeywords(const KeywordEntry&, const KeywordEntry&) { return 0; }
char* CapitaliseName(char* name) { return name; }
char* BaseName(char* path) { return path; }
char* ReplaceExtension(char* path, const char*) { return path; }
const char* FormatDosStamp(uint16_t, uint16_t) { return ""; }
int16_t IndexInfoForm(Program&) { return 0; }
