#pragma once
#include <cstdint>

#include "index/keyword_table.h"
#include "ui/kit.h"

// The entries of the table of subdirectory subdir, each opening its note in the viewer (which
// prints for printerType); 1 when left with Escape, 0 when the table is empty. A table made from
// the folder is brought up to date whenever the list comes back from the viewer.
int16_t ShowKeywordList(Kit& kit, KeywordTable& table, const char* subdir, int printerType);
