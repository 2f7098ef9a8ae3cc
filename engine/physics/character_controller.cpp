// Character controller movement: an upright capsule moved by sweeps against solid colliders.
//
// One Move:
//   1. push the capsule out of anything it has come to overlap (a body fell onto it, the game
//      placed it a little inside the ground);
//   2. horizontal part: while grounded, lift by up to stepOffset, slide along what is hit
//      (walls count only with their horizontal normal; walkable slopes are climbed), then put
//      the capsule down again by as much as it was lifted plus stepOffset (so it follows
//      steps and ramps down); landing on a face steeper than slopeLimit undoes the step;
//   3. vertical part: falling stops on walkable ground (no creeping down gentle slopes) and
//      slides down steeper faces; rising stops at ceilings.
// The capsule keeps kSkin away from what it touches.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace ms::engine {

using physics::FromBt;
using physics::Mode;
using physics::ToBt;

namespace {

constexpr float kSkin = 0.01f;
constexpr int kSlideIterations = 4;
const Vec3 kDown(0, -1, 0);
const Vec3 kUp(0, 1, 0);

struct SweepHit {
  bool hit = false;
  float distance = 0;
  Vec3 normal{0};
};

// The nearest solid the capsule meets on its way (Bullet's cast already lets it leave or
// glide along surfaces it touches).
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  SweepCallback() {
    m_collisionFilterGroup = -1;
    m_collisionFilterMask = -1;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      normal = n;
    }
    return r.m_hitFraction;
  }
  btVector3 normal{0, 0, 0};
};

// The deepest overlap of the capsule with a solid, as the push that ends it.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  explicit PenetrationCallback(const btCollisionObject* self) : self_(self) {
    m_collisionFilterGroup = -1;
    m_collisionFilterMask = -1;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != self_ && o->hasContactResponse();
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    if (d >= -1e-4f || -d <= depth) return 0;
    // The normal points from the second object towards the first.
    btVector3 n = cp.m_normalWorldOnB;
    if (w0->getCollisionObject() != self_) n = -n;
    depth = -d;
    push = FromBt(n);
    return 0;
  }
  const btCollisionObject* self_;
  float depth = 0;
  Vec3 push{0};
};

struct Mover {
  btDiscreteDynamicsWorld& world;
  CharacterController::Impl& cc;
  float cosSlope;

  SweepHit Sweep(Vec3 from, Vec3 dir, float length) const {
    SweepHit h;
    if (!(length > 0)) return h;
    btTransform a(btQuaternion::getIdentity(), ToBt(from));
    btTransform b(btQuaternion::getIdentity(), ToBt(from + dir * length));
    SweepCallback cb;
    world.convexSweepTest(cc.sweep.get(), a, b, cb, 0.f);
    if (!cb.hasHit()) return h;
    h.hit = true;
    h.distance = cb.m_closestHitFraction * length;
    btVector3 n = cb.normal;
    if (n.length2() > 0) n.normalize();
    h.normal = FromBt(n);
    return h;
  }

  Vec3 Recover(Vec3 p) const {
    for (int i = 0; i < 4; ++i) {
      cc.probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
      PenetrationCallback cb(&cc.probe);
      world.contactTest(&cc.probe, cb);
      if (cb.depth <= 0) break;
      p += cb.push * (cb.depth + 0.5f * kSkin);
    }
    return p;
  }

  bool Walkable(Vec3 n) const { return n.y >= cosSlope; }

  // Moves by `delta`, sliding along what is hit. `horizontal`: steep faces act as vertical
  // walls, so a walk never climbs them. Sets `below` when walkable ground was touched.
  Vec3 Slide(Vec3 p, Vec3 delta, bool horizontal, bool& below) const {
    Vec3 remaining = delta;
    for (int it = 0; it < kSlideIterations; ++it) {
      float len = glm::length(remaining);
      if (len < 1e-6f) break;
      Vec3 dir = remaining / len;
      SweepHit h = Sweep(p, dir, len + kSkin);
      if (!h.hit) {
        p += remaining;
        break;
      }
      float move = std::clamp(h.distance - kSkin, 0.f, len);
      p += dir * move;
      Vec3 n = h.normal;
      if (Walkable(n)) below = true;
      remaining = dir * (len - move);
      if (horizontal && !Walkable(n)) {
        n.y = 0;
        float nl = glm::length(n);
        if (nl < 1e-4f) break;
        n /= nl;
      }
      remaining -= n * glm::dot(remaining, n);
      if (glm::dot(remaining, delta) <= 0) break;  // never slide back against the move
    }
    return p;
  }

