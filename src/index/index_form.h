#pragma once
#include <cstdint>

#include "app/program.h"

// 1 when the index was deleted and rebuilt, 0 otherwise.
int16_t IndexInfoForm(Program& p);
