// The tools' passes over the leaves, each against one memcpy of the same leaf records, the two
// alternating in every iteration (counter "ratio": pass time over memcpy time). Leaves lie on a
// flat 80 x 80 yard, split over 16 leaf systems as level 3's sectors split them, at level 3's
// 12,600 leaves and at 100,000.
//
//   BM_HandPickUp   one pick-up of 5 leaves at the aimed point                  goal 1.3
//   BM_Steering     one frame of steering 50 flying leaves                     goal 1.3
//   BM_BlowNone     one frame of blowing with no leaf in the cone              goal 1.3
//   BM_BlowSome     the nozzle amid the yard: about 1 % of the leaves in it    goal 1.5
//   BM_BlowAll      every leaf in the cone, on an open lawn                    goal 6
//   BM_Rake         one frame of pulling at the rake head                      goal 1.3
// The blower benchmarks count the ray casts the pass really makes (counter "rays").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/Hand/LeafVacuum.h"
#include "Scripts/Tools/LeafBlower/LeafBlower.h"
#include "Scripts/Tools/Rake/LeafRakeRaycast.h"
#include "bench/bench_goal.h"
#include "bench/bench_yard.h"
#include "platform/particles.h"
#include "platform/physics.h"

using namespace ms;

namespace {

using bench::Yard;

int Leaves(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
int Systems(const benchmark::State& state) { return static_cast<int>(state.range(1)); }

void BM_HandPickUp(benchmark::State& state) {
  Yard yard(Leaves(state), Systems(state));
  GameObject* cam = CreateObject("Camera");
  cam->GetTransform().SetPositionAndRotation(Vec3(0, 1.6f, -1.2f),
                                             math::LookRotation(Vec3(0, -1.6f, 1.2f)));
  auto* bag = CreateObject("Bag")->AddComponent<BagManager>();
  bag->maxLeaves = 1 << 30;
  auto* hand = CreateObject("Hand")->AddComponent<LeafVacuum>();
  hand->playerCamera = &cam->GetTransform();
  hand->SetUpLeafVacuum(yard.systems);
  // Each pick-up marks 5 leaves near the aimed point (the origin); putting back the leaves
  // around it keeps every iteration alike without touching the rest of the yard.
  const bench::KeptLeaves near(yard.systems,
                               [](const Vec3& at) { return math::SqrMagnitude(at) < 3.f * 3.f; });
  bench::MemcpyBaseline baseline(yard.all);
  int taken = 0;
  bench::MeasureAgainstMemcpy(
      state, baseline, 1.3,
      [&] {
        near.PutBack();
        bag->currentLeaves = 0;
      },
      [&] { taken = hand->TrySuckClosestLeaves(); });
  state.counters["taken"] = taken;
}

void BM_Steering(benchmark::State& state) {
  Yard yard(Leaves(state), Systems(state));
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
  bench::MemcpyBaseline baseline(yard.all);
  bench::MeasureAgainstMemcpy(state, baseline, 1.3, [&] { hand->UpdateFlyingLeaves(); });
}

// How many leaves a blower pass changes (the leaves in its cone on an open lawn).
int PushedBy(LeafBlower& blower, const std::vector<ParticleSystem*>& systems) {
  std::vector<std::vector<Particle>> before;
  for (ParticleSystem* ps : systems) before.push_back(ps->Live());
  blower.BlowLeaves();
  int pushed = 0;
  for (size_t s = 0; s < systems.size(); ++s)
    for (size_t i = 0; i < before[s].size(); ++i)
      pushed += systems[s]->Live()[i].velocity != before[s][i].velocity ? 1 : 0;
  return pushed;
}

enum class Cone { None, Some, All };

void Blow(benchmark::State& state, Cone cone, double goal) {
  // None: the nozzle at the yard's far edge blowing outward. Some: amid the yard, level, its
  // 10 m reach over about 1 % of the yard. All: a 5 x 5 heap 4 to 9 ahead of the nozzle, every
  // leaf inside the 35-degree cone and the reach.
  Yard yard(Leaves(state), Systems(state), cone == Cone::All ? 2.5f : 40.f);
  GameObject* nozzle = CreateObject("Nozzle");
  const Vec3 at = cone == Cone::None ? Vec3(0, 1, 41) : cone == Cone::Some ? Vec3(0, 1, 0) : Vec3(0, 1, -6.5f);
  nozzle->GetTransform().SetPositionAndRotation(at, math::Identity());
  auto* blower = CreateObject("Blower")->AddComponent<LeafBlower>();
  blower->nozzle = &nozzle->GetTransform();
  blower->SetLeafBlower(yard.systems);
  yard.world.RunFrame(1.f / 30.f);
  const int inCone = PushedBy(*blower, yard.systems);
  bench::MemcpyBaseline baseline(yard.all);
  const std::uint64_t rays0 = yard.Rays();
  bench::MeasureAgainstMemcpy(state, baseline, goal, [&] { blower->BlowLeaves(); });
  state.counters["in_cone"] = static_cast<double>(inCone) / yard.leaves;
  state.counters["rays"] = static_cast<double>(yard.Rays() - rays0) /
                           static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
void BM_BlowNone(benchmark::State& state) { Blow(state, Cone::None, 1.3); }
void BM_BlowSome(benchmark::State& state) { Blow(state, Cone::Some, 1.5); }
void BM_BlowAll(benchmark::State& state) { Blow(state, Cone::All, 6.0); }

void BM_Rake(benchmark::State& state) {
  Yard yard(Leaves(state), Systems(state));
  auto* rake = CreateObject("Rake")->AddComponent<LeafRakeRaycast>();
  rake->SetLeafRakeRaycast(yard.systems);
  bench::MemcpyBaseline baseline(yard.all);
  bench::MeasureAgainstMemcpy(state, baseline, 1.3,
                              [&] { rake->SuckLeavesToActiveRake(Vec3(0, 0, 0), Vec3(0, 0, -1)); });
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {bench::kLevel3Leaves, 100000}) b->Args({n, bench::kLevel3Systems});
  b->ArgNames({"leaves", "systems"})->Unit(benchmark::kMicrosecond)->UseManualTime();
}

}  // namespace

BENCHMARK(BM_HandPickUp)->Apply(Sizes);
BENCHMARK(BM_Steering)->Apply(Sizes);
BENCHMARK(BM_BlowNone)->Apply(Sizes);
BENCHMARK(BM_BlowSome)->Apply(Sizes);
BENCHMARK(BM_BlowAll)->Apply(Sizes);
BENCHMARK(BM_Rake)->Apply(Sizes);
