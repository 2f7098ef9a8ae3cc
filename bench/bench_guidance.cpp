// The leaf finder's look at the player's sector (ten times a second while it is nearly clean):
// the sector's progress, then the positions of its lying leaves for the markers. Measured
// against one memcpy of the sector's leaf records, the two alternating in every iteration
// (bench_goal.h).
//
//   BM_LeafFinderRefresh/N   a sector of N leaves in 16 systems at 96 %, its lying leaves
//                            spread through it, every one of them marked      goal 1.3
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Scripts/Sectors/LeafFinder.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorUIManager.h"
#include "bench/bench_goal.h"
#include "bench/bench_yard.h"

using namespace ms;

namespace {

void BM_LeafFinderRefresh(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  bench::Yard yard(n, bench::kLevel3Systems, 20.f);
  // 4 % still lying, spread out; the rest taken by a tool.
  int k = 0;
  for (ParticleSystem* ps : yard.systems)
    for (int i = 0; i < ps->ParticleCount(); ++i, ++k) {
      Particle p = ps->Live()[static_cast<size_t>(i)];
      p.startColor.a = (k % 25 == 0) ? 255 : 254;
      ps->SetParticle(i, p);
    }
  auto data = std::make_shared<SectorData>();
  data->_sectorName = "Lawn";
  data->_countOfLeafs = n;
  auto* sector = CreateObject("Sector")->AddComponent<Sector>();
  sector->_particles = yard.Refs();
  sector->_sectorData = data;
  sector->initialLeafCount = n;
  sector->SetEnabled(false);
  auto* manager = CreateObject("SectorUIManager")->AddComponent<SectorUIManager>();
  manager->_currentPhysicalSector = sector;
  auto* finder = CreateObject("LeafFinder")->AddComponent<LeafFinder>();
  finder->maxMarkers = n;  // every lying leaf gets a marker
  finder->Refresh();       // the markers are made once, outside the timing

  bench::MemcpyBaseline baseline(yard.all);
  bench::MeasureAgainstMemcpy(state, baseline, 1.3, [&] { finder->Refresh(); });
  state.counters["shown"] = finder->ShownCount();
}
BENCHMARK(BM_LeafFinderRefresh)
    ->Arg(bench::kLevel3Leaves)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace
