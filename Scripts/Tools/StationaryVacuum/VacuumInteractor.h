#pragma once
// Opens the purchase panel of a stationary vacuum the player looks at when the action button
// is pressed, whatever tool is in hand (not while busy or carrying a bag).
#include "platform/physics.h"
#include "platform/scene.h"

namespace ms {

class VacuumInteractor : public Component {
 public:
  float interactRange = 4;
  LayerMask interactLayer = LayerMask::All();
  Ref<Transform> playerCamera;

  void OnUpdate() override;
};

}  // namespace ms
