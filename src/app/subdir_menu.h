#pragma once
#include <cstddef>

#include "app/program.h"

void SubdirMenu(Program& p, int index);

// The directory that a configured name is entered by: the whole name when such a directory
// exists, else its first 8 characters. Written into out (size bytes); true when it is a directory.
bool SubdirEntryName(const char* name, char* out, size_t size);
