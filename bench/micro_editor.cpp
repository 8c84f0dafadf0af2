// The editor: loading and saving 30000 lines, and one key typed into the text with its redraw
// through the renderer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench_support.h"
#include "editor/run_editor.h"
#include "editor/text_buffer.h"
#include "ui/program_messages.h"

namespace {

void BM_EditorLoadSave(benchmark::State& state) {
  std::string dir = bench::FixtureDir();
  if (dir.empty() || chdir(dir.c_str()) != 0) return state.SkipWithError("no fixtures");
  for (auto _ : state) {
    EditorState s;
    s.width = 78;
    s.height = 22;
    if (!AllocateText(s, 30000) ||
        LoadTextFile(s, dos::Resolve("edit.VBK")) != LoadResult::Loaded || s.lineCount != 30000)
      return state.SkipWithError("edit.VBK did not load as 30000 lines");
    if (!SaveTextFile(s, dos::Resolve("saved.VBK"))) return state.SkipWithError("the save failed");
    ReleaseText(s);
  }
  dos::Delete(dos::Resolve("saved.VBK"));
}
BENCHMARK(BM_EditorLoadSave)->Unit(benchmark::kMillisecond);

// Keys in turn: a character typed in the middle of a line, then Backspace, so the line stays as
// it was. Each key is one iteration: the editor's handling, its redraw and the renderer's bytes.
void BM_EditorTypedCharacter(benchmark::State& state) {
  std::string dir = bench::FixtureDir();
  if (dir.empty() || chdir(dir.c_str()) != 0) return state.SkipWithError("no fixtures");
  EditorState s;
  s.width = 78;
  s.height = 22;
  if (!AllocateText(s, 30000) || LoadTextFile(s, dos::Resolve("edit.VBK")) != LoadResult::Loaded)
    return state.SkipWithError("edit.VBK did not load");

  int step = 0;
  size_t typedBytes = 0, typedCount = 0;
  bench::RendererTerminal* terminalPtr = nullptr;
  // The first keys put the cursor in the middle of a line; they are not timed.
  bench::RendererTerminal terminal([&]() -> KeyCode {
    ++step;
    if (step <= 20) return key::kRight;
    if (step > 21 && step % 2 == 0) {
      typedBytes += terminalPtr->lastBytes;  // the present of the character typed before
      ++typedCount;
    }
    if (!state.KeepRunning()) return key::kEscape;
    return step % 2 == 1 ? static_cast<KeyCode>(0x2D78) : key::kBackspace;  // 'x'
  });
  terminalPtr = &terminal;
  FakeClock clock;
  Kit kit(terminal, clock);
  VideoStart(kit);
  RunEditor(kit, s, "EDIT.VBK", kMainStatusLine);
  ReleaseText(s);
  if (typedCount) state.counters["bytes_per_char"] = static_cast<double>(typedBytes) / typedCount;
}
BENCHMARK(BM_EditorTypedCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
