#pragma once
// The world's random number generator, behind platform/random.h.
//
// One generator per world, seeded from WorldOptions::seed when first used. Every value is
// derived from the raw 64-bit output here (no std::uniform_*_distribution, whose results differ
// between standard libraries), so a seed gives the same game on every machine.
#include <cstdint>
#include <random>

#include "engine/core/world.h"
#include "platform/math.h"

namespace ms::engine {

class RandomService : public Service {
 public:
  RandomService();  // seeded from World::Current().Options().seed
  explicit RandomService(std::uint64_t seed) : gen_(seed) {}

  void Seed(std::uint64_t seed) { gen_.seed(seed); }
  std::uint64_t Next() { return gen_(); }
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
  std::mt19937_64 gen_;  // its output sequence is fixed by the C++ standard
};

}  // namespace ms::engine
