#pragma once
// Seeded random numbers. One generator for the whole game; headless runs seed it from
// --seed (default 1) so that a script gives the same result every time.
#include <cstdint>

#include "platform/math.h"

namespace ms::Random {

void Seed(std::uint64_t seed);
// Uniform in [a, b], both ends included.
float Range(float a, float b);
// Uniform integer in [0, bound); 0 when bound <= 0.
int Below(int bound);
// Uniform integer in [lo, hi); lo when hi <= lo.
int Range(int lo, int hi);
// A uniformly distributed rotation.
Quat Rotation();

}  // namespace ms::Random
