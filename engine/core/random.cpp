// Seeded random numbers: the world's generator and the free functions of platform/random.h.
#include "platform/random.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random_service.h"

namespace ms::engine {

RandomService::RandomService() { Seed(World::Current().Options().seed); }

void RandomService::Seed(std::uint64_t seed) {
  // The state is filled by splitmix64 from the seed, as xoshiro's authors advise: every seed,
  // 0 included, gives a well-mixed, non-zero state.
  std::uint64_t x = seed;
  for (std::uint64_t& word : s_) {
    x += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word = z ^ (z >> 31);
  }
}

float RandomService::Unit() {
  // The top 24 bits over 2^24 - 1: 0 and 1 are both reachable, and the division is exact
  // enough that every result is a float in [0, 1].
  return static_cast<float>(static_cast<double>(Next() >> 40) / 16777215.0);
}

int RandomService::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(Below(span)));
}

Quat RandomService::Rotation() {
  // Shoemake, "Uniform random rotations" (Graphics Gems III): three uniforms in [0, 1).
  constexpr double kTwoPi = 6.283185307179586476925;
  constexpr double kInv53 = 1.0 / 9007199254740992.0;  // 2^-53
  double u1 = static_cast<double>(Next() >> 11) * kInv53;
  double u2 = static_cast<double>(Next() >> 11) * kInv53;
  double u3 = static_cast<double>(Next() >> 11) * kInv53;
  double a = std::sqrt(1.0 - u1), b = std::sqrt(u1);
  double x = a * std::sin(kTwoPi * u2), y = a * std::cos(kTwoPi * u2);
  double z = b * std::sin(kTwoPi * u3), w = b * std::cos(kTwoPi * u3);
  return glm::normalize(Quat(static_cast<float>(w), static_cast<float>(x),
                             static_cast<float>(y), static_cast<float>(z)));
}

}  // namespace ms::engine

namespace ms::Random {

namespace {
engine::RandomService& Gen() { return engine::World::Current().Get<engine::RandomService>(); }
}  // namespace

void Seed(std::uint64_t seed) { Gen().Seed(seed); }
float Range(float a, float b) { return Gen().Range(a, b); }
int Below(int bound) {
  return bound <= 0 ? 0 : static_cast<int>(Gen().Below(static_cast<std::uint64_t>(bound)));
}
int Range(int lo, int hi) { return Gen().Range(lo, hi); }
Quat Rotation() { return Gen().Rotation(); }

}  // namespace ms::Random
