#pragma once
// A flat yard of leaves for the per-leaf pass benchmarks: an 80 x 80 lawn (a 200 x 200 ground
// box, top at 0) with `n` leaves lying 0.01 above it, split over `systems` leaf systems as a
// level's sectors split them (level 3: 12,600 leaves in 16 systems). `all` is a copy of every
// leaf record, the source of the memcpy baseline.
#include <cstdint>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/random.h"

namespace ms::bench {

inline constexpr int kLevel3Leaves = 12600;
inline constexpr int kLevel3Systems = 16;

// The leaf records a pass may change, kept to be put back after each iteration so that every
// iteration meets the same yard. `near(position)` picks the leaves to keep.
class KeptLeaves {
 public:
  template <class Near>
  KeptLeaves(const std::vector<ParticleSystem*>& systems, Near near) {
    for (ParticleSystem* ps : systems)
      for (int i = 0; i < ps->ParticleCount(); ++i) {
        const Particle& p = ps->Live()[static_cast<size_t>(i)];
        if (near(p.position)) kept_.push_back({ps, i, p});
      }
  }
  void PutBack() const {
    for (const Kept& k : kept_) k.ps->SetParticle(k.index, k.record);
  }
  size_t size() const { return kept_.size(); }

 private:
  struct Kept {
    ParticleSystem* ps;
    int index;
    Particle record;
  };
  std::vector<Kept> kept_;
};

struct Yard {
  engine::World world;
  std::vector<ParticleSystem*> systems;
  std::vector<Particle> all;
  int leaves = 0;

  // `spread` is the half-size of the square the leaves lie in, centred on the origin.
  Yard(int n, int nSystems, float spread = 40.f) : leaves(n) {
    GameObject* g = CreateObject("Ground");
    g->GetTransform().SetPosition(Vec3(0, -0.5f, 0));
    g->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
    for (int s = 0; s < nSystems; ++s) {
      const int per = n / nSystems + (s < n % nSystems ? 1 : 0);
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
    world.RunFrame(1.f / 30.f);
  }

  std::vector<Ref<ParticleSystem>> Refs() const { return {systems.begin(), systems.end()}; }
  std::uint64_t Rays() { return world.Get<engine::PhysicsWorld>().RayCount(); }
};

}  // namespace ms::bench
