#include "Scripts/LeafPhysics/LeafPlacement.h"

#include "platform/random.h"
#include "platform/scene.h"

namespace ms::leaves {

namespace {
constexpr int kTries = 24;
// The area's points are looked for ground from this far above and below them.
constexpr float kReach = 3.f;
}  // namespace

bool Covered(Vec3 point, LayerMask solids) {
  // A spot at a solid's foot that the ray from above misses (it comes down just beside the
  // side) still lies in the solid when the solid is that near.
  if (Physics::CheckSphere(point, kClearance, solids)) return true;
  RaycastHit hit;
  if (!Physics::Raycast(point + math::kUp * kCoverHeight, -math::kUp, hit, kCoverHeight, solids)) return false;
  // The leaf's own surface lies below the point; anything met before it is above the leaf.
  return hit.distance < kCoverHeight - 0.005f;
}

bool PutBackOnGround(const ParticleSystem& system, Particle& p, LayerMask ground, LayerMask solids) {
  const ParticleSpawnShape& area = system.shape;
  const Transform& t = system.GetTransform();
  for (int i = 0; i < kTries; ++i) {
    // One draw a statement, z first, as the leaves are first laid out (ParticleSystem::Emit):
    // the same seed puts them back in the same spots in every build.
    const float dz = Random::Range(-0.5f, 0.5f);
    const float dy = Random::Range(-0.5f, 0.5f);
    const float dx = Random::Range(-0.5f, 0.5f);
    const Vec3 local = area.boxCenter + Vec3(area.boxSize.x * dx, area.boxSize.y * dy, area.boxSize.z * dz);
    const Vec3 at = t.TransformPoint(local);
    RaycastHit hit;
    if (!Physics::Raycast(at + math::kUp * kReach, -math::kUp, hit, 2 * kReach, ground)) continue;
    const Vec3 spot = hit.point + hit.normal * Random::Range(0.01f, 0.02f);
    if (Covered(spot, solids)) continue;
    p.position = spot;
    p.velocity = Vec3(0);
    const Quat surface = math::FromToRotation(math::kUp, hit.normal);
    p.rotation3D = math::EulerAngles(surface * math::Euler(Vec3(0, p.rotation3D.y, 0)));
    return true;
  }
  return false;
}

}  // namespace ms::leaves
