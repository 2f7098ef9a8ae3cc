#include "Scripts/LeafPhysics/LeafCustomPhysics.h"
#include "Scripts/Sectors/LeafParticles.h"

#include <algorithm>
#include <cmath>

#include "Scripts/GameLayers.h"
#include "Scripts/LeafPhysics/LeafPlacement.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "platform/random.h"

namespace ms {

namespace {
using leaves::kCollectedAlpha;
constexpr float kRestSqrSpeed = 0.000001f;

bool Moving(const Particle& p) {
  return p.startColor.a != kCollectedAlpha && math::SqrMagnitude(p.velocity) > kRestSqrSpeed;
}
}  // namespace

void LeafCustomPhysics::OnAfterUpdate() { Step(Time::DeltaTime()); }

void LeafCustomPhysics::Step(float dt) {
  ParticleSystem* ps = leafSystem.Get();
  if (!ps) return;
  // Leaves at rest and taken leaves are passed over where they lie (a colour test and a
  // velocity read per leaf); a moving leaf is stepped in a copy and written back alone.
  const Particle* live = ps->Live().data();
  const int n = ps->ParticleCount();
  const Vec3 up = math::kUp;
  const LevelDescriptor* level = LevelDescriptor::Current;
  for (int i = 0; i < n; ++i) {
    if (!Moving(live[i])) continue;
    Particle p = live[i];
    // A leaf blown off the level (past its edge, or through to below its ground) is put back
    // on the ground of its own sector, so that no leaf is ever lost. Until free ground is
    // found it keeps moving and is tried again next frame.
    if (level && !level->InPlayableBounds(p.position)) {
      if (leaves::PutBackOnGround(*ps, p, LayerMask::Of(GameLayer::Ground), groundLayer)) ++leavesPutBack;
      ps->SetParticle(i, p);
      continue;
    }
    const Vec3 v = p.velocity;
    float vy = v.y - gravity * dt;
    const float k = math::Clamp01(1.f - drag * dt);
    float hx = v.x * k;
    float hz = v.z * k;

    if (hx * hx + hz * hz > 0.001f) {
      const float s = std::sqrt(hx * hx + hz * hz);
      const Vec3 dir = s > 0.00001f ? Vec3(hx / s, 0, hz / s) : Vec3(0);
      RaycastHit wall;
      if (Physics::Raycast(p.position + up * 0.1f, dir, wall, s * dt + 0.2f, groundLayer)) {
        p.position = Vec3(wall.point.x + wall.normal.x * 0.05f, p.position.y,
                          wall.point.z + wall.normal.z * 0.05f);
        const float d = -2.f * (hx * wall.normal.x + hz * wall.normal.z);
        hx = (hx + wall.normal.x * d) * 0.4f;
        hz = (hz + wall.normal.z * d) * 0.4f;
        if (vy > 0) vy *= 0.3f;
      }
    }

    RaycastHit ground;
    if (Physics::Raycast(p.position + up * 0.1f, -up, ground, 1.f, groundLayer) &&
        (ground.distance - 0.1f) <= std::fabs(vy * dt) + 0.02f) {
      const float r = Random::Range(0.01f, 0.08f);
      p.position = ground.point + ground.normal * r;
      if (hx * hx + hz * hz < 0.02f) {
        hx = 0;
        hz = 0;
        vy = 0;
      } else {
        vy = 0;
      }
    }
    p.velocity = Vec3(hx, vy, hz);
    ps->SetParticle(i, p);
  }
}

}  // namespace ms
