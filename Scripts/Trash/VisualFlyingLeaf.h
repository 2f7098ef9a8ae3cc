#pragma once
// One pooled decorative leaf that flies in a half-sine arc from the player to a trash can.
#include "platform/math.h"
#include "platform/scene.h"

namespace ms {

class VisualFlyingLeaf : public Component {
 public:
  float arcHeight = 2;
  float flightDuration = 0.4f;

  void Launch(Vec3 start, Vec3 target);
  void OnUpdate() override;

 private:
  Vec3 startPos{0};
  Vec3 targetPos{0};
  float timer = 0;
};

}  // namespace ms
