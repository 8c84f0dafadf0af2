// VINDBAK.DAT, its freshness, and the name and stamp helpers.
#pragma once
#include <cstdint>

#include "app/program.h"
#include "index/keyword_table.h"
#include "platform/dos_files.h"

int16_t UpdateIndex(Program& p);
int CompareKeywords(const KeywordEntry& a, const KeywordEntry& b);
char* CapitaliseName(char* name);
// Upper-cases the ASCII letters of path in place; returns the part behind its last '/'.
char* BaseName(char* path);
// Replaces the text from the last dot of the file name on by extension, or appends it.
char* ReplaceExtension(char* path, const char* extension);
// "%02u.%02u.%02u %02u:%02u:%02u" into a 20-character buffer (static, overwritten by each call).
const char* FormatDosStamp(uint16_t date, uint16_t time);
