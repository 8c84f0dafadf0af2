// The file list over a directory holding the fuzzed file beside a plain note: its description
// (a word-processor document's text included) is read and the list shown, then left with Escape.
// The word-processor line reader is also run directly from every start, to its end.
#include "access/file_browser.h"
#include "fuzz_support.h"
#include "platform/dos_files.h"

using namespace dos::literals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshDir();
  fuzz::WriteFile("FUZZ.VBK", data, size);
  fuzz::WriteFile("ANDER.VBK", "Een gewone notitie\r\n");
  fuzz::Machine m;
  m.terminal.PushKeys({key::kDown, key::kEscape});
  static char path[kPathBufferSize];
  BrowseFiles(m.kit, dos::Folder(), -1, -1, 15, " 2 vindbakbestanden ", "*.VBK", path);

  dos::File file;
  if (!file.Open("FUZZ.VBK"_disk, "rb")) __builtin_trap();
  char line[151];
  for (int limit : {0, 1, 40, 150}) {
    file.Seek(size > 0 ? data[0] % (size + 1) : 0);
    for (int guard = 0; guard <= static_cast<int>(size) + 1 && !file.AtEnd(); ++guard) {
      line[limit] = 0x55;
      ReadDocumentLine(line, limit, file);
      if (std::memchr(line, 0, static_cast<size_t>(limit) + 1) == nullptr) __builtin_trap();
    }
  }
  return 0;
}
