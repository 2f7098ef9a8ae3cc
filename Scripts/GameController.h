#pragma once
// Wires a freshly loaded level: its sectors into the sector manager, the combined leaf-system
// list into the leaf dropper, the three hand-held tools and every stationary vacuum; every
// level begins with the hand tool.
#include <vector>

#include "platform/scene.h"

namespace ms {

class LevelDescriptor;
class StationaryVacuum;

class GameController : public Component {
 public:
  static GameController* Instance;

  std::vector<Ref<StationaryVacuum>> _currentVacuums;

  void InitializeLevel(LevelDescriptor& levelData, bool isFromData);
  void SetAllParticles(bool isFromData);
  void SetTools();
  void SetStationaryVacuum();

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace ms
