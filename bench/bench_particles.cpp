// Particle buffers: copying 100k leaves out and back against a bare memcpy of the same bytes,
// and the frame step over 100k leaves at rest against one memcpy of them.
//
// Read the ratio counter of BM_ParticlesCopyOutAndBack: it is the round trip's time over two
// memcpy calls of the same size measured in the same run (1.0 = no overhead).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <vector>

#include "bench/bench_goal.h"
#include "platform/event.h"
#include "engine/core/world.h"
#include "platform/particles.h"

namespace {

constexpr int kLeaves = 100000;

struct Field {
  ms::engine::World world;
  ms::ParticleSystem* ps = nullptr;
  std::vector<ms::Particle> buf;
  Field() {
    ms::GameObject* o = ms::CreateObject("Leaves");
    ps = o->AddComponent<ms::ParticleSystem>();
    ps->maxParticles = kLeaves;
    ps->playOnStart = false;
    ps->shape.boxSize = ms::Vec3(40, 0, 40);
    ps->Emit(kLeaves);  // infinite lifetime, velocity 0: leaves at rest
    buf.resize(kLeaves);
  }
};

// Seconds for `reps` pairs of memcpy of n particles (the floor the round trip is held to).
double MemcpyPairSeconds(std::vector<ms::Particle>& a, std::vector<ms::Particle>& b, int reps) {
  const size_t bytes = sizeof(ms::Particle) * a.size();
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
    std::memcpy(a.data(), b.data(), bytes);
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ParticlesCopyOutAndBack(benchmark::State& state) {
  Field f;
  double ours = 0;
  long long iters = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const int n = f.ps->GetParticles(f.buf);
    f.ps->SetParticles(f.buf, n);
    benchmark::ClobberMemory();
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++iters;
  }
  std::vector<ms::Particle> a(f.ps->Live()), b(kLeaves);
  const int reps = static_cast<int>(std::max<long long>(iters, 50));
  const double floor = MemcpyPairSeconds(a, b, reps) / reps;
  const double perIter = ours / static_cast<double>(iters);
  state.counters["ns_per_leaf"] = perIter * 1e9 / kLeaves;
  state.counters["memcpy_ns_per_leaf"] = floor * 1e9 / kLeaves;
  state.counters["ratio"] = perIter / floor;
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(sizeof(ms::Particle)) *
                          kLeaves);
}
BENCHMARK(BM_ParticlesCopyOutAndBack)->Unit(benchmark::kMicrosecond);

void BM_MemcpySameBytes(benchmark::State& state) {
  std::vector<ms::Particle> a(kLeaves), b(kLeaves);
  const size_t bytes = sizeof(ms::Particle) * kLeaves;
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
    std::memcpy(a.data(), b.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMicrosecond);

// The frame step over leaves at rest against one memcpy of the same records, alternating.
void BM_ParticleStepAtRest(benchmark::State& state) {
  Field f;
  ms::bench::MemcpyBaseline baseline(f.ps->Live());
  ms::bench::MeasureAgainstMemcpy(state, baseline, ms::bench::kNoGoal, [&] { f.ps->Step(1 / 30.f); });
}
BENCHMARK(BM_ParticleStepAtRest)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
