#pragma once
// The player's one bag of leaves: its fill and capacity, its upgrade tier, the tie-bag ability
// and the registry of tied bags lying in the level.
#include <memory>
#include <vector>

#include "Scripts/Tools/Bag/BagUpgrades.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace ms {

class BagUI;
class DroppedBag;

class BagManager : public Component {
 public:
  static BagManager* Instance;

  std::shared_ptr<const BagUpgrades> upgradesData;  // may be absent
  int currentUpgradeLevel = 0;
  int currentLeaves = 0;
  int maxLeaves = 50;
  Ref<BagUI> bagUI;
  const Template* droppedBagPrefab = nullptr;  // the tied-bag template (carries DroppedBag)
  Ref<Transform> dropPoint;
  Ref<Transform> bagIconRect;
  std::vector<Ref<DroppedBag>> activeDroppedBags;
  bool isTieBagUnlocked = false;
  // Leaves the bag held when the saved game was loaded (after the fill was fitted to the
  // tier): leaves that came into the game with the record.
  long long leavesRestored = 0;

  // Capacity of the tier in force (50 without a tier table); a level beyond the table is
  // brought back to its last tier.
  void SetUpBag();
  int GetRemainingCapacity() const { return maxLeaves - currentLeaves; }
  void AddLeaves(int amount);
  void UpgradeBag();
  void VideoUpgrade();
  bool CanUpdate() const;
  void UpdateUI();
  void TieBag();
  void RegisterDroppedBag(DroppedBag* bag);
  void UnregisterDroppedBag(DroppedBag* bag);
  void ShakeBagUI();

  // The tier in force, or nullptr without a table.
  const BagUpgrades::UpgradeTier* CurrentTier() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  Tween _shakeTween;
};

}  // namespace ms
