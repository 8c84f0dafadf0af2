// Extended attributes carried from a file to the file that replaces it: the POSIX access list
// (system.posix_acl_access) and every user.*, security.* and trusted.* attribute the user may
// see, so that a note saved by rename keeps who may read and write it.
#pragma once
#include "platform/disk_path.h"

namespace dos {

// Makes the extended attributes of the open file to exactly those of the regular file from: each
// of from's is set, each that to has and from has not (an access list inherited from its folder)
// removed. A file system that keeps no attributes has none to carry. false (errno set) where one
// could not be read, set or removed: the new file would not be what the old one was.
bool CopyAttributes(const DiskPath& from, int to);

// Test seam: setting an attribute on a new file fails with EPERM, as a security.* or trusted.*
// attribute does for a user without the privilege.
void RefuseAttributes(bool refuse);

}  // namespace dos
