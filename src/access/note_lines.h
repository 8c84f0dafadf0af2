// The lines of a note as the viewer counts them, against the lines of the file as an editor
// counts them (a line the viewer passes over, or shows in pieces, makes the two differ).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/disk_path.h"

struct NoteLines {
  // physical[i]: the 1-based line of the file that the viewer's line i (0-based) begins in.
  std::vector<int32_t> physical;

  // Reads the note (a path, in its folder); false when it cannot be read.
  // quick: a note whose lines are all short may be counted from its bytes alone (false: always by
  // the viewer's reader, to check the one against the other).
  bool Read(const dos::DiskPath& name, bool quick = true);
  // The file's line of viewer line i; i + 1 where the note holds no such line.
  long PhysicalLine(long i) const;
  // The viewer line that shows file line `line` (1-based), or the first shown line after it where
  // the viewer passes over that line; the last line for a line past the end.
  long ViewerLine(long line) const;
};
