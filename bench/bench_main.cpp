// ms_bench's main: the benchmarks as Google Benchmark runs them, then one table of every run that
// reported a goal (the "ratio" and "goal" counters, see bench_goal.h): benchmark, ratio, goal,
// verdict. With repetitions a benchmark's median stands for it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct GoalRow {
  std::string name;
  double ratio = 0, goal = 0;
  bool error = false;
};

// Passes every report on to the usual display and keeps the runs that carry a goal.
class GoalCollector : public benchmark::BenchmarkReporter {
 public:
  explicit GoalCollector(benchmark::BenchmarkReporter* display) : display_(display) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    display_->ReportRuns(runs);
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      const auto ratio = r.counters.find("ratio");
      const auto goal = r.counters.find("goal");
      if (ratio == r.counters.end() || goal == r.counters.end()) continue;
      GoalRow row{r.run_name.str(), ratio->second.value, goal->second.value, r.error_occurred};
      GoalRow* same = nullptr;
      for (GoalRow& g : rows_)
        if (g.name == row.name) same = &g;
      if (same) *same = row;  // a later repetition, or the median of them
      else rows_.push_back(row);
    }
  }
  void Finalize() override { display_->Finalize(); }

  void PrintTable() const {
    if (rows_.empty()) return;
    size_t width = 9;
    for (const GoalRow& r : rows_) width = std::max(width, r.name.size());
    const int w = static_cast<int>(width);
    std::printf("\nGoals: ratio = time over the baseline timed in the same run (or the figure the name gives)\n");
    std::printf("%-*s  %9s  %7s  %s\n", w, "benchmark", "ratio", "goal", "verdict");
    int missed = 0;
    for (const GoalRow& r : rows_) {
      const char* verdict = r.error ? "error" : (r.ratio <= r.goal ? "met" : "MISSED");
      if (r.error || r.ratio > r.goal) ++missed;
      std::printf("%-*s  %9.2f  %7.2f  %s\n", w, r.name.c_str(), r.ratio, r.goal, verdict);
    }
    std::printf("%zu with a goal, %d missed\n", rows_.size(), missed);
  }

 private:
  benchmark::BenchmarkReporter* display_;
  std::vector<GoalRow> rows_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::unique_ptr<benchmark::BenchmarkReporter> display(benchmark::CreateDefaultDisplayReporter());
  GoalCollector collector(display.get());
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  std::fflush(stdout);
  collector.PrintTable();
  return 0;
}
