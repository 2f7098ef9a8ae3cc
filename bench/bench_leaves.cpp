// The passes that look at every leaf of the level while nothing happens to them, each against
// one memcpy of the same leaf records, the two alternating in every iteration (bench_goal.h):
//
//   BM_SectorProgressCheck   level 3's seven sectors each check their progress once (what
//                            the sectors do ten times a second)                   goal 1.3
//   BM_LeafPhysicsStepAtRest     one after-frame step of every system's leaf physics with every
//                            leaf lying still                                     goal 1.3
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Scripts/LeafPhysics/LeafCustomPhysics.h"
#include "Scripts/Sectors/Sector.h"
#include "bench/bench_goal.h"
#include "bench/bench_yard.h"

using namespace ms;

namespace {

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {bench::kLevel3Leaves, 100000}) b->Args({n, bench::kLevel3Systems});
  b->ArgNames({"leaves", "systems"})->Unit(benchmark::kMicrosecond)->UseManualTime();
}

void BM_SectorProgressCheck(benchmark::State& state) {
  bench::Yard yard(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // Seven sectors over the systems in order, as level 3 splits its sixteen.
  constexpr int kSectors = 7;
  std::vector<Sector*> sectors;
  for (int s = 0; s < kSectors; ++s) {
    auto* sector = CreateObject("Sector")->AddComponent<Sector>();
    auto data = std::make_shared<SectorData>();
    data->_sectorName = "Sector" + std::to_string(s);
    sector->_sectorData = data;
    sectors.push_back(sector);
  }
  for (size_t i = 0; i < yard.systems.size(); ++i)
    sectors[i * kSectors / yard.systems.size()]->_particles.emplace_back(yard.systems[i]);
  yard.world.RunFrame(1.f / 30.f);  // their start: the initial leaf counts
  bench::MemcpyBaseline baseline(yard.all);
  bench::MeasureAgainstMemcpy(state, baseline, 1.3, [&] {
    for (Sector* s : sectors) s->CheckProgress();
  });
}
BENCHMARK(BM_SectorProgressCheck)->Apply(Sizes);

void BM_LeafPhysicsStepAtRest(benchmark::State& state) {
  bench::Yard yard(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<LeafCustomPhysics*> physics;
  for (ParticleSystem* ps : yard.systems) {
    auto* lp = CreateObject("LeafPhysics")->AddComponent<LeafCustomPhysics>();
    lp->leafSystem = ps;
    physics.push_back(lp);
  }
  yard.world.RunFrame(1.f / 30.f);
  const std::uint64_t rays0 = yard.Rays();
  bench::MemcpyBaseline baseline(yard.all);
  bench::MeasureAgainstMemcpy(state, baseline, 1.3, [&] {
    for (LeafCustomPhysics* lp : physics) lp->Step(1.f / 30.f);
  });
  state.counters["rays"] = static_cast<double>(yard.Rays() - rays0);
}
BENCHMARK(BM_LeafPhysicsStepAtRest)->Apply(Sizes);

}  // namespace
