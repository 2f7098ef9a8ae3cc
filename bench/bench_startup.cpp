// The first frames after the splash: the game itself, headless, continuing a saved game on
// level 3 with its leaves scaled to N, each run a fresh process. The saved game is made by the
// game too: a new game on that level played for a few seconds and saved, every leaf lying.
//
//   BM_FirstFramesAfterSplashMs/leaves:N   the longest of the frame that builds the game scene
//                                          and the game scene's first ten frames, in ms
//                                          (the median over the runs)         goal 33 (30 fps)
//
// The figure is a time of its own, not a ratio: a frame the player sees must fit in one 30 fps
// frame, however fast the machine is otherwise. Counters: the same figure's range over the
// runs, and the median frame of the game scene (its steady frame). The game run is this
// build's, or the one MS_BENCH_GAME names (to compare two builds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_goal.h"
#include "bench/bench_level3_copy.h"
#include "bench/bench_temp.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;
constexpr double kGoalMs = 33;

std::string Game() {
  const char* game = std::getenv("MS_BENCH_GAME");
  return game && *game ? game : MS_GAME_BINARY;
}

// Runs the game; its standard error (with its output), or nothing when it failed.
std::optional<std::string> RunGame(const std::string& args) {
  const std::string cmd = "'" + Game() + "' " + args + " 2>&1";
  FILE* out = popen(cmd.c_str(), "r");
  if (!out) return std::nullopt;
  std::string text;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  if (pclose(out) != 0) return std::nullopt;
  return text;
}

struct FirstFrames {
  double worstMs = -1;   // the longest of the frames listed
  double steadyMs = -1;  // the game scene's median frame
};

// From the --frame-stats line: "... median M; first frames ms a b c ...; ..."
FirstFrames Parse(const std::string& report) {
  FirstFrames f;
  const size_t at = report.find("first frames ms");
  const size_t med = report.find(" median ");
  if (at == std::string::npos) return f;
  if (med != std::string::npos) f.steadyMs = std::strtod(report.c_str() + med + 8, nullptr);
  std::istringstream in(report.substr(at + 15, report.find(';', at) - at - 15));
  for (double ms; in >> ms;) f.worstMs = std::max(f.worstMs, ms);
  return f;
}

void BM_FirstFramesAfterSplashMs(benchmark::State& state) {
  const int leaves = static_cast<int>(state.range(0));
  const ms::bench::TempFolder folder("startup");
  const fs::path& root = folder.Path();
  const fs::path content = ms::bench::MakeLevel3Content(root, leaves);
  const std::string common = " --headless --content '" + content.string() + "' --data-dir '";

  // The saved game: level 3 entered, its leaves settled, then saved.
  const fs::path made = root / "made";
  fs::create_directories(made);
  std::ofstream(made / "prefs.json")
      << R"({"int":{},"float":{},"string":{"MyGameSaveData":"{\"currentLevelIndex\":3,)"
         R"(\"highestReachedLevel\":3,\"fixApplied_Level2\":true}"}})";
  std::ofstream(root / "save.msc") << "wait 4\ncall SaveGame\nexpect save.saves >= 1\n";
  if (!RunGame("--script '" + (root / "save.msc").string() + "'" + common + made.string() + "'")) {
    state.SkipWithError("the game did not make the saved game");
    return;
  }

  std::vector<double> worst, steady;
  for (auto _ : state) {
    for (int r = 0; r < kRuns; ++r) {
      const fs::path data = root / "data";
      fs::remove_all(data);
      fs::create_directories(data);
      fs::copy_file(made / "prefs.json", data / "prefs.json");
      // The splash lasts 2.5 s (75 frames); the game scene's frames follow.
      const FirstFrames f = Parse(RunGame("--frame-stats --frames 110" + common + data.string() + "'").value_or(""));
      if (f.worstMs < 0) {
        state.SkipWithError("the game did not run or printed no first frames");
        return;
      }
      worst.push_back(f.worstMs);
      steady.push_back(f.steadyMs);
    }
  }
  std::sort(worst.begin(), worst.end());
  std::sort(steady.begin(), steady.end());
  state.counters["worst_min_ms"] = worst.front();
  state.counters["worst_max_ms"] = worst.back();
  state.counters["steady_ms"] = steady[steady.size() / 2];
  ms::bench::ReportRatio(state, worst[worst.size() / 2], kGoalMs);
}
BENCHMARK(BM_FirstFramesAfterSplashMs)
    ->ArgNames({"leaves"})
    ->Arg(ms::bench::kLevel3AuthoredLeaves)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
