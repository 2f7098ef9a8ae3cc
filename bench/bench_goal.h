#pragma once
// Benchmarks held to a goal, and the table `make bench` ends with.
//
// A benchmark with a goal reports two counters: "ratio" (its figure: the measured time over a
// baseline timed in the same run, interleaved with it; or a figure such as bytes per leaf, said
// in the benchmark's name) and "goal" (the most the ratio may be). ms_bench's main (bench_main.cpp)
// collects every run that reports both and prints one table after all runs: benchmark, ratio,
// goal, verdict. Adding a row is one call at the end of the benchmark:
//
//     ms::bench::ReportRatio(state, ours / baseline, 1.3);
//
// For a pass over leaf records against one memcpy of the same bytes, MeasureAgainstMemcpy does
// the timing as well: it alternates one memcpy and one pass in every iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

namespace ms::bench {

// A ratio measured for information, outside the table.
inline constexpr double kNoGoal = 0;

inline void ReportRatio(benchmark::State& state, double ratio, double goal) {
  state.counters["ratio"] = ratio;
  if (goal > 0) state.counters["goal"] = goal;
}

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// One memcpy of a fixed block of bytes (a copy of the records a pass reads), timed one call at
// a time like the pass it is the baseline of.
class MemcpyBaseline {
 public:
  template <class Record>
  explicit MemcpyBaseline(const std::vector<Record>& sameBytes)
      : src_(reinterpret_cast<const char*>(sameBytes.data()),
             reinterpret_cast<const char*>(sameBytes.data() + sameBytes.size())),
        dst_(src_.size()) {}
  std::size_t Bytes() const { return src_.size(); }
  double Once() {
    const auto t0 = Clock::now();
    std::memcpy(dst_.data(), src_.data(), src_.size());
    benchmark::ClobberMemory();
    return SecondsSince(t0);
  }

 private:
  std::vector<char> src_, dst_;
};

// Runs `pass` once per iteration beside one baseline memcpy (the order swaps every iteration,
// so neither always finds the cache the other left), with `reset` untimed before the pass.
// Reports pass_us, memcpy_us, ratio (total pass time over total memcpy time) and goal; the
// iteration time is the pass's (register the benchmark with UseManualTime()).
template <class Reset, class Pass>
void MeasureAgainstMemcpy(benchmark::State& state, MemcpyBaseline& baseline, double goal,
                          Reset reset, Pass pass) {
  double ours = 0, floor = 0;
  long long iters = 0;
  for (auto _ : state) {
    reset();
    const bool memcpyFirst = (iters & 1) == 0;
    if (memcpyFirst) floor += baseline.Once();
    const auto t0 = Clock::now();
    pass();
    benchmark::ClobberMemory();
    const double t = SecondsSince(t0);
    if (!memcpyFirst) floor += baseline.Once();
    ours += t;
    state.SetIterationTime(t);
    ++iters;
  }
  if (iters == 0) return;
  state.counters["pass_us"] = ours / static_cast<double>(iters) * 1e6;
  state.counters["memcpy_us"] = floor / static_cast<double>(iters) * 1e6;
  ReportRatio(state, ours / floor, goal);
}

template <class Pass>
void MeasureAgainstMemcpy(benchmark::State& state, MemcpyBaseline& baseline, double goal, Pass pass) {
  MeasureAgainstMemcpy(state, baseline, goal, [] {}, pass);
}

}  // namespace ms::bench
