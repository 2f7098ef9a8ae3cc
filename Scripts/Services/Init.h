#pragma once
// Init: the component of the first (splash) scene; it switches to the game scene "Main"
// after a fixed delay.
#include "platform/scene.h"

namespace ms {

class Init : public Component {
 public:
  static constexpr double kDelaySeconds = 2.5;
  void OnStart() override;

 private:
  Routine LoadMainAfterDelay();
};

}  // namespace ms
