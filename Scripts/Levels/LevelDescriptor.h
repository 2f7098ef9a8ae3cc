#pragma once
// The component on the root of every level template: the level's sectors (in save and leaf
// order), its stationary vacuums (in the order of the saved purchase flags), the player's
// spawn point and the height for settling fresh leaves. Published as Current on creation.
// It also lists the level's trash cans and trash zones for the state dump.
#include <vector>

#include "platform/scene.h"

namespace ms {

class Sector;
class StationaryVacuum;

class LevelDescriptor : public Component {
 public:
  static LevelDescriptor* Current;

  std::vector<Ref<Sector>> sectors;
  std::vector<Ref<StationaryVacuum>> stationaryVacuums;
  Ref<Transform> playerSpawnPoint;
  float HeightForDrop = 0;  // 0: the leaf dropper's base height

  // Not read by the game's rules: where the level's trash cans and trash zones stand.
  std::vector<Ref<Transform>> trashCans;
  std::vector<Ref<Transform>> trashZones;

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace ms
