#pragma once
#include <cstdint>

#include "app/program.h"

// Appends the keywords of one note of the current directory; 1 when the whole file was read.
int16_t ReadKeywords(Program& p, const char* fileName);
