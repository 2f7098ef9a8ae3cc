// The object model and the frame loop at scale: making and destroying many objects, one frame
// over many components, and routines and events once they run (they must not allocate).
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "platform/event.h"
#include "platform/scene.h"

namespace {

using namespace ms;

struct Ticker : Component {
  int ticks = 0;
  void OnUpdate() override { ++ticks; }
  void OnAfterUpdate() override { ticks += 2; }
};

struct Sleeper : Component {
  Routine Loop() {
    for (;;) co_await WaitSeconds(0.5);
  }
  void OnStart() override { StartRoutine(Loop()); }
};

// Make 10k objects with a component each, run the frame that starts them, destroy them all and
// run the frame that frees them.
void BM_CreateDestroy10k(benchmark::State& state) {
  engine::World w;
  std::vector<GameObject*> objs(10000);
  for (auto _ : state) {
    for (auto& o : objs) {
      o = CreateObject("o");
      o->AddComponent<Ticker>();
    }
    w.RunFrame(1.f / 30.f);
    for (auto* o : objs) Destroy(o);
    w.RunFrame(1.f / 30.f);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CreateDestroy10k)->Unit(benchmark::kMillisecond);

// One frame over 10k started components (their update and after-update handlers).
void BM_Frame10kComponents(benchmark::State& state) {
  engine::World w;
  for (int i = 0; i < 10000; ++i) CreateObject("o")->AddComponent<Ticker>();
  w.RunFrame(1.f / 30.f);
  for (auto _ : state) w.RunFrame(1.f / 30.f);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Frame10kComponents)->Unit(benchmark::kMicrosecond);

// One frame with 1,000 routines waiting on game time (most frames resume none).
void BM_Frame1kWaitingRoutines(benchmark::State& state) {
  engine::World w;
  for (int i = 0; i < 1000; ++i) CreateObject("r")->AddComponent<Sleeper>();
  w.RunFrame(1.f / 30.f);
  for (auto _ : state) w.RunFrame(1.f / 30.f);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Frame1kWaitingRoutines)->Unit(benchmark::kMicrosecond);

// Raising an event with 100 handlers.
void BM_EventRaise100(benchmark::State& state) {
  Event<float> ev;
  float sum = 0;
  for (int i = 0; i < 100; ++i) ev.Add([&sum](float v) { sum += v; });
  for (auto _ : state) ev.Raise(1.f);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_EventRaise100);

}  // namespace
