#pragma once
// Finding the few live particles near a point among many, at the speed of reading them.
//
// A pass that touches only the leaves within some reach (a blower's cone, a vacuum's pull)
// spends nearly all its time turning leaves away. ForEachParticleWithin does that sifting four
// particles at a time and hands the pass only the ones that may be within reach; the pass then
// decides each of those with its own exact test, so what it does is the same as if it had
// looked at every particle itself.
#include <cstddef>

#include "platform/math.h"
#include "platform/particles.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define MS_PARTICLE_SCAN_SSE 1
#endif

namespace ms {

// Calls visit(i) in increasing order for every i in [0, count) whose particle lies within
// sqrt(r2) of `centre`: every particle with |position - centre|^2 < r2 is visited. A few just
// outside (by a relative 1e-5 of r2, far above the rounding of the distance) may be visited
// too: the caller's own test settles them. Particles with a NaN coordinate are never visited.
// `visit` must not add, remove or replace particles (SetParticle / SetParticleVelocity on the
// visited index are fine).
template <class Visit>
void ForEachParticleWithin(const Particle* live, int count, Vec3 centre, float r2, Visit&& visit) {
  if (!(r2 > 0.f)) return;  // nothing lies strictly within a radius of 0
  // Widened so that no particle the caller's own rounding puts inside is left out.
  const float wide = r2 * (1.f + 1e-5f) + 1e-30f;
  int i = 0;
#if MS_PARTICLE_SCAN_SSE
  static_assert(sizeof(Particle) >= 4 * sizeof(float), "a particle record starts with its position");
  const __m128 cx = _mm_set1_ps(centre.x), cy = _mm_set1_ps(centre.y), cz = _mm_set1_ps(centre.z);
  const __m128 lim = _mm_set1_ps(wide);
  for (; i + 4 <= count; i += 4) {
    // The first four floats of each record: position x, y, z and one more (unused).
    __m128 a = _mm_loadu_ps(&live[i].position.x);
    __m128 b = _mm_loadu_ps(&live[i + 1].position.x);
    __m128 c = _mm_loadu_ps(&live[i + 2].position.x);
    __m128 d = _mm_loadu_ps(&live[i + 3].position.x);
    const __m128 ab0 = _mm_unpacklo_ps(a, b);  // ax bx ay by
    const __m128 cd0 = _mm_unpacklo_ps(c, d);  // cx dx cy dy
    const __m128 ab1 = _mm_unpackhi_ps(a, b);  // az bz .. ..
    const __m128 cd1 = _mm_unpackhi_ps(c, d);  // cz dz .. ..
    const __m128 dx = _mm_sub_ps(_mm_movelh_ps(ab0, cd0), cx);
    const __m128 dy = _mm_sub_ps(_mm_movehl_ps(cd0, ab0), cy);
    const __m128 dz = _mm_sub_ps(_mm_movelh_ps(ab1, cd1), cz);
    const __m128 d2 =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
    int near = _mm_movemask_ps(_mm_cmplt_ps(d2, lim));
    while (near) {
      const int k = __builtin_ctz(static_cast<unsigned>(near));
      visit(i + k);
      near &= near - 1;
    }
  }
#endif
  for (; i < count; ++i) {
    const Vec3 d = live[i].position - centre;
    if (glm::dot(d, d) < wide) visit(i);
  }
}

}  // namespace ms