  Vec3 Fall(Vec3 p, float drop, bool& below) const {
    SweepHit h = Sweep(p, kDown, drop + kSkin);
    if (!h.hit) return p + kDown * drop;
    float move = std::clamp(h.distance - kSkin, 0.f, drop);
    p += kDown * move;
    if (Walkable(h.normal)) {
      below = true;
      return p;
    }
    // Too steep to stand on: slide down along it with what is left of the drop.
    Vec3 rest = kDown * (drop - move);
    rest -= h.normal * glm::dot(rest, h.normal);
    bool ignored = false;
    return Slide(p, rest, false, ignored);
  }

  Vec3 Walk(Vec3 p, Vec3 horizontal, float stepOffset, bool grounded, bool& below) const {
    if (!grounded || stepOffset <= 0) return Slide(p, horizontal, true, below);
    SweepHit up = Sweep(p, kUp, stepOffset + kSkin);
    float lift = up.hit ? std::clamp(up.distance - kSkin, 0.f, stepOffset) : stepOffset;
    bool slid = false;
    Vec3 q = Slide(p + kUp * lift, horizontal, true, slid);
    SweepHit down = Sweep(q, kDown, lift + stepOffset + kSkin);
    if (down.hit && Walkable(down.normal)) {
      below = true;
      return q + kDown * std::clamp(down.distance - kSkin, 0.f, lift + stepOffset);
    }
    if (down.hit) return Slide(p, horizontal, true, below);  // the step ends on a steep face
    return q + kDown * lift;                                  // walked off an edge: fall later
  }
};

}  // namespace

bool PhysicsWorld::MoveController(CharacterController& cc, Vec3 delta) {
  Collider::Impl* ci = static_cast<Collider&>(cc).impl();
  CharacterController::Impl* ki = cc.impl();
  if (!ci || ci->world != this || !ki) return false;
  SyncMoved();
  if (ci->mode != Mode::Sensor) return false;

  Transform& t = cc.GetTransform();
  const physics::Pose pose = physics::ReadPose(t);
  const Vec3 as = glm::abs(pose.scale);
  const float r = std::max(std::fabs(cc.radius) * std::max(as.x, as.z), 1e-3f);
  const float h = std::max(std::fabs(cc.height) * as.y, 2 * r);
  if (!ki->sweep || ki->radius != r || ki->height != h) {
    ki->sweep = std::make_unique<btCapsuleShape>(r, h - 2 * r);
    ki->probe.setCollisionShape(ki->sweep.get());
    ki->radius = r;
    ki->height = h;
  }
  const float slope = std::clamp(cc.slopeLimit, 0.f, 90.f);
  Mover mover{Bullet(), *ki, std::cos(slope * math::kPi / 180.f) - 1e-4f};

  const Vec3 start = pose.position + pose.rotation * (cc.center * pose.scale);
  const bool wasGrounded = cc.IsGrounded();
  // A player standing on still ground falls by the same step each frame and stays where he
  // was: the sweeps are not done again while nothing they could meet has changed.
  CharacterController::Impl::LastMove& last = ki->last;
  const bool same = last.valid && last.contents == s_->contents && last.pose == pose &&
                    last.center == cc.center && last.delta == delta && last.radius == r &&
                    last.height == h && last.slopeLimit == slope &&
                    last.stepOffset == cc.stepOffset && last.wasGrounded == wasGrounded;
  Vec3 p = start;
  bool below = false;
  if (same) {
    p = last.end;
    below = last.below;
  } else {
    p = mover.Recover(start);
    const Vec3 horizontal(delta.x, 0, delta.z);
    if (glm::dot(horizontal, horizontal) > 1e-12f)
      p = mover.Walk(p, horizontal, cc.stepOffset, wasGrounded, below);
    if (delta.y < 0) {
      p = mover.Fall(p, -delta.y, below);
    } else if (delta.y > 0) {
      bool ignored = false;
      p = mover.Slide(p, Vec3(0, delta.y, 0), false, ignored);
    } else if (!below) {
      SweepHit g = mover.Sweep(p, kDown, 2 * kSkin);
      below = g.hit && mover.Walkable(g.normal);
    }
  }

  if (p != start) t.SetPosition(pose.position + (p - start));
  // The sensor follows at once, so trigger volumes and the next query see the new place.
  const physics::Pose before = ci->pose;
  physics::ReadPose(t, ci->pose, ci->poseAt);
  if (!(ci->pose == before)) {
    ci->object->setWorldTransform(physics::WorldOf(*ci));
    Bullet().updateSingleAabb(ci->object.get());
    ++s_->contents;
  }
  last = {true, pose, cc.center, delta, r, h, slope, cc.stepOffset, wasGrounded, s_->contents, p, below};
  return below;
}

}  // namespace ms::engine
