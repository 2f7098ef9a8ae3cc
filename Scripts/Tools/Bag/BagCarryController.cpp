/*
 * Runs one of two steps per frame, depending on whether a bag is held: the pick-up step casts a
 * ray from the camera on an action press, and the carry step turns the length of a later hold into
 * a drop or a throw. A carried bag is kinematic, a trigger and a child of the hold point.
 * ReleaseBag undoes all three for both drop and throw, while ForceRemoveBag only clears the state
 * here.
 */
#include "Scripts/Tools/Bag/BagCarryController.h"

#include "Scripts/Tools/ToolManager.h"
#include "platform/scene.h"

namespace ms {

namespace {
Collider* ColliderOf(RigidBody& rb) { return rb.Object().GetComponent<Collider>(); }
void SetBagState(bool holding) {
  if (ToolManager::Instance) ToolManager::Instance->SetBagState(holding);
}
}  // namespace

BagCarryController* BagCarryController::Instance = nullptr;

void BagCarryController::OnCreate() { Instance = this; }

void BagCarryController::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void BagCarryController::OnStart() {
  if (Slider* s = powerSlider.Get()) s->Object().SetActive(false);
}

void BagCarryController::OnUpdate() {
  // ReleaseBag and ForceRemoveBag both clear _carrying, so an empty reference with the flag still
  // set means the bag vanished some other way.
  if (!heldBag && _carrying) {
    // The carried bag was destroyed by something else: free the hands as a release would.
    _carrying = false;
    currentChargeTime = 0;
    wasActionHeld = false;
    waitForRelease = false;
    if (Slider* s = powerSlider.Get()) s->Object().SetActive(false);
    SetBagState(false);
  }
  if (heldBag) CarryStep();
  else PickUpStep();
}

void BagCarryController::PickUpStep() {
  ToolManager* tools = ToolManager::Instance;
  if (!tools || tools->isBusy || !tools->isActionDown) return;
  Transform* cam = playerCamera.Get();
  if (!cam) return;
  RaycastHit hit;
  if (!Physics::Raycast(cam->Position(), math::Normalized(cam->Forward()), hit, pickupRange, bagLayer))
    return;
  if (!hit.object) return;
  RigidBody* rb = hit.object->GetComponent<RigidBody>();
  if (!rb) return;
  PickUpBag(rb);
  // The action is still down from the pick-up press; without this flag the next carry step would
  // start charging with it.
  waitForRelease = true;
}

void BagCarryController::PickUpBag(RigidBody* bagRb) {
  if (!bagRb) return;
  heldBag = Ref<RigidBody>(bagRb);
  _carrying = true;
  // Kinematic stops forces from pulling the bag off the hold point, and as a trigger it doesn't
  // push against what it touches.
  bagRb->SetKinematic(true);
  if (Collider* c = ColliderOf(*bagRb)) c->isTrigger = true;
  Transform& t = bagRb->GetTransform();
  t.SetParent(holdPoint.Get(), true);
  t.SetLocalPosition(Vec3(0));
  t.SetLocalRotation(math::Identity());
}

void BagCarryController::CarryStep() {
  ToolManager* tools = ToolManager::Instance;
  SetBagState(true);
  const bool held = tools && tools->isActionHeld;
  if (waitForRelease) {
    // The frame that sees the action up also returns, so a charge starts on a later frame at the
    // earliest.
    if (!held) waitForRelease = false;
    return;
  }
  if (held) {
    currentChargeTime += Time::DeltaTime();
    // The slider stays hidden up to the tap threshold, so a quick drop doesn't flash it.
    if (Slider* s = powerSlider.Get(); s && currentChargeTime > quickTapThreshold) {
      s->Object().SetActive(true);
      s->maxValue = maxChargeTime;
      s->SetValue(math::Clamp(currentChargeTime, 0.f, maxChargeTime));
    }
    wasActionHeld = true;
  } else if (wasActionHeld) {
    if (currentChargeTime <= quickTapThreshold) ReleaseBag();
    else ThrowBag();
    // Reset only after the throw, because ThrowBag reads the charge time.
    currentChargeTime = 0;
    wasActionHeld = false;
    if (Slider* s = powerSlider.Get()) s->Object().SetActive(false);
  }
}

RigidBody* BagCarryController::ReleaseBag() {
  RigidBody* rb = heldBag.Get();
  heldBag.Reset();
  _carrying = false;
  if (rb) {
    rb->GetTransform().SetParent(nullptr, true);
    rb->SetKinematic(false);
    if (Collider* c = ColliderOf(*rb)) c->isTrigger = false;
  }
  SetBagState(false);
  return rb;
}

void BagCarryController::DropBag() { ReleaseBag(); }

void BagCarryController::ThrowBag() {
  // With the default values a hold of 0.75 s gives 0.75 / 1.5 = 0.5, an impulse of 7.5; a hold of
  // 3 s is clamped to 1 and gives 15. A maximum of zero or less means full power instead of a
  // division by zero.
  const float f = maxChargeTime > 0 ? math::Clamp01(currentChargeTime / maxChargeTime) : 1.f;
  // Release comes first: a body that is still kinematic would not respond to the impulse.
  RigidBody* rb = ReleaseBag();
  Transform* cam = playerCamera.Get();
  if (!rb || !cam) return;
  const Vec3 d = math::Normalized(cam->Forward() + 0.2f * cam->Up());
  rb->AddImpulse(throwForceMultiplier * f * d);
}

bool BagCarryController::IsHoldingThisBag(const GameObject* bagObj) const {
  RigidBody* rb = heldBag.Get();
  return rb && bagObj && &rb->Object() == bagObj;
}

void BagCarryController::ForceRemoveBag() {
  if (!heldBag) return;
  SetBagState(false);
  heldBag.Reset();
  _carrying = false;
  currentChargeTime = 0;
  wasActionHeld = false;
  waitForRelease = false;
  if (Slider* s = powerSlider.Get()) s->Object().SetActive(false);
}

}  // namespace ms
