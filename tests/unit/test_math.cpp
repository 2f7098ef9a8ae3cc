// Rotation conventions against hand-computed values.
#include <gtest/gtest.h>

#include "platform/math.h"

using namespace ms;

namespace {
// The tolerance applies to each component. The default suits unit vectors; callers comparing
// degrees pass 1e-3.
void ExpectVec(Vec3 a, Vec3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, AxesAndPositiveRotations) {
  struct Case {
    Vec3 euler;
    Vec3 v;
    Vec3 expected;
  };
  // In the last row, pitching by 30 takes forward to (0, -0.5, 0.866), and yawing by 90 then moves
  // z onto x. Yawing first would give (1, 0, 0), which pitch can't move.
  const Case cases[] = {
      {{0, 90, 0}, math::kForward, math::kRight},       // yaw right
      {{90, 0, 0}, math::kForward, -math::kUp},         // pitch down
      {{0, 0, 90}, math::kUp, -math::kRight},           // roll
      {{0, 180, 0}, math::kRight, -math::kRight},
      {{30, 90, 0}, math::kForward, Vec3(0.8660254f, -0.5f, 0)},  // pitch first, then yaw
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectVec(math::Euler(c.euler) * c.v, c.expected);
  }
}

TEST(Math, EulerRoundTripInZeroTo360) {
  // Pitches stay within 90 degrees of level (350 is -10), because steeper ones have a second set
  // of angles: (100, 0, 0) equals (80, 180, 180).
  const Vec3 angles[] = {{10, 20, 30}, {350, 5, 0}, {0, 270, 0}, {45, 0, 300}, {80, 190, 10}};
  for (Vec3 a : angles) {
    Vec3 back = math::EulerAngles(math::Euler(a));
    SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
    ExpectVec(back, a, 1e-3f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.f);
      EXPECT_LT(back[i], 360.f);
    }
  }
  ExpectVec(math::EulerAngles(math::Euler(-10, -90, 0)), Vec3(350, 270, 0), 1e-3f);
}

TEST(Math, FromToLookAndInterpolation) {
  Quat s = math::FromToRotation(math::kUp, math::kRight);
  ExpectVec(s * math::kUp, math::kRight);
  // Opposite vectors have a zero cross product, so the axis is a free choice and only the turned
  // vector is checked.
  Quat flip = math::FromToRotation(math::kUp, -math::kUp);
  ExpectVec(flip * math::kUp, -math::kUp);
  Quat look = math::LookRotation(Vec3(1, 0, 1));
  ExpectVec(look * math::kForward, glm::normalize(Vec3(1, 0, 1)));
  ExpectVec(look * math::kUp, math::kUp);
  Quat half = math::Slerp(math::Identity(), math::Euler(0, 90, 0), 0.5f);
  ExpectVec(math::EulerAngles(half), Vec3(0, 45, 0), 1e-3f);
  // Unclamped, a factor of 2 would give 180 degrees.
  Quat clamped = math::Slerp(math::Identity(), math::Euler(0, 90, 0), 2.f);
  ExpectVec(math::EulerAngles(clamped), Vec3(0, 90, 0), 1e-3f);
  Quat n = math::Nlerp(math::Identity(), math::Euler(0, 90, 0), 1.f);
  ExpectVec(n * math::kForward, math::kRight);
  ExpectVec(math::Inverse(look) * (look * Vec3(1, 2, 3)), Vec3(1, 2, 3));
  EXPECT_NEAR(math::Angle(math::kForward, math::kRight), 90.f, 1e-4f);
  // Vectors of zero or tiny length have no usable direction; the results are exact zeros, not NaN.
  EXPECT_EQ(math::Angle(Vec3(0), math::kRight), 0.f);
  EXPECT_EQ(math::Normalized(Vec3(1e-6f, 0, 0)), Vec3(0));
}
