#pragma once
// GameManager: sets the game's frame-rate target once, on start.
#include "platform/scene.h"

namespace ms {

class GameManager : public Component {
 public:
  static constexpr int kTargetFrameRate = 30;
  void OnStart() override;
};

}  // namespace ms
