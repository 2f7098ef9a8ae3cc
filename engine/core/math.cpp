// Quaternion and Euler helpers in the game's conventions (see platform/math.h).
#include "platform/math.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace ms::math {

namespace {
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;
}  // namespace

float Repeat360(float deg) {
  float r = std::fmod(deg, 360.f);
  if (r < 0) r += 360.f;
  // fmod keeps the sign, so -90 becomes 270 above. A tiny negative such as -1e-9 plus 360 rounds
  // to 360 itself, which this line turns into 0.
  if (r >= 360.f) r -= 360.f;
  return r;
}

float Angle(Vec3 from, Vec3 to) {
  float d = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (d < 1e-15f) return 0.f;
  // Rounding can push the quotient just past 1, where acos gives NaN.
  return std::acos(Clamp(glm::dot(from, to) / d, -1.f, 1.f)) * kRad2Deg;
}

Quat AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = Normalized(axis);
  if (n == Vec3(0)) return Identity();
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat Euler(float xDeg, float yDeg, float zDeg) {
  // The rightmost factor acts first: z, then x, then y. EulerAngles relies on this order.
  return AngleAxis(yDeg, kUp) * AngleAxis(xDeg, kRight) * AngleAxis(zDeg, kForward);
}

Vec3 EulerAngles(Quat q) {
  q = glm::normalize(q);
  // Rotation matrix of q; with q = Ry * Rx * Rz:
  //   m[2][1] (row 1, col 2) = -sin(x)
  glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
  float sx = -m[2][1];
  sx = Clamp(sx, -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  // Near a pitch of 90 degrees either way, cos(x) vanishes and both arguments of these atan2 calls
  // approach 0, so yaw and roll cannot be told apart.
  if (std::fabs(sx) < 0.9999999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put everything into yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Repeat360(x * kRad2Deg), Repeat360(y * kRad2Deg), Repeat360(z * kRad2Deg)};
}

Quat FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = Normalized(from), b = Normalized(to);
  if (a == Vec3(0) || b == Vec3(0)) return Identity();
  return glm::rotation(a, b);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = Normalized(forward);
  if (f == Vec3(0)) return Identity();
  Vec3 r = glm::cross(up, f);
  // Normalizing so short a cross product would divide by almost zero.
  if (SqrMagnitude(r) < 1e-12f) {
    // Forward parallel to up: pick any right axis.
    r = glm::cross(std::fabs(f.x) < 0.9f ? kRight : kForward, f);
    r = glm::cross(glm::cross(f, r), f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  // b and -b are the same rotation; flipping the sign takes the shorter way round.
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(glm::slerp(a, b, t));
}

Quat Nlerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  // Besides choosing the shorter way, this keeps the blend of two unit quaternions well away from
  // zero length, which the normalize below needs.
  if (glm::dot(a, b) < 0) b = -b;
  Quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
         a.z + (b.z - a.z) * t);
  return glm::normalize(r);
}

}  // namespace ms::math
