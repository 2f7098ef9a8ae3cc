/*
 * Lists a bag with the bag manager while it exists and plays its trip into the trash.
 * SuckIntoTrash takes the bag out of the physics and starts SuckRoutine, which moves, shrinks and
 * spins it once a frame. The routine ends by running the callback and then destroying the object.
 */
#include "Scripts/Tools/Bag/DroppedBag.h"

#include "Scripts/Tools/Bag/BagManager.h"
#include "platform/physics.h"

namespace ms {

namespace {
constexpr float kSuckDuration = 0.4f;
constexpr float kSpinDegreesPerSecond = 1000.f;
}  // namespace

void DroppedBag::OnCreate() {
  if (BagManager::Instance) {
    BagManager::Instance->RegisterDroppedBag(this);
    _registered = true;
  }
}

void DroppedBag::OnDestroy() {
  if (BagManager::Instance) BagManager::Instance->UnregisterDroppedBag(this);
  _registered = false;
}

void DroppedBag::SuckIntoTrash(Transform* targetPoint, std::function<void()> onComplete) {
  if (_isBeingSucked) return;
  _isBeingSucked = true;
  if (Collider* c = Object().GetComponent<Collider>()) c->SetEnabled(false);
  if (RigidBody* rb = Object().GetComponent<RigidBody>()) rb->SetKinematic(true);
  StartRoutine(SuckRoutine(Ref<Transform>(targetPoint), std::move(onComplete)));
}

Routine DroppedBag::SuckRoutine(Ref<Transform> target, std::function<void()> onComplete) {
  Transform& t = GetTransform();
  const Vec3 startPos = t.Position();
  const Vec3 startScale = t.LocalScale();
  float elapsed = 0;
  // Holds the last known target position, so a target lost midway still leaves a place to fly to;
  // with none from the start, the bag shrinks where it lies.
  Vec3 goal = target ? target->Position() : startPos;
  do {
    const float dt = Time::DeltaTime();
    elapsed += dt;
    float k = elapsed / kSuckDuration;
    // Squaring gives the slow start: at 0.2 s, k goes from 0.5 to 0.25, a quarter of the way at
    // three quarters of the size.
    k = k * k;
    if (k > 1) k = 1;
    if (Transform* tp = target.Get()) goal = tp->Position();  // the target is read anew each step
    t.SetPosition(startPos + (goal - startPos) * k);
    t.SetLocalScale(startScale * (1.f - k));
    t.RotateAround(t.Up(), kSpinDegreesPerSecond * dt);
    if (elapsed < kSuckDuration) co_await NextFrame();
  } while (elapsed < kSuckDuration);
  if (onComplete) onComplete();
  Destroy(&Object());
}

}  // namespace ms
