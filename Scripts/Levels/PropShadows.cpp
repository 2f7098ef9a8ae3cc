#include "Scripts/Levels/PropShadows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace ms {

namespace {

// The box the shapes under `o` fill in the world; false when there are none.
bool ShapesBox(const GameObject& o, Vec3& lo, Vec3& hi) {
  std::vector<ShapeRenderer*> shapes;
  o.GetComponentsInChildren<ShapeRenderer>(shapes, true);
  lo = Vec3(INFINITY);
  hi = Vec3(-INFINITY);
  for (const ShapeRenderer* s : shapes) {
    const Mat4 m = s->GetTransform().LocalToWorld() * glm::translate(Mat4(1), s->center) * glm::scale(Mat4(1), s->size);
    const Vec3 mid(m[3]);
    const Vec3 half = ShapeWorldHalfExtent(m, s->shape);
    lo = glm::min(lo, mid - half);
    hi = glm::max(hi, mid + half);
  }
  return !shapes.empty();
}

bool Solid(const GameObject& o) {
  const Collider* c = o.GetComponent<Collider>();
  return c && !c->isTrigger;
}

int Add(GameObject& o) {
  if (o.GetComponent<ContactShadow>()) return 0;
  Vec3 lo, hi;
  if (!ShapesBox(o, lo, hi) || !CastsContactShadow(hi.x - lo.x, hi.z - lo.z, hi.y - lo.y)) return 0;
  o.AddComponent<ContactShadow>();
  return 1;
}

int Walk(GameObject& o) {
  // A solid object is one prop with everything below it.
  if (Solid(o)) return Add(o);
  int n = 0;
  Transform& t = o.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) n += Walk(t.Child(i)->Object());
  return n;
}

}  // namespace

bool CastsContactShadow(float width, float depth, float height) {
  if (!(height >= 0.3f)) return false;  // ground, paths, ramps, curbs: flat
  // A building or a hill: its walls meet the ground over more than a blob can show.
  const float shorter = std::min(width, depth), longer = std::max(width, depth);
  return shorter <= 4.5f && longer <= 30.f;
}

int AddPropShadows(GameObject& level, const LevelDescriptor* descriptor) {
  int n = 0;
  if (descriptor) {
    // Trash cans and vacuums stand as a whole, whatever their parts are made of.
    for (const Ref<Transform>& can : descriptor->trashCans)
      if (can) n += Add(can->Object());
    for (const Ref<StationaryVacuum>& v : descriptor->stationaryVacuums)
      if (v) n += Add(v->Object());
  }
  Transform& t = level.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) n += Walk(t.Child(i)->Object());
  return n;
}

}  // namespace ms
