// A note's lines as the viewer counts them against the file's: the quick count from the bytes and
// the viewer's reader agree, and every line shown stands in a line of the file, in order.
#include <algorithm>

#include "access/note_lines.h"
#include "fuzz_support.h"
#include "platform/dos_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshDir();
  fuzz::WriteFile("NOTITIE.VBK", data, size);
  NoteLines quick, read;
  const dos::DiskPath note = dos::Resolve("NOTITIE.VBK");
  if (!quick.Read(note) || !read.Read(note, false)) __builtin_trap();
  if (quick.physical != read.physical) __builtin_trap();
  // Lines end at line feeds and at carriage returns: no more lines of the file than those and one.
  const long ends =
      static_cast<long>(std::count(data, data + size, '\n') + std::count(data, data + size, '\r'));
  for (size_t i = 0; i < read.physical.size(); ++i) {
    if (read.physical[i] < 1 || read.physical[i] > ends + 1) __builtin_trap();
    if (i > 0 && read.physical[i] < read.physical[i - 1]) __builtin_trap();
    // Each file line is found again where the viewer shows it first.
    const long shown = read.ViewerLine(read.physical[i]);
    if (read.physical[static_cast<size_t>(shown)] != read.physical[i]) __builtin_trap();
  }
  return 0;
}
