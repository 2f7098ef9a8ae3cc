#pragma once
// Physics: colliders on 32 named layers, ray casts, trigger volumes, rigid bodies and the
// character controller (Bullet underneath, float build).
//
// Trigger reports: after each physics step the engine compares the overlaps of every trigger
// collider with the last step's and calls OnTriggerEnter / OnTriggerLeave on the components of
// both objects. A pair is reported when at least one collider is a trigger and at least one
// side is a rigid body or a character controller. Reports are delivered after the step, never
// from inside the physics library. A destroyed or disabled collider leaves its triggers:
//   - disabled (or its object deactivated): the leave is reported with the next step's reports;
//   - destroyed: the leave is reported at once, during the end-of-frame destruction, while both
//     colliders still exist (objects that are themselves being destroyed get no report).
// Moving an object moves its colliders before the next query or step.
// Field changes (a collider's size, radius, center, isTrigger; a body's mass, useGravity; an
// object's layer) are picked up at the next physics step; SetTrigger and SetKinematic apply at
// once. A collider's fields set right after AddComponent count from the first query on.
// Ray casts and controller moves never hit trigger colliders or character controllers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace ms {

class RigidBody;

// A set of layers (bit i = layer i).
struct LayerMask {
  std::uint32_t bits = 0xFFFFFFFFu;
  static LayerMask All() { return {0xFFFFFFFFu}; }
  static LayerMask None() { return {0}; }
  static LayerMask Of(int layer) { return {layer >= 0 && layer < 32 ? (1u << layer) : 0u}; }
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  LayerMask operator|(LayerMask o) const { return {bits | o.bits}; }
};

namespace Layers {
// Names a layer (0..31). Layer 0 is "Default".
void SetName(int layer, const std::string& name);
// The layer with this name, or -1.
int NameToLayer(const std::string& name);
const std::string& LayerName(int layer);
// The mask of the named layers; unknown names are ignored.
LayerMask GetMask(std::initializer_list<std::string> names);
LayerMask GetMask(const std::vector<std::string>& names);
}  // namespace Layers

class Collider : public Component {
 public:
  // A trigger reports overlaps and never blocks bodies, rays or controllers. Written directly
  // it takes effect at the next physics step; SetTrigger applies it at once.
  bool isTrigger = false;
  void SetTrigger(bool on);
  // The rigid body on this object or a parent, if any.
  RigidBody* AttachedRigidBody() const;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  struct Impl;
  Impl* impl() const { return impl_.get(); }
  Collider();
  ~Collider() override;

 protected:
  std::unique_ptr<Impl> impl_;
};

// An axis-aligned box in the object's local space (scaled and rotated with the object).
class BoxCollider : public Collider {
 public:
  Vec3 center{0};
  Vec3 size{1};
};

class SphereCollider : public Collider {
 public:
  Vec3 center{0};
  float radius = 0.5f;
};

// A vertical capsule along the object's local Y axis.
class CapsuleCollider : public Collider {
 public:
  Vec3 center{0};
  float radius = 0.5f;
  float height = 2.f;  // end to end
};

// Triangles in the object's local space (static geometry only: never part of a rigid body).
// The triangles are read when the collider is enabled, and again (as other field changes are)
// whenever the number of vertices or indices changes.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle
};

class RigidBody : public Component {
 public:
  float mass = 1.f;
  bool useGravity = true;
  bool IsKinematic() const { return kinematic_; }
  // A kinematic body follows its transform and ignores velocity and impulses; made dynamic
  // again it starts at rest.
  void SetKinematic(bool k);
  Vec3 Velocity() const;
  void SetVelocity(Vec3 v);
  // An instantaneous change of momentum: velocity += impulse / mass.
  void AddImpulse(Vec3 impulse);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  RigidBody();
  ~RigidBody() override;
  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  bool kinematic_ = false;
  std::unique_ptr<Impl> impl_;
};

// A capsule that moves with collision and slides along what it hits. It is a collider of its
// own (always upright, never a trigger, isTrigger is ignored): trigger volumes report it, with
// its object's tag, but rays and other controllers pass through it. While it is disabled the
// game may place its object freely; it starts from the new place when enabled again.
class CharacterController : public Collider {
 public:
  float radius = 0.4f;
  float height = 1.8f;
  Vec3 center{0, 0.9f, 0};
  float stepOffset = 0.3f;
  float slopeLimit = 45.f;  // degrees
  // Moves by `delta`, stopping at and sliding along colliders (triggers ignored). Steps up
  // onto ledges up to stepOffset high and walks up slopes up to slopeLimit while grounded.
  // Does nothing while the controller is disabled.
  void Move(Vec3 delta);
  // Touching ground below after the last Move.
  bool IsGrounded() const { return grounded_; }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  CharacterController();
  ~CharacterController() override;
  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  bool grounded_ = false;
  std::unique_ptr<Impl> impl_;
};

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  GameObject* object = nullptr;
  int layer = 0;
};

// An axis-aligned box in world space.
struct WorldBox {
  Vec3 min{0}, max{0};
};

namespace Physics {
// The nearest hit along a ray within maxDistance against colliders on the mask's layers
// (trigger colliders are ignored). `direction` need not be normalised; a zero direction hits
// nothing.
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
             LayerMask mask = LayerMask::All());
// Whether a solid collider on the mask's layers overlaps the sphere (touching counts; trigger
// colliders and character controllers never do). A radius of 0 asks about a single point.
bool CheckSphere(Vec3 center, float radius, LayerMask mask = LayerMask::All());
// The colliders on the mask's layers that a ray cast can hit, as boxes around them, for
// those whose box meets `region` (`out` is cleared first). The promise: a ray cast on the same
// mask whose segment lies in `region` and crosses none of these boxes hits nothing, so a
// caller about to cast many rays in one place asks this once and casts only the rays that
// cross a box. The boxes hold until a collider moves or changes.
void ObstacleBoxes(const WorldBox& region, LayerMask mask, std::vector<WorldBox>& out);
Vec3 Gravity();
}  // namespace Physics

}  // namespace ms
