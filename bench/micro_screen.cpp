// The screen: a viewer row drawn into the cells, the renderer's present of a whole new screen and
// of a one-line scroll, and the viewer's load of 16383 lines to its first screen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "access/viewer.h"
#include "bench_support.h"
#include "platform/dos_files.h"
#include "platform/text_lines.h"

namespace {

// The lines of view.VBK as the viewer keeps them.
std::vector<std::string> ViewLines() {
  std::vector<std::string> lines;
  std::string dir = bench::FixtureDir();
  dos::File file;
  if (dir.empty() || !file.Open(dos::DiskPath::FromDisk(dir + "/view.VBK"), "rt")) return lines;
  char line[160];
  while (ReadLine(line, sizeof line, file)) lines.emplace_back(line);
  return lines;
}

// The viewer's screen with lines top.. in its window, as the viewer draws it.
void DrawViewerPage(Kit& kit, const std::vector<std::string>& lines, size_t top) {
  const KitSettings& s = kit.settings;
  for (int r = 0; r < 20; ++r)
    DrawTextRow(kit, 2, 3 + r, 76, s.windowTextColour, s.windowMarkColour,
                lines[(top + r) % lines.size()].c_str());
  PutFormatted(kit, 4, 1, s.statusKeyColour, "%3zu", top + 1);
}

void BM_DrawTextRow(benchmark::State& state) {
  bench::HeadlessProgram h;
  std::vector<std::string> lines = ViewLines();
  if (lines.empty()) return state.SkipWithError("no fixtures");
  size_t i = 0;
  for (auto _ : state) {
    DrawTextRow(h.kit, 2, 3, 76, 0x70, 0x7E, lines[i++ % lines.size()].c_str());
    benchmark::DoNotOptimize(h.kit.screen.Cells().data());
  }
}
BENCHMARK(BM_DrawTextRow);

// Every cell differs from what the terminal shows: two viewer pages far apart, in turn.
void BM_PresentFullScreen(benchmark::State& state) {
  std::vector<std::string> lines = ViewLines();
  if (lines.empty()) return state.SkipWithError("no fixtures");
  bench::RendererTerminal terminal([] { return key::kEscape; });
  FakeClock clock;
  Kit kit(terminal, clock);
  VideoStart(kit);
  DrawHeaderFrame(kit, 0, 0, 80, 24, kit.settings.windowMarkColour);
  size_t top = 0;
  for (auto _ : state) {
    top = top == 0 ? 5000 : 0;
    DrawViewerPage(kit, lines, top);
    Present(kit);
  }
  state.counters["bytes"] = static_cast<double>(terminal.lastBytes);
}
BENCHMARK(BM_PresentFullScreen)->Unit(benchmark::kMicrosecond);

// The viewer's Down: the window scrolls by one line and one new line is drawn.
void BM_PresentScrolledRow(benchmark::State& state) {
  std::vector<std::string> lines = ViewLines();
  if (lines.empty()) return state.SkipWithError("no fixtures");
  bench::RendererTerminal terminal([] { return key::kEscape; });
  FakeClock clock;
  Kit kit(terminal, clock);
  VideoStart(kit);
  DrawHeaderFrame(kit, 0, 0, 80, 24, kit.settings.windowMarkColour);
  size_t top = 0;
  DrawViewerPage(kit, lines, top);
  Present(kit);
  size_t bytes = 0;
  for (auto _ : state) {
    kit.screen.AddHint(ScreenHint{ScreenHint::kScroll, 3, 22, 1});
    DrawViewerPage(kit, lines, ++top);
    Present(kit);
    bytes += terminal.lastBytes;
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PresentScrolledRow)->Unit(benchmark::kMicrosecond);

void BM_ViewerLoad(benchmark::State& state) {
  std::string dir = bench::FixtureDir();
  if (dir.empty() || chdir(dir.c_str()) != 0) return state.SkipWithError("no fixtures");
  bench::HeadlessProgram h;
  for (auto _ : state) {
    h.terminal.PushKey(key::kEscape);
    if (ViewTextFile(h.kit, 1, dos::Resolve("view.VBK"), 0) != 1)
      state.SkipWithError("the viewer failed");
  }
}
BENCHMARK(BM_ViewerLoad)->Unit(benchmark::kMillisecond);

}  // namespace
