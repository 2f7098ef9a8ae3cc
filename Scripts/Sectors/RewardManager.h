#pragma once
// Grants sector rewards by type (coins, leaf price, the tie-bag unlock, walking speed) and,
// at start-up, re-applies every reward of every sector of the levels already played. The
// lasting effects are not saved: they are rebuilt here and by the sectors' first checks.
//
// A lasting bonus (price, speed, tying) is in force once per authored reward: granting the
// same reward of the same sector again (a level replayed after the game wrapped round, a
// restored sector's first check after start-up) changes nothing. Coin rewards pay each time
// they are reached in play.
#include <memory>
#include <set>
#include <string>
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
  // The same for reward `index` of a sector's data: a lasting bonus already in force from that
  // reward is not applied again.
  void GiveReward(const SectorData& sector, size_t index, bool isLoading);
  // Re-applies the rewards of every level below `currentLevel`, and of every level below
  // `highestReachedLevel` (after the game wrapped round, all levels were played).
  void RecalculatePastRewards(int currentLevel, int highestReachedLevel = 0);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  std::set<std::string> _bonusesInForce;  // "sector id@level#reward index"
};

}  // namespace ms
