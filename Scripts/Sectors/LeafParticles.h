#pragma once
// Leaves are the live particles of the level's leaf systems. What every consumer of them
// shares: the collected mark, and one buffer per system sized to that system's maximum count.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/particles.h"
#include "platform/scene.h"

namespace ms::leaves {

// A leaf taken by a tool (flying to the bag) has start-colour alpha exactly this.
inline constexpr std::uint8_t kCollectedAlpha = 254;
inline bool IsCollected(const Particle& p) { return p.startColor.a == kCollectedAlpha; }

// One buffer per system, as long as its maximum particle count; an absent system gets none.
inline std::vector<std::vector<Particle>> MakeBuffers(const std::vector<Ref<ParticleSystem>>& systems) {
  std::vector<std::vector<Particle>> buffers(systems.size());
  for (size_t i = 0; i < systems.size(); ++i)
    if (ParticleSystem* ps = systems[i].Get())
      buffers[i].resize(static_cast<size_t>(std::max(ps->MaxParticles(), 0)));
  return buffers;
}

}  // namespace ms::leaves
