// Stationary vacuums: one frame of three working vacuums over a yard of 20,000 leaves in four
// leaf systems, against a bare memcpy of the same buffers.
//
// Each vacuum copies every system's live leaves out, walks them, and writes back the systems it
// changed. Read the counter ratio_per_vacuum: the time of one vacuum's share of the frame over
// one memcpy round trip (out and back) of all 20,000 leaves measured in the same run. The goal
// is at most 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "engine/core/world.h"
#include "platform/particles.h"

namespace {

constexpr int kLeaves = 20000;
constexpr int kSystems = 4;
constexpr int kVacuums = 3;

struct Yard {
  ms::engine::World world;
  std::vector<ms::Ref<ms::ParticleSystem>> systems;
  std::vector<ms::StationaryVacuum*> vacuums;
  Yard() {
    // Four sectors side by side, 30 x 30 m each, leaves on the ground.
    for (int s = 0; s < kSystems; ++s) {
      ms::GameObject* o = ms::CreateObject("Leaves");
      o->GetTransform().SetPosition(ms::Vec3(30.f * s, 0, 0));
      auto* ps = o->AddComponent<ms::ParticleSystem>();
      ps->maxParticles = kLeaves / kSystems;
      ps->playOnStart = false;
      ps->shape.boxSize = ms::Vec3(30, 0, 30);
      ps->Emit(kLeaves / kSystems);
      systems.emplace_back(ps);
    }
    // Three bought vacuums, each in a sector; their 5 m reach covers a few hundred leaves.
    const ms::Vec3 spots[kVacuums] = {{0, 0.5f, 0}, {30, 0.5f, 5}, {60, 0.5f, -5}};
    for (const ms::Vec3& p : spots) {
      ms::GameObject* o = ms::CreateObject("Vacuum");
      o->GetTransform().SetPosition(p);
      auto* v = o->AddComponent<ms::StationaryVacuum>();
      v->SetUpVacuum(systems);
      v->isPurchased = true;
      vacuums.push_back(v);
    }
  }
};

double MemcpyRoundTripSeconds(int reps) {
  std::vector<ms::Particle> a(kLeaves), b(kLeaves);
  const size_t bytes = sizeof(ms::Particle) * kLeaves;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
    std::memcpy(a.data(), b.data(), bytes);
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

void BM_ThreeVacuumsOneFrame(benchmark::State& state) {
  Yard y;
  double ours = 0;
  long long iters = 0;
  int eaten = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (ms::StationaryVacuum* v : y.vacuums) eaten += v->Suck(1 / 30.f);
    benchmark::ClobberMemory();
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++iters;
  }
  benchmark::DoNotOptimize(eaten);
  const double floor = MemcpyRoundTripSeconds(static_cast<int>(std::max<long long>(iters, 50)));
  const double perFrame = ours / static_cast<double>(iters);
  state.counters["us_per_frame"] = perFrame * 1e6;
  state.counters["memcpy_round_trip_us"] = floor * 1e6;
  state.counters["ratio_per_vacuum"] = perFrame / kVacuums / floor;
}
BENCHMARK(BM_ThreeVacuumsOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
