#pragma once
// Leaves are the live particles of the level's leaf systems. Every consumer reads them where
// they lie (ParticleSystem::Live) and writes back only the leaves it changed; what they share
// is the collected mark.
#include <cstdint>

#include "platform/particles.h"

namespace ms::leaves {

// A leaf taken by a tool (flying to the bag) has start-colour alpha exactly this.
inline constexpr std::uint8_t kCollectedAlpha = 254;
inline bool IsCollected(const Particle& p) { return p.startColor.a == kCollectedAlpha; }

}  // namespace ms::leaves
