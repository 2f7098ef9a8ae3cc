// Random draws as the per-leaf passes make them (settling offsets, flight rotations): the
// cost of one call through platform/random.h, world lookup included.
#include <benchmark/benchmark.h>

#include "engine/core/random_service.h"
#include "engine/core/world.h"
#include "platform/random.h"

namespace {

void BM_RandomRangeFloat(benchmark::State& state) {
  ms::engine::World w;
  for (auto _ : state) benchmark::DoNotOptimize(ms::Random::Range(0.01f, 0.08f));
}
BENCHMARK(BM_RandomRangeFloat);

void BM_RandomBelow(benchmark::State& state) {
  ms::engine::World w;
  for (auto _ : state) benchmark::DoNotOptimize(ms::Random::Below(7));
}
BENCHMARK(BM_RandomBelow);

void BM_RandomRotation(benchmark::State& state) {
  ms::engine::World w;
  for (auto _ : state) benchmark::DoNotOptimize(ms::Random::Rotation());
}
BENCHMARK(BM_RandomRotation);

}  // namespace

namespace {

// The generator alone, for comparison: the difference to the calls above is the lookup of
// the world's service.
void BM_RandomServiceRangeFloat(benchmark::State& state) {
  ms::engine::World w;
  auto& gen = w.Get<ms::engine::RandomService>();
  for (auto _ : state) benchmark::DoNotOptimize(gen.Range(0.01f, 0.08f));
}
BENCHMARK(BM_RandomServiceRangeFloat);

}  // namespace
