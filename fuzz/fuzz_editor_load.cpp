// The editor's loader at a window width taken from the input: every line fits the line buffer
// and (in DOS form) the window, and what is saved loads back and saves again byte for byte (a note
// saved without a change never grows); a note in its own form saves as exactly its bytes. A note
// the editor cannot hold whole is refused, never cut.
#include <cstring>
#include <string>

#include "editor/text_buffer.h"
#include "fuzz_support.h"

using namespace dos::literals;

namespace {
std::string Slurp(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in{data, size};
  uint8_t settings = in.Byte();
  fuzz::FreshDir();
  fuzz::WriteFile("NOTITIE.VBK", in.data, in.size);
  EditorState s;
  s.width = 20 + settings % 64;
  s.tabSize = (settings & 0x40) ? 8 : 4;
  if (!AllocateText(s, 400)) __builtin_trap();
  LoadResult r = LoadTextFile(s, "NOTITIE.VBK"_disk);
  if (r == LoadResult::Loaded) {
    if (s.lineCount < 0 || s.lineCount > s.capacity) __builtin_trap();
    for (int i = 0; i < s.lineCount; ++i) {
      int n = LineLength(s, i);
      if ((!s.ownForm && n > s.width + 1) || n > s.lineLimit) __builtin_trap();
      if (static_cast<int>(std::strlen(LineText(s, i))) != n) __builtin_trap();
    }
    // A saved text, loaded and saved again, is the same file.
    if (!SaveTextFile(s, "EERSTE.VBK"_disk)) __builtin_trap();
    if (s.ownForm &&
        Slurp("EERSTE.VBK") != std::string(reinterpret_cast<const char*>(in.data), in.size))
      __builtin_trap();
    EditorState again;
    again.width = s.width;
    again.tabSize = s.tabSize;
    if (!AllocateText(again, 400)) __builtin_trap();
    if (LoadTextFile(again, "EERSTE.VBK"_disk) != LoadResult::Loaded) __builtin_trap();
    if (!SaveTextFile(again, "TWEEDE.VBK"_disk)) __builtin_trap();
    if (Slurp("EERSTE.VBK") != Slurp("TWEEDE.VBK")) __builtin_trap();
    ReleaseText(again);
  } else if (r == LoadResult::HoldsNul) {
    if (!std::memchr(in.data, 0, in.size)) __builtin_trap();
  } else if (r == LoadResult::HiddenByEndMark) {
    const void* mark = std::memchr(in.data, 0x1A, in.size);
    if (!mark || static_cast<const uint8_t*>(mark) == in.data + in.size - 1) __builtin_trap();
  } else if (r == LoadResult::Utf16) {
    if (!notetext::IsUtf16(std::string_view(reinterpret_cast<const char*>(in.data), in.size)))
      __builtin_trap();
  } else if (r != LoadResult::TooLong && r != LoadResult::LineTooLong) {
    __builtin_trap();
  }
  ReleaseText(s);
  return 0;
}
