// The physics world: keeping Bullet in step with the scene, stepping it, ray casts and the
// trigger reports. How components map onto Bullet objects is told in physics_internal.h.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/physics_internal.h"

namespace ms::engine {

using physics::FromBt;
using physics::kTagBody;
using physics::kTagCollider;
using physics::Mode;
using physics::Pose;
using physics::ShapeKind;
using physics::ShapeParams;
using physics::ToBt;

namespace physics {
Pose ReadPose(const Transform& t) { return Pose{t.Position(), t.Rotation(), t.LossyScale()}; }

btTransform WorldOf(const Collider::Impl& ci) {
  const Pose& p = ci.pose;
  switch (ci.kind) {
    case ShapeKind::Mesh:
      return btTransform(ToBt(p.rotation), ToBt(p.position));
    case ShapeKind::Controller:
      return btTransform(btQuaternion::getIdentity(),
                         ToBt(p.position + p.rotation * (ci.params.center * p.scale)));
    default:
      return btTransform(ToBt(p.rotation),
                         ToBt(p.position + p.rotation * (ci.params.center * p.scale)));
  }
}

}  // namespace physics

using physics::WorldOf;

namespace {

// Rays longer than this are cut to it (Bullet works in floats).
constexpr float kMaxRayLength = 1e6f;
// A controller's sensor reaches this far past its swept capsule, so trigger volumes see it
// even where it stands `skin` away from a wall.
constexpr float kSensorSkin = 0.01f;

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}
bool KeyHas(std::uint64_t key, std::uint32_t id) {
  return static_cast<std::uint32_t>(key >> 32) == id || static_cast<std::uint32_t>(key) == id;
}
int LayerBit(int layer) {
  return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0;
}
float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

ShapeKind KindOf(Collider& c) {
  if (dynamic_cast<CharacterController*>(&c)) return ShapeKind::Controller;
  if (dynamic_cast<SphereCollider*>(&c)) return ShapeKind::Sphere;
  if (dynamic_cast<CapsuleCollider*>(&c)) return ShapeKind::Capsule;
  if (dynamic_cast<MeshCollider*>(&c)) return ShapeKind::Mesh;
  return ShapeKind::Box;
}

ShapeParams ReadParams(const Collider::Impl& ci) {
  ShapeParams p;
  switch (ci.kind) {
    case ShapeKind::Box: {
      auto& b = static_cast<const BoxCollider&>(*ci.self);
      p.center = b.center;
      p.size = b.size;
      break;
    }
    case ShapeKind::Sphere: {
      auto& s = static_cast<const SphereCollider&>(*ci.self);
      p.center = s.center;
      p.radius = s.radius;
      break;
    }
    case ShapeKind::Capsule: {
      auto& c = static_cast<const CapsuleCollider&>(*ci.self);
      p.center = c.center;
      p.radius = c.radius;
      p.height = c.height;
      break;
    }
    case ShapeKind::Mesh: {
      auto& m = static_cast<const MeshCollider&>(*ci.self);
      p.meshVertices = m.vertices.size();
      p.meshIndices = m.indices.size();
      break;
    }
    case ShapeKind::Controller: {
      auto& c = static_cast<const CharacterController&>(*ci.self);
      p.center = c.center;
      p.radius = c.radius;
      p.height = c.height;
      break;
    }
  }
  return p;
}

bool WantsTrigger(const Collider::Impl& ci) {
  return ci.kind != ShapeKind::Controller && ci.self->isTrigger;
}

// Copies the triangles of a mesh collider into Bullet (invalid triangles are dropped).
void BuildMesh(Collider::Impl& ci, std::vector<std::unique_ptr<btCollisionShape>>& retired) {
  if (ci.meshShape) retired.push_back(std::move(ci.meshShape));
  ci.meshData.reset();
  ci.meshVertices.clear();
  ci.meshIndices.clear();
  auto& m = static_cast<const MeshCollider&>(*ci.self);
  const int n = static_cast<int>(m.vertices.size());
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    int a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    ci.meshIndices.insert(ci.meshIndices.end(), {a, b, c});
  }
  if (ci.meshIndices.empty()) return;
  ci.meshVertices.reserve(m.vertices.size() * 3);
  for (const Vec3& v : m.vertices) ci.meshVertices.insert(ci.meshVertices.end(), {v.x, v.y, v.z});
  ci.meshData = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(ci.meshIndices.size() / 3), ci.meshIndices.data(),
      static_cast<int>(3 * sizeof(int)), n, ci.meshVertices.data(),
      static_cast<int>(3 * sizeof(btScalar)));
  ci.meshShape = std::make_unique<btBvhTriangleMeshShape>(ci.meshData.get(), true, true);
}

// Builds the collider's shape from its fields and its object's world scale. The old shape goes
// to `retired`: a compound may point at it until its body is rebuilt.
void BuildShape(Collider::Impl& ci, std::vector<std::unique_ptr<btCollisionShape>>& retired) {
  const ShapeParams p = ReadParams(ci);
  const bool meshChanged = ci.kind == ShapeKind::Mesh &&
                           (p.meshVertices != ci.params.meshVertices ||
                            p.meshIndices != ci.params.meshIndices || !ci.meshShape);
  ci.params = p;
  const Vec3 s = ci.pose.scale;
  const Vec3 as = glm::abs(s);
  ci.builtScale = s;
  if (ci.shape) retired.push_back(std::move(ci.shape));
  ci.active = nullptr;
  switch (ci.kind) {
    case ShapeKind::Box: {
      Vec3 he = glm::max(glm::abs(p.size) * as * 0.5f, Vec3(1e-4f));
      ci.shape = std::make_unique<btBoxShape>(ToBt(he));
      break;
    }
    case ShapeKind::Sphere:
      ci.shape = std::make_unique<btSphereShape>(std::max(std::fabs(p.radius) * MaxAbs(s), 1e-4f));
      break;
    case ShapeKind::Capsule:
    case ShapeKind::Controller: {
      float r = std::fabs(p.radius) * std::max(as.x, as.z);
      float h = std::fabs(p.height) * as.y;
      if (ci.kind == ShapeKind::Controller) {
        r += kSensorSkin;
        h += 2 * kSensorSkin;
      }
      r = std::max(r, 1e-4f);
      ci.shape = std::make_unique<btCapsuleShape>(r, std::max(0.f, h - 2 * r));
      break;
    }
    case ShapeKind::Mesh:
      if (meshChanged) BuildMesh(ci, retired);
      if (!ci.meshShape) break;
      if (s == Vec3(1)) {
        ci.active = ci.meshShape.get();
      } else {
        ci.shape = std::make_unique<btScaledBvhTriangleMeshShape>(ci.meshShape.get(), ToBt(s));
      }
      break;
  }
  if (ci.shape) ci.active = ci.shape.get();
  if (ci.active) ci.active->setUserPointer(&ci);
}

btTransform BodyTransform(const RigidBody::Impl& b) {
  return btTransform(ToBt(b.pose.rotation), ToBt(b.pose.position));
}

bool Near(const btTransform& a, const btTransform& b) {
  constexpr btScalar e = 1e-6f;
  if ((a.getOrigin() - b.getOrigin()).length2() > e * e) return false;
  for (int i = 0; i < 3; ++i)
    if ((a.getBasis()[i] - b.getBasis()[i]).length2() > e * e) return false;
  return true;
}

// The collider a Bullet hit names: a collider's own object, or a child of a body's compound.
Collider::Impl* ColliderOfObject(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kTagCollider) return static_cast<Collider::Impl*>(o->getUserPointer());
  if (o->getUserIndex() == kTagBody) {
    auto* shape = static_cast<const btCompoundShape*>(o->getCollisionShape());
    if (childIndex < 0 || childIndex >= shape->getNumChildShapes()) childIndex = 0;
    if (shape->getNumChildShapes() == 0) return nullptr;
    return static_cast<Collider::Impl*>(shape->getChildShape(childIndex)->getUserPointer());
  }
  return nullptr;
}
Collider::Impl* ColliderOfWrapper(const btCollisionObjectWrapper* w) {
  if (void* up = w->getCollisionShape()->getUserPointer()) return static_cast<Collider::Impl*>(up);
  return ColliderOfObject(w->getCollisionObject(), w->m_index);
}

// Nearest hit along a ray, against solid colliders on the mask's layers.
struct RayCallback : btCollisionWorld::RayResultCallback {
  explicit RayCallback(std::uint32_t mask) : mask_(mask) {
    m_collisionFilterGroup = -1;
    m_collisionFilterMask = static_cast<int>(mask);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask_) == 0) return false;
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1
                    ? r.m_localShapeInfo->m_triangleIndex
                    : 0;
    Collider::Impl* c = ColliderOfObject(r.m_collisionObject, child);
    // A body's children may lie on other layers than the body's union.
    if (!c || (LayerBit(c->layer) & static_cast<int>(mask_)) == 0) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    best = c;
    return r.m_hitFraction;
  }
  std::uint32_t mask_;
  btVector3 normal{0, 0, 0};
  Collider::Impl* best = nullptr;
};

// Walks the broadphase along a ray. Boxes (most of a yard) get an exact slab test; every other
// shape goes through Bullet's own ray test for one object.
struct RayWalk : btBroadphaseRayCallback {
  RayWalk(const btVector3& from, const btVector3& to, RayCallback& result)
      : from_(from), to_(to), fromT_(btMatrix3x3::getIdentity(), from),
        toT_(btMatrix3x3::getIdentity(), to), result_(result) {
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (result_.m_closestHitFraction == btScalar(0)) return false;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result_.needsCollision(obj->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = obj->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btScalar fraction;
      btVector3 normal;
      if (RayBox(*obj, static_cast<const btBoxShape&>(*shape), fraction, normal) &&
          fraction < result_.m_closestHitFraction) {
        btCollisionWorld::LocalRayResult r(obj, nullptr, normal, fraction);
        result_.addSingleResult(r, true);
      }
    } else {
      btCollisionWorld::rayTestSingle(fromT_, toT_, obj, shape, obj->getWorldTransform(), result_);
    }
    return true;
  }

  // The segment from_ -> to_ against a box: the entry fraction and the world normal of the
  // face it enters by. A ray starting inside the box does not hit it.
  bool RayBox(const btCollisionObject& obj, const btBoxShape& box, btScalar& fraction,
              btVector3& normal) const {
    const btTransform& t = obj.getWorldTransform();
    const btVector3 o = t.invXform(from_);
    const btVector3 d = t.invXform(to_) - o;
    const btVector3 he = box.getHalfExtentsWithMargin();
    btScalar tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
      if (btFabs(d[i]) < btScalar(1e-12)) {
        if (o[i] < -he[i] || o[i] > he[i]) return false;
        continue;
      }
      btScalar inv = 1 / d[i];
      btScalar t1 = (-he[i] - o[i]) * inv, t2 = (he[i] - o[i]) * inv;
      btScalar s = -1;  // entering through the -he face when moving towards +
      if (t1 > t2) {
        std::swap(t1, t2);
        s = 1;
      }
      if (t1 > tmin) {
        tmin = t1;
        axis = i;
        side = s;
      }
      tmax = std::min(tmax, t2);
      if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin < 0 || tmin > 1) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    fraction = tmin;
    normal = t.getBasis() * n;
    return true;
  }

  btVector3 from_, to_;
  btTransform fromT_, toT_;
  RayCallback& result_;
};

// Every collider overlapping one trigger that the reporting rule lets through.
struct TriggerContacts : btCollisionWorld::ContactResultCallback {
  TriggerContacts(Collider::Impl* self, std::vector<std::pair<Collider::Impl*, Collider::Impl*>>& out)
      : self_(self), out_(out) {
    m_collisionFilterGroup = -1;
    m_collisionFilterMask = -1;
  }
  bool Admits(const Collider::Impl* other) const {
    if (!other || other == self_ || other->mode == Mode::Off) return false;
    if (self_->body && other->body == self_->body) return false;  // one body's own colliders
    return self_->HasBodyOrController() || other->HasBodyOrController();
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self_->object.get()) return false;
    if (o->getUserIndex() == kTagBody) {
      auto* b = static_cast<const RigidBody::Impl*>(o->getUserPointer());
      return b != self_->body && o->hasContactResponse();  // a body without solid colliders
    }
    if (o->getUserIndex() == kTagCollider)
      return Admits(static_cast<const Collider::Impl*>(o->getUserPointer()));
    return false;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0) return 0;
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == self_->object.get() ? w1 : w0;
    Collider::Impl* c = ColliderOfWrapper(other);
    if (Admits(c) && (out_.empty() || out_.back().second != c)) out_.emplace_back(self_, c);
    return 0;
  }
  Collider::Impl* self_;
  std::vector<std::pair<Collider::Impl*, Collider::Impl*>>& out_;
};

void SendReport(GameObject& obj, Collider& other, bool enter, bool skipDestroying) {
  if (skipDestroying && obj.IsBeingDestroyed()) return;
  Ref<GameObject> alive(&obj);
  Ref<Collider> otherAlive(&other);
  // By index: a handler may add components to the object.
  for (std::size_t i = 0; alive && otherAlive && i < obj.Components().size(); ++i) {
    Component* c = obj.Components()[i].get();
    if (!c) continue;
    if (enter)
      c->OnTriggerEnter(other);
    else
      c->OnTriggerLeave(other);
  }
}

// Hands out reports. The list is taken over first: handlers may disable colliders, which
// queues more reports for the next step.
void Deliver(std::vector<TriggerReport>& list, bool skipDestroying) {
  for (TriggerReport& r : list) {
    Collider* a = r.a.Get();
    Collider* b = r.b.Get();
    if (!a || !b) continue;
    SendReport(a->Object(), *b, r.enter, skipDestroying);
    if ((a = r.a.Get()) && (b = r.b.Get())) SendReport(b->Object(), *a, r.enter, skipDestroying);
  }
}

}  // namespace

bool SimulationPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                   btBroadphaseProxy* p1) const {
  auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
  return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
}

// ---------------------------------------------------------------------------------------------
// Placing colliders and bodies in Bullet.

namespace {

struct Placer {
  explicit Placer(PhysicsWorld::State& state) : s(state) {}
  PhysicsWorld::State& s;
  std::vector<RigidBody::Impl*> dirty;                     // bodies whose compound changed
  std::vector<std::unique_ptr<btCollisionShape>> retired;  // freed after the rebuilds

  RigidBody::Impl* FindBody(const Collider::Impl& ci) const {
    if (s.bodies.empty() || ci.kind == ShapeKind::Controller) return nullptr;
    // The answer stands while no body came or went and no object changed parent: the step's
    // check of every collider then walks no parents.
    const std::uint64_t epoch = physics::BodyEpoch(), hierarchy = Transform::HierarchyCounter();
    if (ci.foundEpoch == epoch && ci.foundHierarchy == hierarchy) return ci.foundBody;
    // Each object's own body, found through its component and checked to be one of this world:
    // a walk over every body for every collider made many bodies cost the square of their
    // number (10,000 tied bags).
    RigidBody::Impl* found = nullptr;
    for (const GameObject* o = &ci.self->Object(); o && !found; o = o->ParentObject())
      if (const RigidBody* rb = o->GetComponent<RigidBody>())
        if (RigidBody::Impl* b = rb->impl(); b && b->slot < s.bodies.size() && s.bodies[b->slot] == b) found = b;
    ci.foundBody = found;
    ci.foundEpoch = epoch;
    ci.foundHierarchy = hierarchy;
    return found;
  }

  // Where the collider belongs by its flags and the bodies above it (a collider without a
  // shape, such as an empty mesh, stays Off whatever this says).
  Mode Desired(const Collider::Impl& ci, RigidBody::Impl*& body) const {
    body = FindBody(ci);
    if (ci.kind == ShapeKind::Controller) return Mode::Sensor;
    if (WantsTrigger(ci)) return Mode::Trigger;
    if (ci.kind == ShapeKind::Mesh) {
      body = nullptr;  // static geometry only
      return Mode::Solid;
    }
    return body ? Mode::Child : Mode::Solid;
  }

  void MarkDirty(RigidBody::Impl* b) {
    if (b && b->world && std::find(dirty.begin(), dirty.end(), b) == dirty.end())
      dirty.push_back(b);
  }

  void Detach(Collider::Impl& ci) {
    if (ci.mode != Mode::Off) ++s.contents;
    switch (ci.mode) {
      case Mode::Off:
        break;
      case Mode::Solid:
      case Mode::Trigger:
      case Mode::Sensor:
        s.world.removeCollisionObject(ci.object.get());
        break;
      case Mode::Child:
        break;
    }
    if (ci.body) {
      auto& m = ci.body->members;
      m.erase(std::remove(m.begin(), m.end(), &ci), m.end());
      if (ci.mode == Mode::Child) MarkDirty(ci.body);
    }
    ci.mode = Mode::Off;
    ci.body = nullptr;
  }

  void Attach(Collider::Impl& ci, Mode mode, RigidBody::Impl* body) {
    ci.mode = mode;
    ci.body = body;
    ci.trigger = WantsTrigger(ci);
    if (mode == Mode::Off) return;
    ++s.contents;
    if (body) body->members.push_back(&ci);
    if (mode == Mode::Child) {
      MarkDirty(body);
      return;
    }
    if (!ci.object) ci.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *ci.object;
    o.setCollisionShape(ci.active);
    o.setUserPointer(&ci);
    o.setUserIndex(kTagCollider);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (mode != Mode::Solid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setWorldTransform(WorldOf(ci));
    s.world.addCollisionObject(&o, LayerBit(ci.layer), -1);
    // Static objects never wake one another; a body touching them is woken by its own motion.
    o.forceActivationState(ISLAND_SLEEPING);
  }

  // Puts a collider where its fields, flags and scale say it belongs.
  void Place(Collider::Impl& ci) {
    Detach(ci);
    if (ci.params != ReadParams(ci) || ci.builtScale != ci.pose.scale || !ci.active)
      BuildShape(ci, retired);
    RigidBody::Impl* body = nullptr;
    Mode m = Desired(ci, body);
    if (!ci.active) m = Mode::Off;
    Attach(ci, m, body);
  }

  // Whether the collider sits as its fields say (checked at each step, and for new colliders
  // at their first query).
  bool UpToDate(const Collider::Impl& ci) const {
    if (ci.params != ReadParams(ci)) return false;
    if (ci.trigger != WantsTrigger(ci)) return false;
    if (ci.layer != ci.self->Object().Layer()) return false;
    RigidBody::Impl* body = nullptr;
    Mode m = Desired(ci, body);
    if (!ci.active) return ci.mode == Mode::Off;
    return m == ci.mode && body == ci.body;
  }

  void ApplyMassAndGravity(RigidBody::Impl& b) {
    ++s.contents;
    btRigidBody& rb = *b.body;
    b.mass = b.self->mass;
    b.gravity = b.self->useGravity;
    if (b.kinematic) {
      rb.setMassProps(0, btVector3(0, 0, 0));
    } else {
      btScalar m = std::max(b.mass, 1e-4f);
      btVector3 inertia(0, 0, 0);
      if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(m, inertia);
      rb.setMassProps(m, inertia);
      rb.updateInertiaTensor();
    }
    if (b.gravity && !b.kinematic) {
      rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      rb.setGravity(s.world.getGravity());
    } else {
      rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rb.setGravity(btVector3(0, 0, 0));
    }
  }

  // Remakes a body's compound from its child colliders and puts it back into Bullet.
  void RebuildBody(RigidBody::Impl& b) {
    ++s.contents;
    btRigidBody& rb = *b.body;
    btVector3 lv = rb.getLinearVelocity(), av = rb.getAngularVelocity();
    if (rb.isKinematicObject()) lv = av = btVector3(0, 0, 0);  // made dynamic: starts at rest
    if (rb.isInWorld()) s.world.removeRigidBody(&rb);
    physics::ReadPose(b.self->GetTransform(), b.pose, b.poseAt);
    btTransform t = BodyTransform(b);
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);

    btCompoundShape& c = *b.compound;
    while (c.getNumChildShapes() > 0) c.removeChildShapeByIndex(c.getNumChildShapes() - 1);
    int group = 0;
    for (Collider::Impl* m : b.members) {
      if (m->mode != Mode::Child) continue;
      m->local = t.inverse() * WorldOf(*m);
      c.addChildShape(m->local, m->active);
      group |= LayerBit(m->layer);
    }
    c.recalculateLocalAabb();
    const bool solid = c.getNumChildShapes() > 0;
    if (!solid) group = LayerBit(b.self->Object().Layer());
    for (int i = 0; i < c.getNumChildShapes(); ++i)
      static_cast<Collider::Impl*>(c.getChildShape(i)->getUserPointer())->local =
          c.getChildTransform(i);

    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                  btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!solid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb.setCollisionFlags(flags);
    rb.setCollisionShape(&c);
    ApplyMassAndGravity(b);

    if (solid) {
      btVector3 lo, hi;
      c.getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 ext = hi - lo;
      btScalar r = 0.5f * std::min({ext.x(), ext.y(), ext.z()});
      rb.setCcdMotionThreshold(r);
      rb.setCcdSweptSphereRadius(0.8f * r);
    } else {
      rb.setCcdMotionThreshold(0);
    }
    s.world.addRigidBody(&rb, group, -1);
    ApplyMassAndGravity(b);  // addRigidBody resets gravity
    if (b.kinematic) {
      rb.forceActivationState(DISABLE_DEACTIVATION);
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
      rb.forceActivationState(ACTIVE_TAG);
      rb.setDeactivationTime(0);
      rb.setLinearVelocity(lv);
      rb.setAngularVelocity(av);
    }
  }

  void FlushDirty() {
    for (std::size_t i = 0; i < dirty.size(); ++i)
      if (dirty[i]->world) RebuildBody(*dirty[i]);
    dirty.clear();
    retired.clear();
  }

  // Follows an object that moved: its collider's Bullet object or compound child.
  void Move(Collider::Impl& ci) {
    if (ci.mode != Mode::Off) ++s.contents;
    switch (ci.mode) {
      case Mode::Off:
        break;
      case Mode::Solid:
      case Mode::Trigger:
      case Mode::Sensor:
        ci.object->setWorldTransform(WorldOf(ci));
        s.world.updateSingleAabb(ci.object.get());
        break;
      case Mode::Child: {
        RigidBody::Impl& b = *ci.body;
        btTransform local = BodyTransform(b).inverse() * WorldOf(ci);
        if (Near(local, ci.local)) break;
        ci.local = local;
        btCompoundShape& c = *b.compound;
        for (int i = 0; i < c.getNumChildShapes(); ++i)
          if (c.getChildShape(i) == ci.active) c.updateChildTransform(i, local, true);
        s.world.updateSingleAabb(b.body.get());
        break;
      }
    }
  }

  // Follows the object of a collider if it moved (or changed layer) since its pose was read.
  void SyncPose(Collider::Impl& ci) {
    const int layer = ci.self->Object().Layer();
    const Transform& t = ci.self->GetTransform();
    if (layer == ci.layer && !t.ChangedSince(ci.poseAt)) return;
    Pose p;
    physics::ReadPose(t, p, ci.poseAt);
    if (p == ci.pose && layer == ci.layer) return;
    bool rebuild = p.scale != ci.pose.scale || layer != ci.layer;
    ci.pose = p;
    ci.layer = layer;
    if (rebuild)
      Place(ci);
    else
      Move(ci);
  }

  void SyncPose(RigidBody::Impl& b) {
    const Transform& tr = b.self->GetTransform();
    if (!tr.ChangedSince(b.poseAt)) return;
    Pose p;
    physics::ReadPose(tr, p, b.poseAt);
    if (p.position == b.pose.position && p.rotation == b.pose.rotation) return;
    b.pose = p;
    ++s.contents;
    btRigidBody& rb = *b.body;
    btTransform t = BodyTransform(b);
    rb.setWorldTransform(t);
    if (!b.kinematic) {
      // Placed by the game: a teleport that keeps the body's velocity.
      rb.setInterpolationWorldTransform(t);
      rb.activate(true);
    }
    s.world.updateSingleAabb(&rb);
  }
};

void RemoveSlot(std::vector<Collider::Impl*>& v, Collider::Impl& ci) {
  std::size_t i = ci.slot;
  v[i] = v.back();
  v[i]->slot = i;
  v.pop_back();
}
void RemoveSlot(std::vector<RigidBody::Impl*>& v, RigidBody::Impl& b) {
  std::size_t i = b.slot;
  v[i] = v.back();
  v[i]->slot = i;
  v.pop_back();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : s_(std::make_unique<State>()) {
  s_->world.setGravity(btVector3(0, -9.81f, 0));
  s_->world.getPairCache()->setOverlapFilterCallback(&s_->filter);
  // Bounds of static objects, triggers and sensors are updated where they move (Placer::Move,
  // MoveController); Bullet updates those of the bodies it moves.
  s_->world.setForceUpdateAllAabbs(false);
  s_->layerNames[0] = "Default";
}

PhysicsWorld::~PhysicsWorld() {
  s_->life->alive = false;
  for (Collider::Impl* ci : s_->colliders) {
    if (ci->mode == Mode::Solid || ci->mode == Mode::Trigger || ci->mode == Mode::Sensor)
      s_->world.removeCollisionObject(ci->object.get());
    ci->mode = Mode::Off;
    ci->body = nullptr;
    ci->world = nullptr;
  }
  for (RigidBody::Impl* b : s_->bodies) {
    b->velocity = FromBt(b->body->getLinearVelocity());
    if (b->body->isInWorld()) s_->world.removeRigidBody(b->body.get());
    b->body.reset();
    b->compound.reset();
    b->members.clear();
    b->world = nullptr;
  }
}

const std::shared_ptr<Liveness>& PhysicsWorld::Life() const { return s_->life; }

void PhysicsWorld::SetLayerName(int layer, const std::string& name) {
  if (layer >= 0 && layer < 32) s_->layerNames[static_cast<std::size_t>(layer)] = name;
}
int PhysicsWorld::NameToLayer(const std::string& name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (s_->layerNames[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}
const std::string& PhysicsWorld::LayerName(int layer) const {
  static const std::string kNone;
  return layer >= 0 && layer < 32 ? s_->layerNames[static_cast<std::size_t>(layer)] : kNone;
}

int PhysicsWorld::OpenTriggerPairs() const { return static_cast<int>(s_->pairs.size()); }
int PhysicsWorld::ColliderCount() const {
  int n = 0;
  for (Collider::Impl* ci : s_->colliders) n += ci->mode != Mode::Off;
  return n;
}
int PhysicsWorld::BodyCount() const { return static_cast<int>(s_->bodies.size()); }

// ---------------------------------------------------------------------------------------------
// Keeping Bullet in step.

void PhysicsWorld::Sync(bool full) {
  State& s = *s_;
  const std::uint64_t counter = Transform::ChangeCounter();
  const bool moved = counter != s.lastCounter;
  if (!full && !moved && s.fresh.empty()) return;
  Placer placer(s);
  if (full) {
    for (RigidBody::Impl* b : s.bodies)
      if (b->mass != b->self->mass || b->gravity != b->self->useGravity)
        placer.ApplyMassAndGravity(*b);
  }
  // Fields first: a changed shape or flag rebuilds the collider at its current pose.
  if (full || !s.fresh.empty()) {
    auto check = [&](Collider::Impl* ci) {
      if (placer.UpToDate(*ci)) return;
      physics::ReadPose(ci->self->GetTransform(), ci->pose, ci->poseAt);
      ci->layer = ci->self->Object().Layer();
      placer.Place(*ci);
    };
    if (full) {
      for (std::size_t i = 0; i < s.colliders.size(); ++i) check(s.colliders[i]);
    } else {
      for (Collider::Impl* ci : s.fresh) check(ci);
    }
    s.fresh.clear();
  }
  // With no transform changed since the last sync no pose can differ from the one read (a
  // changed layer is one of the fields checked above).
  if (moved) {
    for (RigidBody::Impl* b : s.bodies) placer.SyncPose(*b);
    placer.FlushDirty();
    for (std::size_t i = 0; i < s.colliders.size(); ++i) placer.SyncPose(*s.colliders[i]);
  }
  placer.FlushDirty();
  s.lastCounter = Transform::ChangeCounter();
}

void PhysicsWorld::SyncMoved() { Sync(false); }

void PhysicsWorld::EnableCollider(Collider& c) {
  State& s = *s_;
  Collider::Impl* ci = c.impl();
  if (!ci || ci->world) return;
  ci->world = this;
  if (ci->id == 0) {
    ci->id = s.nextId++;
    ci->kind = KindOf(c);
  }
  ci->home = this;
  ci->homeLife = s.life;
  ci->slot = s.colliders.size();
  s.colliders.push_back(ci);
  s.fresh.push_back(ci);
  physics::ReadPose(c.GetTransform(), ci->pose, ci->poseAt);
  ci->layer = c.Object().Layer();
  Placer placer(s);
  placer.Place(*ci);
  placer.FlushDirty();
}

void PhysicsWorld::DisableCollider(Collider& c) {
  State& s = *s_;
  Collider::Impl* ci = c.impl();
  if (!ci || ci->world != this) return;
  // Its open pairs leave with the next reports.
  auto& pairs = s.pairs;
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (KeyHas(it->key, ci->id)) {
      s.pending.push_back(TriggerReport{it->a, it->b, it->key, false});
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  Placer placer(s);
  placer.Detach(*ci);
  placer.FlushDirty();
  RemoveSlot(s.colliders, *ci);
  s.fresh.erase(std::remove(s.fresh.begin(), s.fresh.end(), ci), s.fresh.end());
  ci->world = nullptr;
}

void PhysicsWorld::DestroyCollider(Collider& c) {
  DisableCollider(c);
  Collider::Impl* ci = c.impl();
  if (!ci) return;
  // Leaves it owes are handed out now, while both sides still exist.
  std::vector<TriggerReport> now;
  auto& pending = s_->pending;
  for (auto it = pending.begin(); it != pending.end();) {
    if (KeyHas(it->key, ci->id)) {
      now.push_back(std::move(*it));
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  Deliver(now, true);
}

void PhysicsWorld::ForgetCollider(Collider::Impl& ci) {
  State& s = *s_;
  if (ci.world == this) {
    Placer placer(s);
    placer.Detach(ci);
    placer.FlushDirty();
    RemoveSlot(s.colliders, ci);
    s.fresh.erase(std::remove(s.fresh.begin(), s.fresh.end(), &ci), s.fresh.end());
    ci.world = nullptr;
  }
  auto owes = [&](const auto& r) { return KeyHas(r.key, ci.id); };
  s.pairs.erase(std::remove_if(s.pairs.begin(), s.pairs.end(), owes), s.pairs.end());
  s.pending.erase(std::remove_if(s.pending.begin(), s.pending.end(), owes), s.pending.end());
}

void PhysicsWorld::ApplyTrigger(Collider& c) {
  Collider::Impl* ci = c.impl();
  if (!ci || ci->world != this) return;
  Placer placer(*s_);
  if (placer.UpToDate(*ci)) return;
  physics::ReadPose(c.GetTransform(), ci->pose, ci->poseAt);
  ci->layer = c.Object().Layer();
  placer.Place(*ci);
  placer.FlushDirty();
}

void PhysicsWorld::EnableBody(RigidBody& rbc) {
  State& s = *s_;
  RigidBody::Impl* b = rbc.impl();
  if (!b || b->world) return;
  b->world = this;
  b->slot = s.bodies.size();
  s.bodies.push_back(b);
  b->kinematic = rbc.IsKinematic();
  b->mass = rbc.mass;
  b->gravity = rbc.useGravity;
  physics::ReadPose(rbc.GetTransform(), b->pose, b->poseAt);
  b->compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(std::max(b->mass, 1e-4f), nullptr,
                                                b->compound.get(), btVector3(0, 0, 0));
  info.m_angularDamping = 0.05f;
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(b);
  b->body->setUserIndex(kTagBody);
  b->body->setLinearVelocity(ToBt(b->velocity));

  // Colliders already in the world below this object that now belong to it.
  Placer placer(s);
  std::vector<Collider*> below;
  rbc.Object().GetComponentsInChildren<Collider>(below);
  for (Collider* c : below) {
    Collider::Impl* ci = c->impl();
    if (!ci || ci->world != this) continue;
    RigidBody::Impl* owner = nullptr;
    placer.Desired(*ci, owner);
    if (owner == b) placer.Place(*ci);
  }
  placer.RebuildBody(*b);
  placer.FlushDirty();
}

void PhysicsWorld::DisableBody(RigidBody& rbc) {
  State& s = *s_;
  RigidBody::Impl* b = rbc.impl();
  if (!b || b->world != this) return;
  b->velocity = FromBt(b->body->getLinearVelocity());
  if (b->body->isInWorld()) s.world.removeRigidBody(b->body.get());
  ++s.contents;
  RemoveSlot(s.bodies, *b);
  b->world = nullptr;
  // Its colliders become colliders of their own (or of a body further up).
  Placer placer(s);
  std::vector<Collider::Impl*> members = b->members;
  for (Collider::Impl* ci : members) placer.Place(*ci);
  placer.FlushDirty();
  b->members.clear();
  b->body.reset();
  b->compound.reset();
}

void PhysicsWorld::ForgetBody(RigidBody::Impl& b) {
  if (b.world == this) DisableBody(*b.self);
}

void PhysicsWorld::ApplyKinematic(RigidBody& rbc) {
  RigidBody::Impl* b = rbc.impl();
  if (!b || b->world != this) return;
  b->kinematic = rbc.IsKinematic();
  Placer placer(*s_);
  placer.RebuildBody(*b);
}

void PhysicsWorld::SyncMass(RigidBody::Impl& b) {
  if (b.world != this) return;
  if (b.mass == b.self->mass && b.gravity == b.self->useGravity) return;
  Placer placer(*s_);
  placer.ApplyMassAndGravity(b);
}

// ---------------------------------------------------------------------------------------------
// The step.

void PhysicsWorld::OnPhysics(float dt) {
  State& s = *s_;
  Sync(true);
  if (dt > 0) {
    int n = static_cast<int>(std::ceil(dt / kMaxSubstep - 1e-3f));
    n = std::clamp(n, 1, kMaxSubsteps);
    float sub = std::min(dt / static_cast<float>(n), kMaxSubstep * 1.0001f);
    // Without a rigid body in the world a step has nothing to move, wake, touch or solve:
    // every other object is static and asleep. What stays to do is keeping the broadphase's
    // bounds and pairs as a step would leave them.
    bool bodies = false;
    for (const RigidBody::Impl* b : s.bodies) bodies = bodies || (b->body && b->body->isInWorld());
    // A dynamic body awake before or after the step may have moved in it.
    auto anyAwake = [&] {
      for (const RigidBody::Impl* b : s.bodies)
        if (b->body && b->body->isInWorld() && !b->kinematic && b->body->isActive()) return true;
      return false;
    };
    bool moving = bodies && anyAwake();
    for (int i = 0; i < n; ++i) {
      if (bodies) {
        s.world.stepSimulation(sub, 0);
      } else {
        s.world.updateAabbs();
        s.world.computeOverlappingPairs();
      }
    }
    if (moving || (bodies && anyAwake())) ++s.contents;
  }

  // Moving dynamic bodies carry their objects.
  for (RigidBody::Impl* b : s.bodies) {
    if (b->kinematic || !b->body->isActive()) continue;
    const btTransform& t = b->body->getWorldTransform();
    Vec3 p = FromBt(t.getOrigin());
    Quat q = FromBt(t.getRotation());
    s.world.updateSingleAabb(b->body.get());
    if (p == b->pose.position && q == b->pose.rotation) continue;
    b->self->GetTransform().SetPositionAndRotation(p, q);
    physics::ReadPose(b->self->GetTransform(), b->pose, b->poseAt);
  }
  Sync(false);
  UpdateTriggers();
}

void PhysicsWorld::UpdateTriggers() {
  State& s = *s_;
  // Nothing in Bullet changed since the overlaps were last found, and no collider left since
  // (that would owe leaves): the same contact tests would find the same pairs.
  if (s.pending.empty() && s.triggersAt == s.contents) return;
  s.triggersAt = s.contents;
  s.found.clear();
  // A trigger of its own (not carried by a body) pairs only with bodies, controllers and the
  // triggers bodies carry: where its bounds meet none of theirs as the broadphase holds them,
  // its contact test would find nothing and is skipped.
  s.moverBounds.clear();
  auto addBounds = [&](const btCollisionObject& o) {
    if (auto* proxy = static_cast<const btDbvtProxy*>(o.getBroadphaseHandle()); proxy && proxy->leaf)
      s.moverBounds.push_back(proxy->leaf->volume);
  };
  for (RigidBody::Impl* b : s.bodies)
    if (b->body && b->body->isInWorld()) addBounds(*b->body);
  for (Collider::Impl* ci : s.colliders)
    if (ci->object && ci->HasBodyOrController() && (ci->mode == Mode::Sensor || ci->mode == Mode::Trigger))
      addBounds(*ci->object);
  for (Collider::Impl* ci : s.colliders) {
    if (ci->mode != Mode::Trigger) continue;
    if (!ci->HasBodyOrController()) {
      btVector3 lo, hi;
      ci->object->getCollisionShape()->getAabb(ci->object->getWorldTransform(), lo, hi);
      const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
      bool meets = false;
      for (const btDbvtVolume& m : s.moverBounds)
        if (Intersect(bounds, m)) {
          meets = true;
          break;
        }
      if (!meets) continue;
    }
    TriggerContacts cb(ci, s.found);
    s.world.contactTest(ci->object.get(), cb);
  }
  // Each pair once, its sides in id order whichever trigger found it.
  s.nextPairs.clear();
  for (auto [a, b] : s.found) {
    if (a->id > b->id) std::swap(a, b);
    s.nextPairs.push_back(TriggerPair{PairKey(a->id, b->id), a->self, b->self});
  }
  auto byKey = [](const TriggerPair& x, const TriggerPair& y) { return x.key < y.key; };
  auto sameKey = [](const TriggerPair& x, const TriggerPair& y) { return x.key == y.key; };
  std::sort(s.nextPairs.begin(), s.nextPairs.end(), byKey);
  s.nextPairs.erase(std::unique(s.nextPairs.begin(), s.nextPairs.end(), sameKey), s.nextPairs.end());

  // Leaves owed by disabled colliders, then the pairs that ended, then the new ones.
  std::vector<TriggerReport> reports;
  reports.swap(s.reports);
  reports.clear();
  for (TriggerReport& r : s.pending) reports.push_back(std::move(r));
  s.pending.clear();
  const auto& was = s.pairs;
  const auto& now = s.nextPairs;
  for (std::size_t i = 0, j = 0; i < was.size(); ++i) {
    while (j < now.size() && now[j].key < was[i].key) ++j;
    if (j == now.size() || now[j].key != was[i].key)
      reports.push_back(TriggerReport{was[i].a, was[i].b, was[i].key, false});
  }
  for (std::size_t i = 0, j = 0; j < now.size(); ++j) {
    while (i < was.size() && was[i].key < now[j].key) ++i;
    if (i == was.size() || was[i].key != now[j].key)
      reports.push_back(TriggerReport{now[j].a, now[j].b, now[j].key, true});
  }
  s.pairs.swap(s.nextPairs);
  Deliver(reports, false);
  reports.clear();
  s.reports.swap(reports);  // keep the buffer for the next step
}

// ---------------------------------------------------------------------------------------------
// Ray casts.

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask) {
  ++rayCount_;
  const float len2 = glm::dot(direction, direction);
  if (!(len2 > 1e-12f) || !(maxDistance > 0) || mask.bits == 0) return false;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z) ||
      !std::isfinite(len2))
    return false;
  Sync(false);
  State& s = *s_;
  auto sameBits = [](const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; };
  for (const State::RayMemo& m : s.rays)
    if (m.contents == s.contents && m.mask == mask.bits && sameBits(m.origin, origin) &&
        sameBits(m.direction, direction) && std::memcmp(&m.maxDistance, &maxDistance, sizeof(float)) == 0) {
      if (m.found) hit = m.hit;
      return m.found;
    }
  const Vec3 dir = direction / std::sqrt(len2);
  const float length = std::min(maxDistance, kMaxRayLength);
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * length);
  RayCallback cb(mask.bits);
  RayWalk walk(from, to, cb);
  s.broadphase.rayTest(from, to, walk);
  State::RayMemo& memo = s.rays[s.nextRay];
  s.nextRay = (s.nextRay + 1) % s.rays.size();
  memo = State::RayMemo{s.contents, origin, direction, maxDistance, mask.bits, cb.best != nullptr, {}};
  if (!cb.best) return false;
  hit.distance = cb.m_closestHitFraction * length;
  hit.point = origin + dir * hit.distance;
  btVector3 n = cb.normal;
  if (n.length2() > 0) n.normalize();
  hit.normal = FromBt(n);
  hit.collider = cb.best->self;
  hit.object = &cb.best->self->Object();
  hit.layer = cb.best->layer;
  memo.hit = hit;
  return true;
}

namespace {
// Solid colliders on a mask's layers touching a probe shape.
struct OverlapContacts : btCollisionWorld::ContactResultCallback {
  explicit OverlapContacts(std::uint32_t mask) : mask_(mask) {
    m_collisionFilterGroup = -1;
    m_collisionFilterMask = static_cast<int>(mask);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (found) return false;
    if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask_) == 0) return false;
    // Triggers and controller sensors have no contact response.
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0) return 0;
    for (const btCollisionObjectWrapper* w : {w0, w1}) {
      Collider::Impl* c = ColliderOfWrapper(w);
      // A body's children may lie on other layers than the body's union.
      if (c && c->mode != Mode::Trigger && (LayerBit(c->layer) & static_cast<int>(mask_)) != 0) found = true;
    }
    return 0;
  }
  std::uint32_t mask_;
  bool found = false;
};
}  // namespace

bool PhysicsWorld::CheckSphere(Vec3 center, float radius, LayerMask mask) {
  if (mask.bits == 0 || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z) ||
      !std::isfinite(radius))
    return false;
  Sync(false);
  // Bullet's sphere is all margin: a tiny one stands for a point.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), ToBt(center)));
  OverlapContacts cb(mask.bits);
  s_->world.contactTest(&probe, cb);
  return cb.found;
}

// The boxes are the broadphase's own volumes (each holds its collider's shape, margins
// included): Raycast walks the same volumes and tests a shape only when its segment crosses
// its volume, so a segment that crosses none of them can hit nothing.
void PhysicsWorld::ObstacleBoxes(const WorldBox& region, LayerMask mask, std::vector<WorldBox>& out) {
  out.clear();
  if (mask.bits == 0) return;
  Sync(false);
  struct Collect : btBroadphaseAabbCallback {
    Collect(std::uint32_t m, std::vector<WorldBox>& o) : mask(m), boxes(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
      // The filter of RayCallback::needsCollision.
      if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) == 0) return true;
      if (!static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse())
        return true;
      const btDbvtVolume& v = static_cast<const btDbvtProxy*>(proxy)->leaf->volume;
      boxes.push_back(WorldBox{FromBt(v.Mins()), FromBt(v.Maxs())});
      return true;
    }
    std::uint32_t mask;
    std::vector<WorldBox>& boxes;
  } collect(mask.bits, out);
  s_->broadphase.aabbTest(ToBt(region.min), ToBt(region.max), collect);
}

btDiscreteDynamicsWorld& PhysicsWorld::Bullet() { return s_->world; }

}  // namespace ms::engine
