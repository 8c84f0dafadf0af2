// The index: the keyword sort, and building and loading VINDBAK.DAT for 500 notes with 3000
// keywords.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "bench_support.h"
#include "index/index_file.h"
#include "platform/dos_files.h"

namespace {

// Enters the fixture notes; false (and the benchmark skipped) when there are none.
bool EnterNotes(benchmark::State& state) {
  std::string dir = bench::FixtureDir();
  if (dir.empty() || chdir((dir + "/notes").c_str()) != 0) {
    state.SkipWithError("no fixtures (python3 bench/make_fixtures.py)");
    return false;
  }
  return true;
}

// The keyword lines of the fixture's 500 notes.
constexpr int kFixtureKeywords = 3000;

// The table is filled once by UpdateIndex, and every iteration then shuffles and sorts those same
// entries in place, so begin and end serve the whole run.
void BM_KeywordSort(benchmark::State& state) {
  if (!EnterNotes(state)) return;
  bench::HeadlessProgram h;
  KeywordTable& index = *h.table;
  if (!UpdateIndex(*h.table).ok || index.keywordCount != kFixtureKeywords) {
    state.SkipWithError("the fixture index is not 3000 keywords");
    return;
  }
  auto begin = index.table.data(), end = begin + index.keywordCount;
  // A fixed seed gives each run the same sequence of shuffles, which keeps timings comparable.
  std::mt19937 rng(19950203);
  for (auto _ : state) {
    // The shuffle stays off the clock; without it, every sort after the first would be handed
    // sorted input.
    state.PauseTiming();
    std::shuffle(begin, end, rng);
    state.ResumeTiming();
    SortKeywords(index);
  }
  // Checks the last sort only, outside the timing. Equal neighbours pass, since only a later entry
  // that compares below its predecessor fails.
  if (!std::is_sorted(begin, end, [](const KeywordEntry& a, const KeywordEntry& b) {
        return CompareKeywords(a, b) < 0;
      }))
    state.SkipWithError("the table is not sorted");
  state.SetItemsProcessed(state.iterations() * index.keywordCount);
}
BENCHMARK(BM_KeywordSort)->Unit(benchmark::kMicrosecond);

void BM_IndexBuild(benchmark::State& state) {
  if (!EnterNotes(state)) return;
  bench::HeadlessProgram h;
  for (auto _ : state) {
    // Deleted in every iteration, or the second would find the index the first one wrote. The
    // deletion is part of the measured time.
    dos::Delete(dos::Resolve("VINDBAK.DAT"));
    if (!UpdateIndex(*h.table).ok) state.SkipWithError("UpdateIndex failed");
  }
  state.counters["keywords"] = h.table->keywordCount;
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);

void BM_IndexLoad(benchmark::State& state) {
  if (!EnterNotes(state)) return;
  bench::HeadlessProgram h;
  // Starting from a fresh build, outside the timing, keeps building out of the loop.
  dos::Delete(dos::Resolve("VINDBAK.DAT"));
  UpdateIndex(*h.table);  // now current
  for (auto _ : state) {
    if (!UpdateIndex(*h.table).ok) state.SkipWithError("UpdateIndex failed");
  }
  state.counters["keywords"] = h.table->keywordCount;
}
BENCHMARK(BM_IndexLoad)->Unit(benchmark::kMillisecond);

}  // namespace
