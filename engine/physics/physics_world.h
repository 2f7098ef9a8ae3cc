#pragma once
// The physics of one world: a Bullet dynamics world holding every enabled collider, rigid
// body and character controller, the 32 layer names, ray casts, and the trigger reports.
//
// Made on first use through World::Current().Get<PhysicsWorld>(). Each frame's physics phase
// (OnPhysics) runs, in this order:
//   1. bring Bullet up to date with the scene (moved objects, changed fields and flags);
//   2. step the dynamics in equal substeps of at most 1/60 s;
//   3. write the poses of moving dynamic bodies back to their objects' transforms;
//   4. find the overlaps of every trigger collider, compare them with the last step's and
//      hand OnTriggerEnter / OnTriggerLeave to every component of both objects.
// Queries (ray casts, controller moves) first resync the colliders of objects that moved since
// the last query or step; when no transform changed (Transform::ChangeCounter) that costs one
// comparison, and otherwise only colliders whose object or a parent changed since their pose
// was read (Transform::ChangedSince) read it again. Triggers not carried by a body are tested
// for contacts only where their bounds meet a body's or a controller's.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "platform/physics.h"

class btDiscreteDynamicsWorld;

namespace ms::engine {

class PhysicsWorld : public Service {
 public:
  // Substeps are at most this long.
  static constexpr float kMaxSubstep = 1.f / 60.f;
  // At most this many substeps per frame (a longer frame is stepped slower than real time).
  static constexpr int kMaxSubsteps = 8;

  PhysicsWorld();
  ~PhysicsWorld() override;

  void OnPhysics(float dt) override;

  // Layers (0..31). Layer 0 is "Default"; the others start unnamed.
  void SetLayerName(int layer, const std::string& name);
  int NameToLayer(const std::string& name) const;  // -1 when no layer has this name
  const std::string& LayerName(int layer) const;   // "" when unnamed or out of range

  // See Physics::Raycast in platform/physics.h.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask);
  // See Physics::CheckSphere in platform/physics.h.
  bool CheckSphere(Vec3 center, float radius, LayerMask mask);
  // See Physics::ObstacleBoxes in platform/physics.h.
  void ObstacleBoxes(const WorldBox& region, LayerMask mask, std::vector<WorldBox>& out);
  // Ray casts asked for so far (for benchmarks that report rays per leaf).
  std::uint64_t RayCount() const { return rayCount_; }

  // Brings the colliders of objects moved since the last call up to date (cheap when nothing
  // moved). Queries call it themselves.
  void SyncMoved();

  // How many trigger pairs are open right now (reported entered and not yet left).
  int OpenTriggerPairs() const;
  // How many colliders, bodies and controllers are in the Bullet world.
  int ColliderCount() const;
  int BodyCount() const;

  // Called by the physics components (engine/physics only).
  void EnableCollider(Collider& c);
  void DisableCollider(Collider& c);
  void DestroyCollider(Collider& c);
  void ForgetCollider(Collider::Impl& c);
  void ApplyTrigger(Collider& c);
  void EnableBody(RigidBody& b);
  void DisableBody(RigidBody& b);
  void ForgetBody(RigidBody::Impl& b);
  void ApplyKinematic(RigidBody& b);
  void SyncMass(RigidBody::Impl& b);
  // Moves a controller; returns whether it ends touching walkable ground below.
  bool MoveController(CharacterController& cc, Vec3 delta);
  // Reads as dead once this world is gone (colliders outliving it check it).
  const std::shared_ptr<Liveness>& Life() const;
  btDiscreteDynamicsWorld& Bullet();

  struct State;

 private:
  std::uint64_t rayCount_ = 0;
  // full: also re-read every collider's and body's fields (once per step).
  void Sync(bool full);
  void UpdateTriggers();
  std::unique_ptr<State> s_;
};

}  // namespace ms::engine
