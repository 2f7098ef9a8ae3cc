#pragma once
// The world's random number generator, behind platform/random.h.
//
// One generator per world, seeded from WorldOptions::seed when first used. Every value is
// derived from the raw 64-bit output here (no std::uniform_*_distribution, whose results differ
// between standard libraries), so a seed gives the same game on every machine.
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
  // Uniform in [a, b] (or [b, a]), both ends included.
  float Range(float a, float b);
  // Uniform integer in [0, bound) with no modulo bias; 0 when bound is 0.
  std::uint64_t Below(std::uint64_t bound);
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
