// Reading a directory's entries where the directory is looked up from the folder of its path.
#pragma once
#include <dirent.h>

#include "platform/disk_path.h"

namespace dos {

// The directory dir ("" for its folder itself) open for readdir, or nullptr (errno tells why).
DIR* OpenDirectory(const DiskPath& dir);

}  // namespace dos
