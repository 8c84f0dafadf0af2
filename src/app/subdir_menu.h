#pragma once
#include <cstddef>

#include "app/config.h"
#include "app/state.h"
#include "index/keyword_table.h"
#include "ui/kit.h"

// The submenu of configured subdirectory index: entered, its table brought up to date, and left
// again for the session's start directory.
void SubdirMenu(Kit& kit, const Configuration& config, Session& session, KeywordTable& table,
                int index);

// The directory that a configured name is entered by: the whole name when such a directory
// exists, else its first 8 characters. Written into out (size bytes); true when it is a directory.
bool SubdirEntryName(const char* name, dos::DiskPath& out);
