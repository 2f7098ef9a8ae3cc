// The leaf finder's look at the player's sector (ten times a second while it is nearly clean):
// the sector's progress, then the positions of its lying leaves for the markers. Measured
// against one memcpy of the sector's particle records in the same run (counter "ratio": the
// look's time over that memcpy; the goal is 2 or less).
//
//   BM_LeafFinderRefresh/N   a sector of N leaves at 96 %, its lying leaves spread through it
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "Scripts/Sectors/LeafFinder.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorUIManager.h"
#include "engine/core/world.h"
#include "platform/particles.h"
#include "platform/random.h"

using namespace ms;

namespace {

using Clock = std::chrono::steady_clock;

void BM_LeafFinderRefresh(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::World world;
  auto data = std::make_shared<SectorData>();
  data->_sectorName = "Lawn";
  data->_countOfLeafs = n;
  GameObject* o = CreateObject("Sector");
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->maxParticles = n;
  ps->playOnStart = false;
  std::vector<Particle> buf(static_cast<size_t>(n));
  for (size_t i = 0; i < buf.size(); ++i) {
    buf[i].position = Vec3(Random::Range(-20.f, 20.f), 0.01f, Random::Range(-20.f, 20.f));
    buf[i].remainingLifetime = 1e9f;
    buf[i].startColor.a = (i % 25 == 0) ? 255 : 254;  // 4 % still lying, spread out
  }
  ps->SetParticles(buf.data(), n);
  auto* sector = o->AddComponent<Sector>();
  sector->_particles = {ps};
  sector->_sectorData = data;
  sector->initialLeafCount = n;
  sector->SetEnabled(false);
  auto* manager = CreateObject("SectorUIManager")->AddComponent<SectorUIManager>();
  manager->_currentPhysicalSector = sector;
  auto* finder = CreateObject("LeafFinder")->AddComponent<LeafFinder>();
  finder->maxMarkers = n;  // every lying leaf gets a marker
  finder->Refresh();       // the markers are made once, outside the timing

  std::vector<Particle> copy(buf.size());
  const size_t bytes = sizeof(Particle) * buf.size();
  std::memcpy(copy.data(), buf.data(), bytes);
  double floor = 0;
  constexpr int kReps = 200;
  for (int r = 0; r < kReps; ++r) {
    auto t0 = Clock::now();
    std::memcpy(copy.data(), buf.data(), bytes);
    benchmark::ClobberMemory();
    floor += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  floor /= kReps;

  double total = 0;
  long long iters = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    finder->Refresh();
    benchmark::ClobberMemory();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    ++iters;
  }
  state.counters["shown"] = finder->ShownCount();
  state.counters["memcpy_us"] = floor * 1e6;
  state.counters["ratio"] = iters ? (total / static_cast<double>(iters)) / floor : 0;
}
BENCHMARK(BM_LeafFinderRefresh)->Arg(300)->Arg(3000)->Arg(30000);

}  // namespace
