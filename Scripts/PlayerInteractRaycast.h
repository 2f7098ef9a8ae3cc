#pragma once
// The action icon's look-ahead: every frame a ray from the view decides whether the player
// looks at something to interact with (a trash can while the bag holds leaves, a tied bag, a
// stationary vacuum still for sale) and tells the icon controller when that changes.
#include "platform/physics.h"
#include "platform/scene.h"

namespace ms {

class PlayerInteractRaycast : public Component {
 public:
  float interactDistance = 3;
  Ref<Transform> rayOrigin;
  LayerMask interactableLayers = LayerMask::None();

  void OnUpdate() override;
};

}  // namespace ms
