#include "Scripts/Tools/LeafBlower/LeafBlower.h"
#include "Scripts/Sectors/LeafParticles.h"
#include "platform/particle_scan.h"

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
constexpr float kPad = 0.01f;
bool SegmentMayCross(Vec3 a, Vec3 d, const WorldBox& box) {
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

// One frame's blowing: the nozzle, the cone, the pushes, the obstacles within reach.
struct LeafBlower::Gust {
  Vec3 o, f;
  float R2, dt, force;
  Vec3 lift, up;  // the lift, and the step from a leaf to the point its shielding ray aims at
  ConeTest cone;
  bool narrow;
  LayerMask mask;
  const std::vector<WorldBox>& obstacles;

  // Whether the line from the nozzle to the point above a leaf meets an obstacle; casts the
  // ray only when it crosses one's box.
  bool Shielded(const Particle& leaf) const {
    const Vec3 toM = (leaf.position + up) - o;
    for (const WorldBox& box : obstacles)
      if (SegmentMayCross(o, toM, box)) {
        RaycastHit hit;
        return Physics::Raycast(o, toM, hit, math::Magnitude(toM), mask);
      }
    return false;
  }
  // One leaf as the rule has it: false when it is out of reach, out of the cone or shielded;
  // otherwise true with its new velocity.
  bool Push(const Particle& leaf, Vec3& velocity) const {
    const Vec3 d = leaf.position - o;
    const float d2 = glm::dot(d, d);
    if (!(d2 < R2)) return false;
    const float fd = glm::dot(f, d);
    // Below 90 degrees a leaf clearly behind the nozzle's plane is outside: fd < -1e-15
    // means |f||d| >= 1e-15 too, so its angle is over 90 degrees by the exact rule as well.
    if (narrow && fd < -1e-15f) return false;
    if (!cone.Inside(fd, d2)) return false;
    // Shielded when anything on the obstacle layers lies between the nozzle and a point just
    // above the leaf (so the floor it rests on does not count).
    if (Shielded(leaf)) return false;
    const Vec3 h = math::Normalized(Vec3(d.x, 0.f, d.z));
    const float k = 1.f - d2 / R2;
    velocity = leaf.velocity + (h * force + lift) * (k * dt);
    return true;
  }
};

void LeafBlower::BlowLeaves() {
  if (ToolManager* tm = ToolManager::Instance; tm && (tm->isBusy || tm->isHoldingBag)) return;
  const Transform* nz = nozzle.Get();
  if (!nz) return;
  const Vec3 o = nz->Position();
  // The obstacles a shielding ray could meet this frame: every ray runs from the nozzle to a
  // point 0.1 above a leaf within blowRadius, so inside this box.
  const float reach = blowRadius + 0.1f;
  Physics::ObstacleBoxes(WorldBox{o - Vec3(reach), o + Vec3(reach)}, obstacleLayer, _obstacles);
  const Gust g{o,
               nz->Forward(),
               blowRadius * blowRadius,
               Time::DeltaTime(),
               blowForce,
               math::kUp * liftForce,
               math::kUp * 0.1f,
               ConeTest(nz->Forward(), blowAngle),
               blowAngle < 90.f,
               obstacleLayer,
               _obstacles};
  for (size_t s = 0; s < leafSystems.size(); ++s) {
    ParticleSystem* ps = leafSystems[s].Get();
    if (!ps) continue;
    const Particle* p = ps->Live().data();
    const int n = ps->ParticleCount();
    int i = 0;
#if MS_PARTICLE_SCAN_SSE
    // One look at each leaf where it lies, four neighbours at a time: a group with no leaf
    // within reach is passed over at once, the others meet the exact rule together (the same
    // operations on each leaf, so the same results).
    i = PushFours(g, *ps);
#else
    // Most of a yard lies beyond the reach and is sifted out first.
    _near.clear();
    ForEachParticleWithin(p, n, o, g.R2, [this](int k) { _near.push_back(k); });
    for (const int k : _near) {
      Vec3 v;
      if (g.Push(p[k], v)) ps->SetParticleVelocity(k, v);
    }
    i = n;
#endif
    for (; i < n; ++i) {
      Vec3 v;
      if (g.Push(p[i], v)) ps->SetParticleVelocity(i, v);
    }
  }
}

#if MS_PARTICLE_SCAN_SSE
// The rule of Gust::Push on the leaves four neighbours at a time, in the same single-precision
// operations in the same order (so each leaf gets exactly the velocity Push gives it). The rare
// leaf whose angle lies in the thin band around the cone's edge goes to Push itself, and so
// does shielding. Returns how many leaves it took (a multiple of four; the rest are left).
int LeafBlower::PushFours(const Gust& g, ParticleSystem& ps) {
  const Particle* const live = ps.Live().data();
  const int count = ps.ParticleCount() / 4 * 4;
  const __m128 ox = _mm_set1_ps(g.o.x), oy = _mm_set1_ps(g.o.y), oz = _mm_set1_ps(g.o.z);
  const __m128 fx = _mm_set1_ps(g.f.x), fy = _mm_set1_ps(g.f.y), fz = _mm_set1_ps(g.f.z);
  const __m128 R2 = _mm_set1_ps(g.R2), zero = _mm_setzero_ps();
  const __m128 behind = _mm_set1_ps(-1e-15f), tiny = _mm_set1_ps(1e-5f), one = _mm_set1_ps(1.f);
  const __m128 ff = _mm_set1_ps(g.cone.ff), lo = _mm_set1_ps(g.cone.lo), hi = _mm_set1_ps(g.cone.hi);
  const __m128 signBit = _mm_set1_ps(-0.f);
  const __m128 force = _mm_set1_ps(g.force), dt = _mm_set1_ps(g.dt);
  const __m128 lx = _mm_set1_ps(g.lift.x), ly = _mm_set1_ps(g.lift.y), lz = _mm_set1_ps(g.lift.z);
  const __m128 ux = _mm_set1_ps(g.up.x), uy = _mm_set1_ps(g.up.y), uz = _mm_set1_ps(g.up.z);
  const int narrow = g.narrow ? 0xF : 0;
  // The obstacles' boxes grown by the pad once, not once a group.
  _padded.clear();
  for (const WorldBox& box : g.obstacles)
    _padded.push_back({box.min - Vec3(kPad), box.max + Vec3(kPad)});
  const std::vector<WorldBox>& padded = _padded;
  for (int first = 0; first < count; first += 4) {
    const Particle* p = live + first;
    // Position of the four leaves, a coordinate to a register (the first four floats of each
    // record: x, y, z and one more, unused).
    __m128 px = _mm_loadu_ps(&p[0].position.x), py = _mm_loadu_ps(&p[1].position.x);
    __m128 pz = _mm_loadu_ps(&p[2].position.x), pw = _mm_loadu_ps(&p[3].position.x);
    _MM_TRANSPOSE4_PS(px, py, pz, pw);
    const __m128 dx = _mm_sub_ps(px, ox);
    const __m128 dy = _mm_sub_ps(py, oy);
    const __m128 dz = _mm_sub_ps(pz, oz);
    const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
    // Most groups of a yard lie beyond the reach: nothing more to do for them.
    const int inReach = _mm_movemask_ps(_mm_cmplt_ps(d2, R2));
    if (inReach == 0) continue;
    const __m128 fd = _mm_add_ps(_mm_add_ps(_mm_mul_ps(fx, dx), _mm_mul_ps(fy, dy)), _mm_mul_ps(fz, dz));
    const int ahead = inReach & ~(narrow & _mm_movemask_ps(_mm_cmplt_ps(fd, behind)));
    // ConeTest::Inside's two clear cases; the band between them is left to Push.
    const __m128 sq = _mm_mul_ps(fd, _mm_andnot_ps(signBit, fd));
    const __m128 scaled = _mm_mul_ps(ff, d2);
    const int clearIn = _mm_movemask_ps(_mm_cmpgt_ps(sq, _mm_mul_ps(hi, scaled)));
    const int clearOut = _mm_movemask_ps(_mm_cmplt_ps(sq, _mm_mul_ps(lo, scaled)));
    const int inside = ahead & clearIn;
    const int band = ahead & ~clearIn & ~clearOut;
    if ((inside | band) == 0) continue;
    __m128 vx = _mm_loadu_ps(&p[0].velocity.x), vy = _mm_loadu_ps(&p[1].velocity.x);
    __m128 vz = _mm_loadu_ps(&p[2].velocity.x), vw = _mm_loadu_ps(&p[3].velocity.x);
    _MM_TRANSPOSE4_PS(vx, vy, vz, vw);
    // math::Normalized of the level direction, then the push of Push. Its height is 0 / m,
    // which is +0 wherever the direction is level enough to divide by (and 0 elsewhere).
    const __m128 m = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(zero, zero)),
                                            _mm_mul_ps(dz, dz)));
    const __m128 level = _mm_cmpgt_ps(m, tiny);
    const __m128 hx = _mm_and_ps(level, _mm_div_ps(dx, m));
    const __m128 hy = zero;
    const __m128 hz = _mm_and_ps(level, _mm_div_ps(dz, m));
    const __m128 kdt = _mm_mul_ps(_mm_sub_ps(one, _mm_div_ps(d2, R2)), dt);
    alignas(16) float out[3][4];
    _mm_store_ps(out[0], _mm_add_ps(vx, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(hx, force), lx), kdt)));
    _mm_store_ps(out[1], _mm_add_ps(vy, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(hy, force), ly), kdt)));
    _mm_store_ps(out[2], _mm_add_ps(vz, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(hz, force), lz), kdt)));
    // The leaves whose shielding line may cross an obstacle: the line's own box first, as
    // SegmentMayCross begins; only those go on to its full test (and perhaps a ray).
    int mayCross = 0;
    if (!padded.empty()) {
      const __m128 tx = _mm_sub_ps(_mm_add_ps(px, ux), ox);
      const __m128 ty = _mm_sub_ps(_mm_add_ps(py, uy), oy);
      const __m128 tz = _mm_sub_ps(_mm_add_ps(pz, uz), oz);
      const __m128 bx = _mm_add_ps(ox, tx), by = _mm_add_ps(oy, ty), bz = _mm_add_ps(oz, tz);
      const __m128 lox = _mm_min_ps(ox, bx), hix = _mm_max_ps(ox, bx);
      const __m128 loy = _mm_min_ps(oy, by), hiy = _mm_max_ps(oy, by);
      const __m128 loz = _mm_min_ps(oz, bz), hiz = _mm_max_ps(oz, bz);
      for (const WorldBox& box : padded) {
        // Apart on an axis when max(a, b) < min - pad or min(a, b) > max + pad.
        const __m128 apart = _mm_or_ps(
            _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(hix, _mm_set1_ps(box.min.x)), _mm_cmpgt_ps(lox, _mm_set1_ps(box.max.x))),
                      _mm_or_ps(_mm_cmplt_ps(hiy, _mm_set1_ps(box.min.y)), _mm_cmpgt_ps(loy, _mm_set1_ps(box.max.y)))),
            _mm_or_ps(_mm_cmplt_ps(hiz, _mm_set1_ps(box.min.z)), _mm_cmpgt_ps(loz, _mm_set1_ps(box.max.z))));
        mayCross |= ~_mm_movemask_ps(apart) & 0xF;
        if (mayCross == 0xF) break;
      }
    }
    if (band == 0 && (mayCross & inside) == 0) {
      // The common case: each leaf clearly in the cone or clearly out, none shielded.
      for (int l = 0; l < 4; ++l)
        if (inside >> l & 1) ps.SetParticleVelocity(first + l, Vec3(out[0][l], out[1][l], out[2][l]));
      continue;
    }
    for (int l = 0; l < 4; ++l) {
      if (band >> l & 1) {
        Vec3 v;
        if (g.Push(p[l], v)) ps.SetParticleVelocity(first + l, v);
      } else if ((inside >> l & 1) && !((mayCross >> l & 1) && g.Shielded(p[l]))) {
        ps.SetParticleVelocity(first + l, Vec3(out[0][l], out[1][l], out[2][l]));
      }
    }
  }
  return count;
}
#endif

}  // namespace ms
