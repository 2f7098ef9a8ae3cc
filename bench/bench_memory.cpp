// Memory per leaf: the game itself, headless, on level 3 with its leaves scaled to N, each run
// a fresh process (the game's own --frame-stats peak resident memory), against the same level
// with no leaves at all, also in a fresh process. The figure is (peak with N leaves - peak
// without) / N in bytes.
//
//   BM_Level3BytesPerLeaf/leaves:N/seconds:10   the level loaded, its leaves settled and every
//                                               pass at work            goal 130 at 100k
//   BM_Level3BytesPerLeaf/leaves:N/seconds:70   the same with the first autosave (60 s) in it
//
// The level copies are written to a temporary content folder (bench_level3_copy.h). The game
// run is this build's, or the one MS_BENCH_GAME names.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "bench/bench_goal.h"
#include "bench/bench_level3_copy.h"
#include "bench/bench_temp.h"

namespace {

namespace fs = std::filesystem;
constexpr int kLevel3Leaves = ms::bench::kLevel3AuthoredLeaves;

fs::path MakeContent(const fs::path& root, int leaves) { return ms::bench::MakeLevel3Content(root, leaves); }

// Peak resident megabytes of one headless run of level 3 from a fresh data folder, or -1.
double PeakMegabytes(const fs::path& root, const fs::path& content, int seconds) {
  const fs::path data = root / "data";
  fs::remove_all(data);
  fs::create_directories(data);
  std::ofstream(data / "prefs.json")
      << R"({"int":{},"float":{},"string":{"MyGameSaveData":"{\"currentLevelIndex\":3,)"
         R"(\"highestReachedLevel\":3,\"fixApplied_Level2\":true}"}})";
  // MS_BENCH_GAME names another build of the game to measure (to compare two builds).
  const char* game = std::getenv("MS_BENCH_GAME");
  const std::string cmd = std::string("'") + (game && *game ? game : MS_GAME_BINARY) +
                          "' --headless --frame-stats --frames " +
                          std::to_string(seconds * 30) +
                          " --content '" + content.string() + "' --data-dir '" + data.string() +
                          "' 2>&1";
  FILE* out = popen(cmd.c_str(), "r");
  if (!out) return -1;
  double mb = -1;
  char line[512];
  while (std::fgets(line, sizeof line, out)) {
    const char* at = std::strstr(line, "peak resident ");
    if (at) std::sscanf(at, "peak resident %lf", &mb);
  }
  return pclose(out) == 0 ? mb : -1;
}

void BM_Level3BytesPerLeaf(benchmark::State& state) {
  const int leaves = static_cast<int>(state.range(0));
  const int seconds = static_cast<int>(state.range(1));
  const ms::bench::TempFolder folder("memory");
  const fs::path& root = folder.Path();
  const fs::path empty = MakeContent(root, 0);
  const fs::path full = MakeContent(root, leaves);
  double withLeaves = -1, without = -1;
  for (auto _ : state) {
    without = PeakMegabytes(root, empty, seconds);
    withLeaves = PeakMegabytes(root, full, seconds);
  }
  if (withLeaves < 0 || without < 0) {
    state.SkipWithError("the game did not run or printed no peak memory");
    return;
  }
  state.counters["peak_MB"] = withLeaves;
  state.counters["empty_MB"] = without;
  ms::bench::ReportRatio(state, (withLeaves - without) * 1024 * 1024 / leaves,
                         leaves >= 100000 && seconds == 10 ? 130 : ms::bench::kNoGoal);
}
BENCHMARK(BM_Level3BytesPerLeaf)
    ->ArgNames({"leaves", "seconds"})
    ->Args({kLevel3Leaves, 10})
    ->Args({100000, 10})
    ->Args({100000, 70})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
