#pragma once
// Picking up, carrying, dropping and throwing tied bags. A press on a bag in reach picks it up
// (that press neither drops nor throws it); a later press released within quickTapThreshold
// drops it, a longer one throws it along the view, tilted up, with an impulse that grows with
// the charge up to throwForceMultiplier at maxChargeTime.
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class BagCarryController : public Component {
 public:
  static BagCarryController* Instance;

  Ref<Transform> playerCamera;
  Ref<Transform> holdPoint;
  LayerMask bagLayer = LayerMask::None();
  float pickupRange = 3;
  float throwForceMultiplier = 15;
  float maxChargeTime = 1.5f;
  float quickTapThreshold = 0.2f;
  Ref<Slider> powerSlider;  // may be absent

  void PickUpBag(RigidBody* bagRb);
  RigidBody* ReleaseBag();
  void DropBag();
  void ThrowBag();
  bool IsHoldingThisBag(const GameObject* bagObj) const;
  // Forgets the carried bag without releasing it (the caller disposes of it right after).
  void ForceRemoveBag();

  bool IsCarrying() const { return static_cast<bool>(heldBag); }
  RigidBody* HeldBag() const { return heldBag.Get(); }
  float CurrentChargeTime() const { return currentChargeTime; }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void PickUpStep();
  void CarryStep();

  Ref<RigidBody> heldBag;
  float currentChargeTime = 0;
  bool wasActionHeld = false;
  bool waitForRelease = false;
  bool _carrying = false;  // a bag was carried at the last step (to notice one that vanished)
};

}  // namespace ms
