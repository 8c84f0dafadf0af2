#pragma once
#include <cstdint>

#include "app/program.h"

// 1 when left with Escape, 0 when the index is empty.
int16_t ShowKeywordList(Program& p);
