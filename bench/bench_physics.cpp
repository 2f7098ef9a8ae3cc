// Ray casts as the leaf physics casts them, over a yard of 50 boxes on a 40 x 40 ground:
// short downward rays (the ground check: from 0.1 above the leaf, reaching 1) and short
// horizontal rays (the wall check: about half a unit), 100k per iteration. Read items_per_second
// as rays per second. The ground is a box, or a triangle mesh of 2 x 40 x 40 triangles.
// BM_RaycastAfterMove prices the resync the first ray after a moved object pays.
// BM_PhysicsFrame is one frame's physics in a yard: 50 boxes, 8 sector volumes, 6 tied bags
// (resting or flying), the player walking with its two moves, the step and the trigger reports.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/world.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace {

constexpr int kRays = 100000;

struct RayYard {
  ms::engine::World world;
  std::vector<ms::Vec3> origins;
  std::vector<ms::Vec3> dirs;
  ms::GameObject* mover = nullptr;
  std::uint32_t seed = 12345;

  float Uniform(float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.f;
  }

  explicit RayYard(bool meshGround) {
    ms::GameObject* g = ms::CreateObject("Ground");
    if (meshGround) {
      auto* m = g->AddComponent<ms::MeshCollider>();
      const int n = 40;
      for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
          m->vertices.push_back({static_cast<float>(x - n / 2), 0, static_cast<float>(z - n / 2)});
      for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
          int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
          m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    } else {
      g->GetTransform().SetPosition({0, -0.5f, 0});
      g->AddComponent<ms::BoxCollider>()->size = {40, 1, 40};
    }
    for (int i = 0; i < 50; ++i) {
      ms::GameObject* o = ms::CreateObject("Box");
      o->GetTransform().SetPosition({Uniform(-19, 19), 0.5f, Uniform(-19, 19)});
      o->GetTransform().SetRotation(ms::math::Euler(0, Uniform(0, 360), 0));
      o->AddComponent<ms::BoxCollider>()->size = {Uniform(0.5f, 2), 1, Uniform(0.5f, 2)};
      if (i == 0) mover = o;
    }
    world.RunFrame(1 / 30.f);
  }

  void Downward() {
    origins.clear();
    dirs.clear();
    for (int i = 0; i < kRays; ++i) {
      origins.push_back({Uniform(-20, 20), 0.1f, Uniform(-20, 20)});
      dirs.push_back({0, -1, 0});
    }
  }
  void Horizontal() {
    origins.clear();
    dirs.clear();
    for (int i = 0; i < kRays; ++i) {
      origins.push_back({Uniform(-20, 20), 0.3f, Uniform(-20, 20)});
      float a = Uniform(0, 6.2831853f);
      dirs.push_back({std::cos(a), 0, std::sin(a)});
    }
  }
};

void Cast(benchmark::State& state, RayYard& y, float length) {
  std::int64_t hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRays; ++i) {
      ms::RaycastHit hit;
      hits += ms::Physics::Raycast(y.origins[i], y.dirs[i], hit, length);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kRays);
  state.counters["hit_fraction"] =
      static_cast<double>(hits) / static_cast<double>(state.iterations() * kRays);
}

void BM_RaycastDown(benchmark::State& state) {
  RayYard y(state.range(0) != 0);
  y.Downward();
  Cast(state, y, 1.f);
}
BENCHMARK(BM_RaycastDown)->ArgName("meshGround")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RaycastHorizontal(benchmark::State& state) {
  RayYard y(state.range(0) != 0);
  y.Horizontal();
  Cast(state, y, 0.5f);
}
BENCHMARK(BM_RaycastHorizontal)->ArgName("meshGround")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One object moved, then one ray: the ray pays the walk over the yard's colliders.
void BM_RaycastAfterMove(benchmark::State& state) {
  RayYard y(false);
  y.Downward();
  int i = 0;
  std::int64_t hits = 0;
  for (auto _ : state) {
    y.mover->GetTransform().SetPosition({0, 0.5f + 0.001f * static_cast<float>(i & 1), 0});
    ms::RaycastHit hit;
    hits += ms::Physics::Raycast(y.origins[i % kRays], y.dirs[i % kRays], hit, 1.f);
    ++i;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastAfterMove);

void BM_PhysicsFrame(benchmark::State& state) {
  RayYard y(false);
  for (int i = 0; i < 8; ++i) {
    ms::GameObject* z = ms::CreateObject("Sector");
    z->GetTransform().SetPosition({-15.f + 10.f * static_cast<float>(i % 4), 1, i < 4 ? -10.f : 10.f});
    auto* c = z->AddComponent<ms::BoxCollider>();
    c->size = {10, 2, 20};
    c->isTrigger = true;
  }
  std::vector<ms::RigidBody*> bags;
  for (int i = 0; i < 6; ++i) {
    ms::GameObject* b = ms::CreateObject("Bag");
    b->GetTransform().SetPosition({y.Uniform(-15, 15), 1, y.Uniform(-15, 15)});
    b->AddComponent<ms::BoxCollider>()->size = ms::Vec3(0.5f);
    bags.push_back(b->AddComponent<ms::RigidBody>());
  }
  ms::GameObject* p = ms::CreateObject("Player");
  p->SetTag("Player");
  auto* cc = p->AddComponent<ms::CharacterController>();
  const float dt = 1 / 30.f;
  float vy = 0, angle = 0;
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 60 == 0) bags[static_cast<size_t>(frame / 60) % bags.size()]->AddImpulse({0, 5, 2});
    angle += 0.02f;
    if (cc->IsGrounded() && vy < 0) vy = 0;
    cc->Move(ms::Vec3(std::cos(angle), 0, std::sin(angle)) * (7.5f * dt));
    vy += -9.81f * dt;
    cc->Move({0, vy * dt, 0});
    y.world.RunFrame(dt);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
