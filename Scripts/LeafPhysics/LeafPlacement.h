#pragma once
// Where a leaf may lie: never inside or under a solid (a leaf there could never be reached),
// and a leaf that has left its place is put back on the ground of its own system's area.
#include "platform/particles.h"
#include "platform/physics.h"

namespace ms::leaves {

// How far above a leaf a solid still counts as covering it (taller than any prop).
inline constexpr float kCoverHeight = 12.f;

// How near a solid a leaf's centre may lie: nearer, the leaf is half inside it.
inline constexpr float kClearance = 0.004f;

// Whether a solid collider on `solids` lies over the point, or the point lies within kClearance
// of one: the leaf would be inside a prop, a wall or a building, against its side, or under it.
bool Covered(Vec3 point, LayerMask solids);

// Puts the leaf on the ground (`ground`) at a random point of the system's emission area that
// no solid covers: lying 0.01 to 0.02 above the surface, tilted to it, at rest. Tries a few
// points; returns false (the leaf unchanged) when none of them found free ground.
bool PutBackOnGround(const ParticleSystem& system, Particle& p, LayerMask ground, LayerMask solids);

}  // namespace ms::leaves
