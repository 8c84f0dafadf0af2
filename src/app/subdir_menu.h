#pragma once
#include "app/program.h"

void SubdirMenu(Program& p, int index);
