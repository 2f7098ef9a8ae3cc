#pragma once
// Init: the component of the first (splash) scene; it switches to the game scene "Main"
// after a fixed delay. Once the splash shows, it reads and parses the saved game and the file
// of the level that game starts on, so that the game scene's first frame does not wait for
// them.
#include "platform/scene.h"

namespace ms {

class Init : public Component {
 public:
  static constexpr double kDelaySeconds = 2.5;
  void OnStart() override;

 private:
  Routine LoadMainAfterDelay();
  Routine ReadTheSaveAfterTheFirstFrame();
};

}  // namespace ms
