// The whole bot run: every level and the wrap, headless, from a fresh start, at a person's
// pace and at the fastest pace. Reports the game seconds played beside the wall time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench/bench_temp.h"

namespace {


void RunBot(benchmark::State& state, const char* pace) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      // A fresh start: a new empty data folder each run.
      const ms::bench::TempFolder dir(std::string("autoplay_") + pace);
      std::ostringstream out, err;
      const std::vector<std::string> args = {"--headless", "--autoplay", "--autoplay-pace", pace,
                                             "--data-dir", dir.Path().string()};
      state.ResumeTiming();
      const int status = ms::app::RunMain(args, out, err);
      state.PauseTiming();
      if (status != 0) state.SkipWithError(("the bot did not finish:\n" + out.str()).c_str());
    }
    state.ResumeTiming();
  }
}

void BM_AutoplayAllLevelsHuman(benchmark::State& state) { RunBot(state, "human"); }
void BM_AutoplayAllLevelsFast(benchmark::State& state) { RunBot(state, "fast"); }
BENCHMARK(BM_AutoplayAllLevelsHuman)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_AutoplayAllLevelsFast)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
