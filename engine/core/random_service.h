#pragma once
// The world's random number generator, behind platform/random.h.
//
// One generator per world, seeded from WorldOptions::seed when first used. Every value is
// derived from the raw 64-bit output here (no std::uniform_*_distribution, whose results differ
// between standard libraries), so a seed gives the same game on every machine.
#include <algorithm>
#include <cstdint>

#include "engine/core/world.h"
#include "platform/math.h"

namespace ms::engine {

class RandomService : public Service {
 public:
  RandomService();  // seeded from World::Current().Options().seed
  explicit RandomService(std::uint64_t seed) { Seed(seed); }

  void Seed(std::uint64_t seed);
  // The next raw 64-bit output.
  std::uint64_t Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }
  // Uniform in [0, 1], both ends included (24 bits: every float step of the unit range).
  float Unit();
  // Uniform in [a, b] (or [b, a]), both ends included. Inline: an emission draws eight a leaf.
  float Range(float a, float b) {
    const double u = static_cast<double>(Next() >> 40) / 16777215.0;
    const double v = static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * u;
    // Rounding to float can step just past an end; the ends are part of the range.
    return std::clamp(static_cast<float>(v), std::min(a, b), std::max(a, b));
  }
  // Uniform integer in [0, bound) with no modulo bias; 0 when bound is 0.
  std::uint64_t Below(std::uint64_t bound) {
    if (bound == 0) return 0;
    // Reject the low values that would make some results one draw more likely than others.
    const std::uint64_t threshold = (0 - bound) % bound;  // 2^64 mod bound
    for (;;) {
      const std::uint64_t x = Next();
      if (x >= threshold) return x % bound;
    }
  }
  // Uniform integer in [lo, hi); lo when hi <= lo.
  int Range(int lo, int hi);
  // A uniformly distributed rotation (Shoemake's method).
  Quat Rotation();

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  // xoshiro256** (Blackman and Vigna): small, fast, and the same bits everywhere.
  std::uint64_t s_[4] = {};
};

}  // namespace ms::engine
