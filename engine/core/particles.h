#pragma once
// The particle step of a world: every particle system that has been created in it steps once
// per frame, in the particle phase (after OnAfterUpdate), while it is enabled and active.
//
// Systems join in their OnCreate and leave when they are destroyed; a disabled or inactive
// system stays listed but is skipped. Stepping allocates nothing.
#include <memory>
#include <vector>

#include "platform/event.h"  // world.h uses Event
#include "engine/core/world.h"
#include "platform/particles.h"

namespace ms::engine {

class ParticleService : public Service {
 public:
  // Adds a system to the step (a second call for the same system does nothing).
  void Register(ParticleSystem* system);
  int RegisteredCount() const { return static_cast<int>(systems_.size()); }

  void OnParticles(float dt) override;
  void OnComponentDestroyed(Component* c) override;

 private:
  struct Entry {
    ParticleSystem* system;
    std::shared_ptr<Liveness> life;  // read before touching `system`
  };
  std::vector<Entry> systems_;
};

}  // namespace ms::engine
