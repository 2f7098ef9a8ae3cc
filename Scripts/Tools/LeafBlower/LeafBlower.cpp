#include "Scripts/Tools/LeafBlower/LeafBlower.h"
#include "Scripts/Sectors/LeafParticles.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/UI/CursorColorManager.h"

namespace ms {

namespace {
template <class Sys>
void SetUp(LeafBlower& b, const std::vector<Sys>& systems) {
  b.leafSystems.assign(systems.begin(), systems.end());
}

// The angle test "angle(f, d) < limit" as the arc cosine decides it. Clear cases are settled
// on squared cosines (no square root, no arc cosine); a thin band around the limit goes
// through the arc cosine itself so the boundary is exactly that of the degrees compare.
struct ConeTest {
  float limitDeg;
  float ff;          // |f|^2
  float lo, hi;      // signed squared cosine of the limit, widened by a margin
  float sqrtFF;
  ConeTest(Vec3 f, float limit) : limitDeg(limit), ff(glm::dot(f, f)), sqrtFF(std::sqrt(ff)) {
    const float c = std::cos(limit * math::kPi / 180.f);
    const float sc = c * std::fabs(c);
    constexpr float kMargin = 1e-3f;
    lo = sc - kMargin;
    hi = sc + kMargin;
  }
  bool Inside(float fd, float d2) const {
    const float scaled = ff * d2;
    const float s = fd * std::fabs(fd);
    if (s > hi * scaled) return true;   // clearly nearer the axis than the limit
    if (s < lo * scaled) return false;  // clearly outside
    const float mag = sqrtFF * std::sqrt(d2);
    if (mag < 1e-15f) return true;      // a leaf at the nozzle: angle 0
    const float a = std::acos(math::Clamp(fd / mag, -1.f, 1.f)) * 180.f / math::kPi;
    return a < limitDeg;
  }
};

// Whether the segment a -> a + d can touch the box grown by a centimetre each way (far more
// than the rounding of a ray cast's own box test, so a segment said to miss really misses).
bool SegmentMayCross(Vec3 a, Vec3 d, const WorldBox& box) {
  constexpr float kPad = 0.01f;
  // First the segment's own box (no division): most leaves are told apart here.
  const Vec3 b = a + d;
  for (int k = 0; k < 3; ++k)
    if (std::max(a[k], b[k]) < box.min[k] - kPad || std::min(a[k], b[k]) > box.max[k] + kPad)
      return false;
  float t0 = 0.f, t1 = 1.f;
  for (int k = 0; k < 3; ++k) {
    const float lo = box.min[k] - kPad, hi = box.max[k] + kPad;
    if (std::fabs(d[k]) < 1e-12f) {
      if (a[k] < lo || a[k] > hi) return false;
      continue;
    }
    const float inv = 1.f / d[k];
    float ta = (lo - a[k]) * inv, tb = (hi - a[k]) * inv;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}
}  // namespace

void LeafBlower::SetLeafBlower(const std::vector<Ref<ParticleSystem>>& systems) {
  SetUp(*this, systems);
}
void LeafBlower::SetLeafBlower(const std::vector<ParticleSystem*>& systems) {
  SetUp(*this, systems);
}

void LeafBlower::OnUpdate() {
  ToolManager* tm = ToolManager::Instance;
  if (tm && tm->currentTool == ToolType::Blower)
    if (CursorColorManager* cursor = CursorColorManager::Instance) cursor->SetGreenColor();
  const bool blowing = tm && tm->isActionHeld && !tm->isBusy && !tm->isHoldingBag;
  if (blowing) {
    if (!_isBlowing) {
      _isBlowing = true;
      if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(SoundType::Blow);
    }
  } else if (_isBlowing) {
    _isBlowing = false;
    if (AudioManager* audio = AudioManager::Instance) audio->StopSound(SoundType::Blow);
  }
  if (_isBlowing) BlowLeaves();
}

void LeafBlower::OnDisable() {
  if (!_isBlowing) return;
  _isBlowing = false;
  if (AudioManager* audio = AudioManager::Instance) audio->StopSound(SoundType::Blow);
}

void LeafBlower::BlowLeaves() {
  if (ToolManager* tm = ToolManager::Instance; tm && (tm->isBusy || tm->isHoldingBag)) return;
  const Transform* nz = nozzle.Get();
  if (!nz) return;
  const Vec3 o = nz->Position();
  const Vec3 f = nz->Forward();
  const float R2 = blowRadius * blowRadius;
  const float dt = Time::DeltaTime();
  const ConeTest cone(f, blowAngle);
  // Below 90 degrees a leaf clearly behind the nozzle's plane is outside: fd < -1e-15 means
  // |f||d| >= 1e-15 too, so its angle is over 90 degrees by the exact rule as well.
  const bool narrow = blowAngle < 90.f;
  const Vec3 lift = math::kUp * liftForce;
  // The obstacles a shielding ray could meet this frame: every ray runs from the nozzle to a
  // point 0.1 above a leaf within blowRadius, so inside this box.
  const float reach = blowRadius + 0.1f;
  Physics::ObstacleBoxes(WorldBox{o - Vec3(reach), o + Vec3(reach)}, obstacleLayer, _obstacles);
  for (size_t s = 0; s < leafSystems.size(); ++s) {
    ParticleSystem* ps = leafSystems[s].Get();
    if (!ps) continue;
    const Particle* p = ps->Live().data();
    const int count = ps->ParticleCount();
    // One look at each leaf where it lies. Reach first: most of a yard lies beyond it, so
    // that branch is well predicted; a cone narrower than a half space rejects everything
    // behind the nozzle on one dot product; then the exact cone test.
    for (int i = 0; i < count; ++i) {
      const Vec3 d = p[i].position - o;
      const float d2 = glm::dot(d, d);
      if (!(d2 < R2)) continue;
      const float fd = glm::dot(f, d);
      if (narrow && fd < -1e-15f) continue;
      if (!cone.Inside(fd, d2)) continue;
      // Shielded when anything on the obstacle layers lies between the nozzle and a point
      // just above the leaf (so the floor it rests on does not count). The ray is cast only
      // when that line crosses an obstacle's box: otherwise it cannot hit.
      const Vec3 m = p[i].position + math::kUp * 0.1f;
      const Vec3 toM = m - o;
      bool mayHit = false;
      for (const WorldBox& box : _obstacles)
        if (SegmentMayCross(o, toM, box)) {
          mayHit = true;
          break;
        }
      RaycastHit hit;
      if (mayHit && Physics::Raycast(o, toM, hit, math::Magnitude(toM), obstacleLayer)) continue;
      const Vec3 h = math::Normalized(Vec3(d.x, 0.f, d.z));
      const float k = 1.f - d2 / R2;
      ps->SetParticleVelocity(i, p[i].velocity + (h * blowForce + lift) * (k * dt));
    }
  }
}

}  // namespace ms
