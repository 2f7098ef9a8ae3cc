// The tools' passes over the leaves, each against one memcpy of the same particle buffers
// measured in the same run (counter "ratio": the pass's time over that memcpy; the goal is 2
// or less). Leaves lie on a flat 80 x 80 yard, split over `systems` leaf systems as a level's
// sectors split them.
//
//   BM_HandPickUp     one pick-up of 5 leaves at the aimed point (one system changes)
//   BM_Steering       one frame of steering 50 flying leaves (one system changes)
//   BM_BlowAll/None   one frame of blowing with every leaf in the cone (one obstacle ray per
//                     leaf: counter "rays") and with none in it
//   BM_Rake           one frame of pulling at the rake head (leaves within 1 of it change)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/Hand/LeafVacuum.h"
#include "Scripts/Tools/LeafBlower/LeafBlower.h"
#include "Scripts/Tools/Rake/LeafRakeRaycast.h"
#include "engine/core/world.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/random.h"

using namespace ms;

namespace {

using Clock = std::chrono::steady_clock;

struct Yard {
  engine::World world;
  std::vector<ParticleSystem*> systems;
  std::vector<Particle> all;  // every leaf, for the memcpy floor
  std::vector<Particle> copy;
  int leaves = 0;

  // `spread` is the half-size of the square the leaves lie in, centred on the origin.
  Yard(int n, int nSystems, float spread = 40.f) : leaves(n) {
    GameObject* g = CreateObject("Ground");
    g->GetTransform().SetPosition(Vec3(0, -0.5f, 0));
    g->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
    const int per = n / nSystems;
    for (int s = 0; s < nSystems; ++s) {
      auto* ps = CreateObject("Leaves")->AddComponent<ParticleSystem>();
      ps->maxParticles = per;
      ps->playOnStart = false;
      std::vector<Particle> buf(static_cast<size_t>(per));
      for (Particle& p : buf) {
        p.position = Vec3(Random::Range(-spread, spread), 0.01f, Random::Range(-spread, spread));
        p.remainingLifetime = 1e9f;
      }
      ps->SetParticles(buf.data(), per);
      systems.push_back(ps);
      all.insert(all.end(), buf.begin(), buf.end());
    }
    copy.resize(all.size());
    world.RunFrame(1.f / 30.f);
  }

  // Mean seconds of one memcpy of every leaf record (after a warm-up copy), timed like the
  // passes: one call at a time.
  double MemcpySeconds() {
    const size_t bytes = sizeof(Particle) * all.size();
    std::memcpy(copy.data(), all.data(), bytes);
    constexpr int kReps = 200;
    double total = 0;
    for (int r = 0; r < kReps; ++r) {
      auto t0 = Clock::now();
      std::memcpy(copy.data(), all.data(), bytes);
      benchmark::ClobberMemory();
      total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    return total / kReps;
  }
};

// Runs `pass` once per iteration (with `reset` untimed before it) and reports the ratio of
// the mean pass time to the memcpy floor.
template <class Reset, class Pass>
void Measure(benchmark::State& state, Yard& yard, Reset reset, Pass pass) {
  const double floor = yard.MemcpySeconds();
  double total = 0;
  long long iters = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    state.ResumeTiming();
    auto t0 = Clock::now();
    pass();
    benchmark::ClobberMemory();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    ++iters;
  }
  state.counters["memcpy_us"] = floor * 1e6;
  state.counters["ratio"] = iters ? (total / static_cast<double>(iters)) / floor : 0;
  state.counters["leaves"] = yard.leaves;
}

void BM_HandPickUp(benchmark::State& state) {
  Yard yard(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  GameObject* cam = CreateObject("Camera");
  cam->GetTransform().SetPositionAndRotation(Vec3(0, 1.6f, -1.2f),
                                             math::LookRotation(Vec3(0, -1.6f, 1.2f)));
  auto* bag = CreateObject("Bag")->AddComponent<BagManager>();
  bag->maxLeaves = 1 << 30;
  auto* hand = CreateObject("Hand")->AddComponent<LeafVacuum>();
  hand->playerCamera = &cam->GetTransform();
  hand->SetUpLeafVacuum(yard.systems);
  // Each pick-up marks 5 leaves; restoring the field keeps every iteration alike.
  std::vector<std::vector<Particle>> saved;
  for (ParticleSystem* ps : yard.systems) saved.push_back(ps->Live());
  int taken = 0;
  Measure(
      state, yard,
      [&] {
        for (size_t s = 0; s < saved.size(); ++s)
          yard.systems[s]->SetParticles(saved[s].data(), static_cast<int>(saved[s].size()));
        bag->currentLeaves = 0;
      },
      [&] { taken = hand->TrySuckClosestLeaves(); });
  state.counters["taken"] = taken;
}

void BM_Steering(benchmark::State& state) {
  Yard yard(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  GameObject* target = CreateObject("Target");
  target->GetTransform().SetPosition(Vec3(0, 1, 0));
  auto* hand = CreateObject("Hand")->AddComponent<LeafVacuum>();
  hand->targetPoint = &target->GetTransform();
  hand->SetUpLeafVacuum(yard.systems);
  {
    ParticleSystem* ps = yard.systems[0];
    std::vector<Particle> buf = ps->Live();
    for (size_t i = 0; i < 50 && i < buf.size(); ++i) buf[i * 7 % buf.size()].startColor.a = 254;
    ps->SetParticles(buf.data(), static_cast<int>(buf.size()));
  }
  Measure(state, yard, [] {}, [&] { hand->UpdateFlyingLeaves(); });
}

void Blow(benchmark::State& state, bool everyLeafInCone) {
  // Every leaf within reach ahead of the nozzle (a 5 x 5 heap 5 ahead), or the whole yard
  // behind it (the nozzle at the yard's far edge, blowing outward).
  Yard yard(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
            everyLeafInCone ? 2.5f : 40.f);
  GameObject* nozzle = CreateObject("Nozzle");
  const Vec3 at = everyLeafInCone ? Vec3(0, 1, -5) : Vec3(0, 1, 41);
  nozzle->GetTransform().SetPositionAndRotation(at, math::Identity());
  auto* blower = CreateObject("Blower")->AddComponent<LeafBlower>();
  blower->nozzle = &nozzle->GetTransform();
  blower->SetLeafBlower(yard.systems);
  Measure(state, yard, [] {}, [&] { blower->BlowLeaves(); });
  state.counters["rays"] = everyLeafInCone ? yard.leaves : 0;
}
void BM_BlowAll(benchmark::State& state) { Blow(state, true); }
void BM_BlowNone(benchmark::State& state) { Blow(state, false); }

void BM_Rake(benchmark::State& state) {
  Yard yard(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto* rake = CreateObject("Rake")->AddComponent<LeafRakeRaycast>();
  rake->SetLeafRakeRaycast(yard.systems);
  Measure(state, yard, [] {},
          [&] { rake->SuckLeavesToActiveRake(Vec3(0, 0, 0), Vec3(0, 0, -1)); });
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {10000, 100000})
    for (int systems : {1, 8}) b->Args({n, systems});
  b->ArgNames({"leaves", "systems"})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_HandPickUp)->Apply(Sizes);
BENCHMARK(BM_Steering)->Apply(Sizes);
BENCHMARK(BM_BlowAll)->Apply(Sizes);
BENCHMARK(BM_BlowNone)->Apply(Sizes);
BENCHMARK(BM_Rake)->Apply(Sizes);
