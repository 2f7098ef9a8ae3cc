/*
 * Moves a pooled leaf from start to target by elapsed time and deactivates it on arrival, which
 * returns it to the pool.
 */
#include "Scripts/Trash/VisualFlyingLeaf.h"

#include <cmath>

#include "platform/random.h"

namespace ms {

void VisualFlyingLeaf::Launch(Vec3 start, Vec3 target) {
  startPos = start;
  targetPos = target;
  timer = 0;
  GetTransform().SetPositionAndRotation(start, Random::Rotation());
  Object().SetActive(true);
}

void VisualFlyingLeaf::OnUpdate() {
  timer += Time::DeltaTime();
  float t = flightDuration > 0 ? timer / flightDuration : 1.f;
  if (t >= 1) {
    Object().SetActive(false);
    return;
  }
  Vec3 p = math::Lerp(startPos, targetPos, t);
  // With arcHeight 2 the lift is 0 at both ends and 2 at t = 0.5.
  p.y += std::sin(t * math::kPi) * arcHeight;
  GetTransform().SetPosition(p);
}

}  // namespace ms
