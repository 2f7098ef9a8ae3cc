// Seeded random numbers: inclusive float bounds, unbiased integers, uniform rotations, and
// the same sequence for the same seed.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "platform/random.h"

namespace {

using ms::engine::World;
using ms::engine::WorldOptions;

WorldOptions Seeded(std::uint64_t seed) {
  WorldOptions o;
  o.seed = seed;
  return o;
}

// A mix of every kind of draw, as a game frame would make them.
std::vector<double> Draws(int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(ms::Random::Range(-5.f, 5.f));
    out.push_back(ms::Random::Below(1000));
    out.push_back(ms::Random::Range(-3, 7));
    ms::Quat q = ms::Random::Rotation();
    out.push_back(q.w);
    out.push_back(q.x);
  }
  return out;
}

TEST(Random, SameSeedSameSequenceDifferentSeedsDiffer) {
  std::vector<double> a, b, c;
  {
    World w(Seeded(42));
    a = Draws(200);
  }
  {
    World w(Seeded(42));
    b = Draws(200);
  }
  {
    World w(Seeded(43));
    c = Draws(200);
  }
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(Random, SeedRestartsTheSequence) {
  std::vector<double> fresh, reseeded;
  {
    World w(Seeded(7));
    fresh = Draws(50);
  }
  {
    World w(Seeded(1));
    Draws(13);
    ms::Random::Seed(7);
    reseeded = Draws(50);
  }
  EXPECT_EQ(fresh, reseeded);
}

TEST(Random, EachWorldHasItsOwnGenerator) {
  World outer(Seeded(5));
  float first = ms::Random::Range(0.f, 1.f);
  {
    World inner(Seeded(5));
    EXPECT_EQ(ms::Random::Range(0.f, 1.f), first);
  }
  World again(Seeded(5));
  EXPECT_EQ(ms::Random::Range(0.f, 1.f), first);
}

// Scenario results hang on these numbers: they must never change from one machine, compiler
// or standard library to another. They were worked out apart from this code, from the
// published xoshiro256** and splitmix64 algorithms.
TEST(Random, RecordedSequenceForSeedOne) {
  World w(Seeded(1));
  std::vector<int> got;
  for (int i = 0; i < 8; ++i) got.push_back(ms::Random::Below(100));
  EXPECT_EQ(got, (std::vector<int>{57, 22, 0, 83, 71, 62, 86, 29}));
  EXPECT_FLOAT_EQ(ms::Random::Range(0.f, 1.f), 0.867152512f);
}

TEST(Random, FloatRangeIncludesBothEnds) {
  World w(Seeded(3));
  // Two adjacent floats: each end comes up about half the time, and nothing else does.
  const float lo = 1.f, hi = std::nextafter(1.f, 2.f);
  int los = 0, his = 0;
  for (int i = 0; i < 400; ++i) {
    float v = ms::Random::Range(lo, hi);
    ASSERT_TRUE(v == lo || v == hi) << v;
    (v == lo ? los : his)++;
  }
  EXPECT_GT(los, 100);
  EXPECT_GT(his, 100);
  EXPECT_EQ(ms::Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, FloatRangeStaysWithinBoundsEitherWayRound) {
  World w(Seeded(4));
  double sum = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    float v = ms::Random::Range(0.85f, 1.15f);
    ASSERT_GE(v, 0.85f);
    ASSERT_LE(v, 1.15f);
    float r = ms::Random::Range(5.f, -3.f);
    ASSERT_GE(r, -3.f);
    ASSERT_LE(r, 5.f);
    sum += r;
  }
  EXPECT_NEAR(sum / n, 1.0, 0.1);
}

TEST(Random, IntegersCoverTheirRangeEvenly) {
  World w(Seeded(5));
  int counts[6] = {};
  const int n = 60000;
  for (int i = 0; i < n; ++i) {
    int v = ms::Random::Below(6);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
    counts[v]++;
  }
  for (int c : counts) EXPECT_NEAR(c, n / 6, n / 60);
  bool sawLo = false, sawTop = false;
  for (int i = 0; i < 1000; ++i) {
    int v = ms::Random::Range(-2, 2);  // -2, -1, 0, 1
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 2);
    sawLo |= v == -2;
    sawTop |= v == 1;
  }
  EXPECT_TRUE(sawLo && sawTop);
}

TEST(Random, IntegerEdgeCases) {
  World w(Seeded(6));
  EXPECT_EQ(ms::Random::Below(0), 0);
  EXPECT_EQ(ms::Random::Below(-4), 0);
  EXPECT_EQ(ms::Random::Below(1), 0);
  EXPECT_EQ(ms::Random::Range(3, 3), 3);
  EXPECT_EQ(ms::Random::Range(9, 2), 9);
  for (int i = 0; i < 100; ++i) {
    int v = ms::Random::Range(INT_MIN, INT_MAX);  // the span does not fit an int
    ASSERT_LT(v, INT_MAX);
    int b = ms::Random::Below(INT_MAX);
    ASSERT_GE(b, 0);
    ASSERT_LT(b, INT_MAX);
  }
}

TEST(Random, RotationsAreUnitAndUniform) {
  World w(Seeded(8));
  // Unit quaternions uniform over their sphere have, in every component, mean 0 and fourth
  // moment 1/8 (normalised cube samples give 0.107, uniform Euler angles 0.117); turned
  // directions average to nothing.
  const int n = 40000;
  double m4[4] = {}, mean[4] = {};
  ms::Vec3 dir(0);
  for (int i = 0; i < n; ++i) {
    ms::Quat q = ms::Random::Rotation();
    ASSERT_NEAR(glm::length(q), 1.0f, 1e-5f);
    const double c[4] = {q.w, q.x, q.y, q.z};
    for (int k = 0; k < 4; ++k) {
      m4[k] += c[k] * c[k] * c[k] * c[k];
      mean[k] += c[k];
    }
    dir += q * ms::Vec3(0, 0, 1);
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(m4[k] / n, 0.125, 0.004) << "component " << k;
    EXPECT_NEAR(mean[k] / n, 0.0, 0.01) << "component " << k;
  }
  EXPECT_LT(glm::length(dir) / n, 0.02f);
}

}  // namespace
