#pragma once
// The hand vacuum: a press takes the leaves nearest to the aimed point (up to leavesPerClick
// and the bag's free room), marks them collected and steers them to `targetPoint`, where they
// run out of lifetime. It also steps the trash can interaction first thing every frame, so
// emptying the bag works with the hand tool only.
#include <vector>

#include "platform/math.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace ms {

class TrashInteraction;

// One chosen leaf of a pick-up.
struct LeafTarget {
  int sysIndex = -1;
  int partIndex = -1;
  float sqrDist = math::kMaxFloat;
};

class LeafVacuum : public Component {
 public:
  Ref<Transform> playerCamera;
  Ref<Transform> targetPoint;
  Ref<TrashInteraction> _trashInteraction;
  float vacuumRange = 10;
  float suckRadius = 2;
  LayerMask groundLayer = LayerMask::All();
  int leavesPerClick = 5;
  float flySpeed = 15;
  float timeToDisappear = 1;
  std::vector<Ref<ParticleSystem>> leafSystems;  // read in place; changed leaves written back
  float pickupCooldown = 0.3f;
  bool isAutoClickUnlocked = false;
  float _cooldownTimer = 0;

  // Takes the level's leaf systems.
  void SetUpLeafVacuum(const std::vector<Ref<ParticleSystem>>& systems);
  void SetUpLeafVacuum(const std::vector<ParticleSystem*>& systems);
  // One pick-up attempt; returns the number of leaves taken (callers may ignore it).
  int TrySuckClosestLeaves();
  void CheckCursorColor();
  void UpdateFlyingLeaves();
  void TutorCheck();

  void OnUpdate() override;
  void OnDisable() override;

 private:
  // The aim ray from the camera: true with the aimed point on a hit.
  bool AimRay(RaycastHit& hit) const;
  std::vector<LeafTarget> slots_;  // reused by every pick-up
};

}  // namespace ms
