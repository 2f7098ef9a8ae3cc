#include "Scripts/LeafPhysics/LeafDropper.h"

#include <algorithm>

#include "Scripts/LeafPhysics/LeafPlacement.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "platform/random.h"

namespace ms {

LeafDropper* LeafDropper::Instance = nullptr;

void LeafDropper::OnCreate() { Instance = this; }
void LeafDropper::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LeafDropper::SetLeafDropper(const std::vector<Ref<ParticleSystem>>& particleSystems,
                                 float height, bool isFromData) {
  const float h = isFromData ? raycastFromData : (height == 0 ? raycastBase : height);
  raycastTemp = h;
  leafsSystem = particleSystems;
  StartRoutine(Drop(h));
}

Routine LeafDropper::Drop(float hight) {
  co_await EndOfFrame();
  co_await WaitSeconds(0.5);
  // The systems held now (a later SetLeafDropper may have replaced them).
  const std::vector<Ref<ParticleSystem>> systems = leafsSystem;
  for (const Ref<ParticleSystem>& s : systems) DropLeavesToGround(s.Get(), hight);
}

void LeafDropper::DropLeavesToGround(ParticleSystem* leafSystem, float hight) {
  if (!leafSystem) return;
  if (hight == 0) hight = raycastBase;
  raycastTemp = hight;
  // Each leaf is settled in a copy and written back alone: no copy of the whole system.
  const int n = leafSystem->ParticleCount();
  const Vec3 down = -math::kUp;
  const LevelDescriptor* level = LevelDescriptor::Current;
  for (int i = 0; i < n; ++i) {
    Particle p = leafSystem->Live()[static_cast<size_t>(i)];
    RaycastHit hit;
    if (!Physics::Raycast(p.position + math::kUp * raycastTemp, down, hit, 2 * raycastTemp,
                          groundLayer)) {
      // A leaf restored from off the level (a record kept while it fell) comes back.
      if (level && !level->InPlayableBounds(p.position) &&
          leaves::PutBackOnGround(*leafSystem, p, groundLayer, solidLayer))
        leafSystem->SetParticle(i, p);
      continue;
    }
    const float r = Random::Range(0.01f, 0.02f);
    p.position = hit.point + hit.normal * r;
    const Quat surface = math::FromToRotation(math::kUp, hit.normal);
    p.rotation3D = math::EulerAngles(surface * math::Euler(p.rotation3D));
    // A leaf that came down inside or under a solid (a tree, a bench, a building) could never
    // be reached: it goes to a free spot of its own area instead.
    if (solidLayer.bits != 0 && leaves::Covered(p.position, solidLayer))
      leaves::PutBackOnGround(*leafSystem, p, groundLayer, solidLayer);
    leafSystem->SetParticle(i, p);
  }
}

}  // namespace ms
