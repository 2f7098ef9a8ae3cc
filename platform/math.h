#pragma once
// Vectors, quaternions and the helpers the game uses on them (glm underneath).
//
// Conventions, fixed here once for the whole game:
// - +X is right, +Y is up, +Z is forward: a left-handed frame as the player sees it.
// - Angles are in degrees wherever the game sees them.
// - A positive rotation about +Y turns forward (+Z) toward right (+X); a positive rotation
//   about +X tilts forward (+Z) down toward -Y; a positive rotation about +Z turns up (+Y)
//   toward -X.
// - Quaternion products apply right to left: (a * b) * v rotates v by b, then by a.
// - Euler angles (x, y, z) compose as yaw(y) * pitch(x) * roll(z): roll first, then pitch,
//   then yaw. EulerAngles() gives them back, each in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace ms {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// An RGBA colour with float channels 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

namespace math {

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr float kMaxFloat = std::numeric_limits<float>::max();  // 3.4028235e38
inline constexpr float kPi = 3.14159265358979323846f;

inline Quat Identity() { return Quat(1, 0, 0, 0); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// 0 at a, 1 at b, clamped; 0 when a == b.
inline float InverseLerp(float a, float b, float v) {
  return a == b ? 0.f : Clamp01((v - a) / (b - a));
}
inline float SqrMagnitude(Vec3 v) { return glm::dot(v, v); }
inline float Magnitude(Vec3 v) { return std::sqrt(glm::dot(v, v)); }
// The unit vector of v, or the zero vector when |v| <= 0.00001.
inline Vec3 Normalized(Vec3 v) {
  float m = Magnitude(v);
  return m > 1e-5f ? v / m : Vec3(0);
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
// Degrees between two directions (0 when either is zero).
float Angle(Vec3 from, Vec3 to);

// Rotation of `degrees` about `axis` (normalised here).
Quat AngleAxis(float degrees, Vec3 axis);
// From Euler angles in degrees, composed as yaw(y) * pitch(x) * roll(z).
Quat Euler(float xDeg, float yDeg, float zDeg);
inline Quat Euler(Vec3 deg) { return Euler(deg.x, deg.y, deg.z); }
// Back to Euler angles in degrees, each in [0, 360).
Vec3 EulerAngles(Quat q);
// The shortest rotation that turns direction `from` onto direction `to`.
Quat FromToRotation(Vec3 from, Vec3 to);
// The rotation whose forward (+Z) is `forward` and whose up is as near `up` as it can be.
// Identity for a zero forward.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
// Spherical interpolation, t clamped to 0..1, along the shorter arc.
Quat Slerp(Quat a, Quat b, float t);
// Normalised linear interpolation, t clamped to 0..1, along the shorter arc.
Quat Nlerp(Quat a, Quat b, float t);
inline Quat Inverse(Quat q) { return glm::inverse(q); }
// Brings an angle in degrees into [0, 360).
float Repeat360(float deg);

}  // namespace math
}  // namespace ms
