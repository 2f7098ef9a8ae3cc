#pragma once
// The component on the root of every level template: the level's sectors (in save and leaf
// order), its stationary vacuums (in the order of the saved purchase flags), the player's
// spawn point and the height for settling fresh leaves. Published as Current on creation.
// It also lists the level's trash cans and trash zones for the state dump.
#include <vector>

#include "platform/math.h"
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

  // The space a leaf or the player may be in (world space). A leaf outside it, or a player
  // below its floor, has fallen off the level and is put back. Unset: no such check.
  bool hasPlayableBounds = false;
  Vec3 playableMin{0}, playableMax{0};
  bool InPlayableBounds(Vec3 p) const {
    return !hasPlayableBounds || (p.x >= playableMin.x && p.y >= playableMin.y && p.z >= playableMin.z &&
                                  p.x <= playableMax.x && p.y <= playableMax.y && p.z <= playableMax.z);
  }
  bool BelowFloor(Vec3 p) const { return hasPlayableBounds && p.y < playableMin.y; }

  // Not read by the game's rules: where the level's trash cans and trash zones stand.
  std::vector<Ref<Transform>> trashCans;
  std::vector<Ref<Transform>> trashZones;

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace ms
