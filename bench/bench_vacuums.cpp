// Stationary vacuums: one vacuum's frame of suction over every leaf of the level, against one
// memcpy of the same leaf records, the two alternating in every iteration (bench_goal.h).
// Three bought vacuums stand in the yard as level 3's three do; the iterations take them in
// turn. Each draws the few hundred leaves within its 5 m reach and sells those at its mouth;
// the leaves it changed are put back before the next iteration (untimed), so every frame
// finds the same yard.
//
//   BM_StationaryVacuum/leaves:N/systems:16   goal 1.3
#include <benchmark/benchmark.h>

#include <vector>

#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "bench/bench_goal.h"
#include "bench/bench_yard.h"

using namespace ms;

namespace {

void BM_StationaryVacuum(benchmark::State& state) {
  bench::Yard yard(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const Vec3 spots[] = {{-20, 0.5f, 10}, {0, 0.5f, -15}, {25, 0.5f, 5}};
  std::vector<StationaryVacuum*> vacuums;
  for (const Vec3& at : spots) {
    GameObject* o = CreateObject("Vacuum");
    o->GetTransform().SetPosition(at);
    auto* v = o->AddComponent<StationaryVacuum>();
    v->SetUpVacuum(yard.Refs());
    v->isPurchased = true;
    vacuums.push_back(v);
  }
  // The leaves within reach of any vacuum, to put back after each frame of suction.
  const bench::KeptLeaves near(yard.systems, [&](const Vec3& p) {
    for (const Vec3& at : spots)
      if (math::SqrMagnitude(p - at) < 6.f * 6.f) return true;
    return false;
  });
  bench::MemcpyBaseline baseline(yard.all);
  size_t turn = 0;
  int eaten = 0;
  bench::MeasureAgainstMemcpy(
      state, baseline, 1.3, [&] { near.PutBack(); },
      [&] { eaten += vacuums[turn++ % vacuums.size()]->Suck(1 / 30.f); });
  state.counters["in_reach"] = static_cast<double>(near.size()) / 3;
  benchmark::DoNotOptimize(eaten);
}
BENCHMARK(BM_StationaryVacuum)
    ->Args({bench::kLevel3Leaves, bench::kLevel3Systems})
    ->Args({100000, bench::kLevel3Systems})
    ->ArgNames({"leaves", "systems"})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace
