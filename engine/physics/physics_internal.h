#pragma once
// Inside engine/physics only: what each physics component keeps in Bullet, the world's state,
// and conversions between our math types and Bullet's.
//
// How components map onto Bullet:
//   - a collider without a rigid body is a static btCollisionObject of its own ("solid");
//   - a trigger collider is a btCollisionObject without contact response that pairs with
//     nothing in the simulation; its overlaps are found by contact tests after each step;
//   - a rigid body is a btRigidBody whose compound shape holds the solid colliders on its
//     object and on its children (trigger colliders of a body stay objects of their own);
//   - a character controller keeps an upright capsule "sensor" (no contact response) that
//     trigger volumes see, and moves by capsule sweeps.
// Every Bullet object carries its owner in its user pointer (user index tells which kind), and
// every shape made for a collider carries that collider, so hits on compound children and
// contacts name the right collider.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "platform/physics.h"

namespace ms::engine::physics {

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// An object's world pose as the physics last saw it.
struct Pose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
  bool operator==(const Pose& o) const {
    return position == o.position && rotation == o.rotation && scale == o.scale;
  }
};
Pose ReadPose(const Transform& t);
// Reads the pose of `t` and notes when it was read (Transform::ChangeCounter()), so a later
// sync reads it again only when the transform or a parent changed since.
inline void ReadPose(const Transform& t, Pose& pose, std::uint64_t& readAt) {
  readAt = Transform::ChangeCounter();
  pose = ReadPose(t);
}

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule, Mesh, Controller };
enum class Mode : std::uint8_t {
  Off,      // not in Bullet
  Solid,    // a static object of its own
  Trigger,  // an object of its own without contact response
  Child,    // a child shape of its rigid body's compound
  Sensor,   // a character controller's capsule
};

// btCollisionObject::getUserIndex() of our objects.
constexpr int kTagCollider = 1;
constexpr int kTagBody = 2;

// The shape fields of a collider (whichever its kind uses).
struct ShapeParams {
  Vec3 center{0};
  Vec3 size{0};
  float radius = 0;
  float height = 0;
  std::size_t meshVertices = 0;
  std::size_t meshIndices = 0;
  bool operator==(const ShapeParams&) const = default;
};

}  // namespace ms::engine::physics

namespace ms {

struct Collider::Impl {
  Collider* self = nullptr;
  engine::PhysicsWorld* world = nullptr;  // set while it is in a physics world
  engine::PhysicsWorld* home = nullptr;   // the world it was last in, while homeLife is alive
  std::shared_ptr<Liveness> homeLife;
  std::uint32_t id = 0;                   // stable for the collider's life, never reused
  engine::physics::ShapeKind kind = engine::physics::ShapeKind::Box;
  engine::physics::Mode mode = engine::physics::Mode::Off;
  RigidBody::Impl* body = nullptr;  // the body it belongs to (Child, or a Trigger on a body)
  std::size_t slot = 0;             // index in the world's collider list

  // The shape in use and what it was built from.
  std::unique_ptr<btCollisionShape> shape;  // primitive, or the scaled mesh wrapper
  btCollisionShape* active = nullptr;       // shape.get(), or the unscaled mesh
  engine::physics::ShapeParams params;
  Vec3 builtScale{0};
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::unique_ptr<btBvhTriangleMeshShape> meshShape;

  std::unique_ptr<btCollisionObject> object;  // Solid, Trigger, Sensor
  btTransform local = btTransform::getIdentity();  // Child: pose in the body's frame

  engine::physics::Pose pose;  // its object's pose when last synced
  std::uint64_t poseAt = 0;    // Transform::ChangeCounter() when `pose` was read
  // The body found above it (a walk up its parents), kept while no rigid body came or went
  // (physics::BodyEpoch()) and no object changed parent (Transform::HierarchyCounter()).
  mutable RigidBody::Impl* foundBody = nullptr;
  mutable std::uint64_t foundEpoch = 0, foundHierarchy = 0;
  int layer = 0;
  bool trigger = false;

  bool HasBodyOrController() const {
    return body != nullptr || kind == engine::physics::ShapeKind::Controller;
  }
  bool IsTriggerMode() const { return mode == engine::physics::Mode::Trigger; }
};

struct RigidBody::Impl {
  RigidBody* self = nullptr;
  engine::PhysicsWorld* world = nullptr;  // set while it is in a physics world
  engine::PhysicsWorld* home = nullptr;   // the world it was last in, while homeLife is alive
  std::shared_ptr<Liveness> homeLife;
  std::size_t slot = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<Collider::Impl*> members;  // its colliders: Child and Trigger modes
  engine::physics::Pose pose;
  std::uint64_t poseAt = 0;  // Transform::ChangeCounter() when `pose` was read
  float mass = 1.f;
  bool gravity = true;
  bool kinematic = false;
  Vec3 velocity{0};  // kept while it is not in a world
};

struct CharacterController::Impl {
  // The capsule swept by Move, and an object holding it for penetration tests (never in the
  // world). The sensor that triggers see is the collider part's own, slightly larger, capsule.
  std::unique_ptr<btCapsuleShape> sweep;
  btCollisionObject probe;
  float radius = 0, height = 0;

  // The last move: what it started from and where it ended. Asked again from the same place
  // with the same step, settings and ground state while nothing in Bullet changed, the sweeps
  // would meet the same surfaces and end at the same place.
  struct LastMove {
    bool valid = false;
    engine::physics::Pose pose;
    Vec3 center{0}, delta{0};
    float radius = 0, height = 0, slopeLimit = 0, stepOffset = 0;
    bool wasGrounded = false;
    std::uint64_t contents = 0;
    Vec3 end{0};  // where the capsule's centre ended
    bool below = false;
  } last;
};

namespace engine::physics {
// Where a collider's shape sits in the world, from its last synced pose and fields.
btTransform WorldOf(const Collider::Impl& ci);
// Grows whenever a rigid body component is enabled, disabled or goes away, in any world.
std::uint64_t& BodyEpoch();
}  // namespace engine::physics

}  // namespace ms

namespace ms::engine {

// One open trigger pair: ids in increasing order make the key.
struct TriggerPair {
  std::uint64_t key = 0;
  Ref<Collider> a, b;
};
struct TriggerReport {
  Ref<Collider> a, b;
  std::uint64_t key = 0;
  bool enter = false;
};

// Pairs in the simulation only where a dynamic body meets something solid.
struct SimulationPairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorld::State {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  SimulationPairFilter filter;

  std::shared_ptr<Liveness> life = std::make_shared<Liveness>();  // cleared when the world goes
  std::array<std::string, 32> layerNames;
  std::vector<Collider::Impl*> colliders;
  std::vector<RigidBody::Impl*> bodies;
  std::vector<Collider::Impl*> fresh;  // enabled since the last step: fields may still change
  std::uint64_t lastCounter = ~0ull;
  // Grows with every change to what Bullet holds: an object added, removed, moved or rebuilt,
  // a body's compound or mass, a dynamic body stepped. Queries and contact tests asked again
  // at the same version find what they found before.
  std::uint64_t contents = 1;
  std::uint64_t triggersAt = 0;  // `contents` when the trigger overlaps were last found
  // The last few ray casts and what they found, good while `contents` stays as it was (an
  // idle player's aim and the cursor's test ask the same rays every frame).
  struct RayMemo {
    std::uint64_t contents = 0;  // 0: empty
    Vec3 origin{0}, direction{0};
    float maxDistance = 0;
    std::uint32_t mask = 0;
    bool found = false;
    RaycastHit hit;
  };
  std::array<RayMemo, 4> rays;
  std::size_t nextRay = 0;

  std::uint32_t nextId = 1;

  std::vector<TriggerPair> pairs;      // open now, sorted by key
  std::vector<TriggerPair> nextPairs;  // scratch
  std::vector<std::pair<Collider::Impl*, Collider::Impl*>> found;  // scratch
  std::vector<btDbvtVolume> moverBounds;  // scratch: bodies, controllers, body-borne triggers
  std::vector<TriggerReport> pending;  // leaves of colliders disabled since the last step
  std::vector<TriggerReport> reports;  // scratch: the reports being handed out
};

}  // namespace ms::engine
