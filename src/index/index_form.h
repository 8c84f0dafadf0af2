#pragma once
#include <cstdint>

#include "index/keyword_table.h"
#include "ui/kit.h"

// The figures of the table of subdirectory subdir; 1 when the index was deleted and rebuilt, 0
// otherwise.
int16_t IndexInfoForm(Kit& kit, KeywordTable& table, const char* subdir);
