#pragma once
#include <cstdint>

#include "index/keyword_table.h"
#include "ui/kit.h"

// The entries of the table of subdirectory subdir, each opening its note in the viewer (which
// prints for printerType); 1 when left with Escape, 0 when the table is empty.
int16_t ShowKeywordList(Kit& kit, const KeywordTable& table, const char* subdir, int printerType);
