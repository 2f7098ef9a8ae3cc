#include "Scripts/UI/Wayfinding.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Sectors/Sector.h"
#include "platform/input.h"
#include "platform/options.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace ms::wayfinding {

const char* ArrowFor(Vec2 dir) {
  static const char* const kArrows[8] = {"→", "↗", "↑", "↖", "←", "↙", "↓", "↘"};
  if (dir.x == 0 && dir.y == 0) return kArrows[2];
  float a = std::atan2(dir.y, dir.x);  // 0 = right, counter-clockwise
  if (a < 0) a += 2 * math::kPi;
  const int i = static_cast<int>(std::floor(a / (math::kPi / 4) + 0.5f)) % 8;
  return kArrows[i];
}

namespace {
// The target's direction on the ground seen from a body facing `forward`: x right, y ahead.
Vec2 GroundDirection(Vec3 forward, Vec3 d) {
  Vec2 f(forward.x, forward.z);
  const float len = std::sqrt(f.x * f.x + f.y * f.y);
  f = len > 1e-6f ? f / len : Vec2(0, 1);
  // Left-handed, y up: the right of a body facing +z is +x.
  const Vec2 right(f.y, -f.x);
  return Vec2(d.x * right.x + d.z * right.y, d.x * f.x + d.z * f.y);
}
}  // namespace

Bearing BearingTo(Vec3 from, Vec3 forward, Vec3 target) {
  Bearing b;
  const Vec3 d = target - from;
  b.distance = std::sqrt(d.x * d.x + d.z * d.z);
  b.arrow = ArrowFor(GroundDirection(forward, d));
  return b;
}

Bearing BearingToSector(Vec3 from, Vec3 forward, const Sector& sector) {
  const BoxCollider* box = sector.Object().GetComponent<BoxCollider>();
  if (!box) return BearingTo(from, forward, sector.GetTransform().Position());
  // The player's position in the box's own frame, clamped into the box: the nearest point.
  const Transform& t = sector.GetTransform();
  const Vec3 local = t.InverseTransformPoint(from);
  const Vec3 half = 0.5f * box->size;
  const Vec3 lo = box->center - half, hi = box->center + half;
  const bool inside = local.x >= lo.x && local.x <= hi.x && local.z >= lo.z && local.z <= hi.z;
  Bearing b = BearingTo(from, forward, t.TransformPoint(box->center));
  if (inside) {
    b.distance = 0;
    b.inside = true;
    return b;
  }
  const Vec3 nearest = t.TransformPoint(glm::clamp(local, lo, hi));
  const Vec3 d = nearest - from;
  b.distance = std::sqrt(d.x * d.x + d.z * d.z);
  return b;
}

ScreenPoint ProjectToScreen(Vec3 target, Vec2 canvasSize, float margin) {
  ScreenPoint out;
  Camera* cam = Camera::Main();
  if (!cam) return out;
  const Transform& t = cam->GetTransform();
  float fov = cam->fieldOfView;
  for (GameObject* o = &cam->Object(); o; o = o->ParentObject()) {
    const VirtualCamera* vc = o->GetComponent<VirtualCamera>();
    if (vc && vc->ActiveAndEnabled()) {
      fov = vc->fieldOfView;
      break;
    }
  }
  fov = std::clamp(fov + Options::FieldOfView() - Options::kDefaultFieldOfView, 10.f, 150.f);
  const Vec3 d = target - t.Position();
  const float x = glm::dot(d, t.Right()), y = glm::dot(d, t.Up()), z = glm::dot(d, t.Forward());
  const float tanY = std::tan(fov * 0.5f * math::kPi / 180.f);
  const float aspect = canvasSize.y > 0 ? canvasSize.x / canvasSize.y : 16.f / 9.f;
  const Vec2 half = canvasSize * 0.5f;
  const Vec2 inner(std::max(half.x - margin, 1.f), std::max(half.y - margin, 1.f));
  if (z > 0.05f) {
    const Vec2 ndc(x / (z * tanY * aspect), y / (z * tanY));
    const Vec2 p(ndc.x * half.x, ndc.y * half.y);
    if (std::abs(p.x) <= inner.x && std::abs(p.y) <= inner.y) {
      out.offset = p;
      out.onScreen = true;
      const float len = std::sqrt(p.x * p.x + p.y * p.y);
      out.direction = len > 1e-4f ? p / len : Vec2(0, 1);
      return out;
    }
  }
  // Off screen or behind: the way to turn, pushed out to the edge. Behind the camera, the side
  // still says which way to turn; straight behind reads as down.
  Vec2 v(x / (tanY * aspect), y / tanY);
  if (z <= 0.05f) {
    if (std::abs(v.x) < 1e-3f) v.x = 0;
    v.y = std::min(v.y, 0.f);
    if (v.x == 0 && v.y == 0) v.y = -1;
    // Put the point at the side: a target behind is never shown at the top or bottom middle.
    if (v.x != 0) v.x = (v.x > 0 ? 1.f : -1.f) * std::max(std::abs(v.x), std::abs(v.y) + 1.f);
  }
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  out.direction = len > 1e-6f ? v / len : Vec2(0, -1);
  const float sx = std::abs(out.direction.x) > 1e-6f ? inner.x / std::abs(out.direction.x) : 1e9f;
  const float sy = std::abs(out.direction.y) > 1e-6f ? inner.y / std::abs(out.direction.y) : 1e9f;
  out.offset = out.direction * std::min(sx, sy);
  return out;
}

}  // namespace ms::wayfinding
