#pragma once
// Grants sector rewards by type (coins, leaf price, the tie-bag unlock, walking speed) and,
// at start-up, re-applies every reward of every sector of the earlier levels. The lasting
// effects are not saved: they are rebuilt here and by the sectors' first checks.
#include <memory>
#include <vector>

#include "Scripts/Sectors/Sectors/SectorData.h"
#include "platform/scene.h"

namespace ms {

class RewardManager : public Component {
 public:
  static RewardManager* Instance;

  std::vector<std::shared_ptr<const SectorData>> allGameSectors;

  // isLoading: re-applying progress made before this run (coins are then not paid again).
  void GiveReward(const SectorReward& reward, bool isLoading);
  void RecalculatePastRewards(int currentLevel);

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace ms
