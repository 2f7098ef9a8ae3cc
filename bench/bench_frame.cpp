// A whole headless frame of level 3 as the game runs it (a saved game standing at the start of
// level 3, the player idle with the hand vacuum, every leaf lying), against the sum of the
// per-leaf passes that frame runs, each called on the same live objects in the same
// iteration: the particle step and the leaf physics of every leaf system, the hand's steering,
// the stationary vacuums, the level-completion test, and (every third frame, as their 0.1 s
// timers run at 30 fps) every sector's progress check and the leaf finder.
//
// Counter "ratio": the frame's time over that sum (the goal is 1.3 or less): what the frame
// costs beyond reading the leaves. Both are timed on the thread's CPU clock (the headless
// frame runs on one thread and never waits), so that other programs on a busy machine do not
// count.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "Scripts/LeafPhysics/LeafCustomPhysics.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Sectors/LeafFinder.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorsManager.h"
#include "Scripts/Tools/Hand/LeafVacuum.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "app/game_entry.h"
#include "bench/bench_temp.h"
#include "engine/core/world.h"
#include "platform/particles.h"

namespace {

constexpr float kDt = 1.f / 30.f;

// Seconds of CPU time this thread has used.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct HeadlessLevel3 {
  ms::bench::TempFolder dir{"frame_level3"};  // the data folder: goes after the world
  std::unique_ptr<ms::engine::World> world;
  std::vector<ms::ParticleSystem*> systems;
  std::vector<ms::LeafCustomPhysics*> physics;
  std::vector<ms::StationaryVacuum*> vacuums;
  std::vector<ms::Sector*> sectors;
  ms::LeafVacuum* hand = nullptr;
  ms::LeafFinder* finder = nullptr;
  ms::SectorsManager* sm = nullptr;
  bool ok = false;

  HeadlessLevel3() {
    std::ofstream(dir.Path() / "prefs.json")
        << R"({"int":{"AdsConsent":1},"float":{},"string":{"MyGameSaveData":"{\"currentLevelIndex\":3)"
        << R"(,\"currentCoins\":40,\"highestReachedLevel\":3,\"fixApplied_Level2\":true}"}})";
    ms::engine::WorldOptions wo;
    wo.dataDir = dir.Path().string();
    wo.contentDir = MS_SOURCE_CONTENT_DIR;
    wo.headless = true;
    world = std::make_unique<ms::engine::World>(wo);
    RegisterGame();
    world->LoadSceneNow("First");
    for (int i = 0; i < 150; ++i) world->RunFrame(kDt);  // the splash, the level, leaves settled
    if (world->SceneName() != "Main") return;
    ms::FindObjectsOfType(physics);
    ms::FindObjectsOfType(vacuums);
    hand = ms::FindObjectOfType<ms::LeafVacuum>();
    finder = ms::FindObjectOfType<ms::LeafFinder>();
    sm = ms::SectorsManager::Instance;
    if (!sm || !hand) return;
    for (auto& s : sm->_sectors)
      if (s) sectors.push_back(s.Get());
    for (auto& p : sm->_allParticles)
      if (p) systems.push_back(p.Get());
    ok = sectors.size() == 7 && !systems.empty();
  }

  int Leaves() const {
    int n = 0;
    for (auto* ps : systems) n += ps->ParticleCount();
    return n;
  }

  // The per-leaf passes of frame number `k`, as the frame itself runs them.
  void Passes(long long k) {
    for (ms::ParticleSystem* ps : systems) ps->Step(kDt);
    for (ms::LeafCustomPhysics* p : physics) p->Step(kDt);
    hand->UpdateFlyingLeaves();
    for (ms::StationaryVacuum* v : vacuums) v->Suck(kDt);
    sm->UpdateCompletion(0);
    if (k % 3 == 0) {
      float sum = 0;
      for (ms::Sector* s : sectors) sum += s->GetCollectionProgress();
      benchmark::DoNotOptimize(sum);
      if (finder) finder->Refresh();
    }
  }
};

void BM_HeadlessFrameLevel3(benchmark::State& state) {
  HeadlessLevel3 g;
  if (!g.ok) {
    state.SkipWithError("the game did not reach level 3 headless");
    return;
  }
  const int leaves = g.Leaves();
  double frame = 0, passes = 0;
  long long k = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    g.world->RunFrame(kDt);
    const double t1 = ThreadSeconds();
    g.Passes(k++);
    benchmark::ClobberMemory();
    const double t2 = ThreadSeconds();
    frame += t1 - t0;
    passes += t2 - t1;
  }
  if (g.Leaves() != leaves) state.SkipWithError("leaves changed while the player stood idle");
  state.counters["frame_us"] = k ? frame / static_cast<double>(k) * 1e6 : 0;
  state.counters["passes_us"] = k ? passes / static_cast<double>(k) * 1e6 : 0;
  state.counters["ratio"] = passes > 0 ? frame / passes : 0;
  state.counters["goal"] = 1.3;
  state.counters["leaves"] = leaves;
}
BENCHMARK(BM_HeadlessFrameLevel3)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
