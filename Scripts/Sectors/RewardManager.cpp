/*
 * Turns a reward into a change on the money, bag or player manager. The overload taking a sector
 * filters out lasting bonuses already granted, then hands over to the one that applies them;
 * start-up recalculation goes through the same filter. The direct overload has no such filter, so
 * calling it twice adds a bonus twice.
 */
#include "Scripts/Sectors/RewardManager.h"

#include <algorithm>

#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Player/PlayerController.h"
#include "Scripts/Tools/Bag/BagManager.h"

namespace ms {

RewardManager* RewardManager::Instance = nullptr;

void RewardManager::OnCreate() { Instance = this; }
void RewardManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void RewardManager::GiveReward(const SectorReward& reward, bool isLoading) {
  if (isLoading && reward.rewardType == RewardType::Coins) return;
  switch (reward.rewardType) {
    case RewardType::Coins:
      if (MoneyManager::Instance) MoneyManager::Instance->AddCoins(reward.value, true);
      break;
    case RewardType::LeafPriceBonus:
      if (MoneyManager::Instance) MoneyManager::Instance->pricePerLeaf += reward.value;
      break;
    case RewardType::UnlockBagTie:
      if (BagManager::Instance) {
        BagManager::Instance->isTieBagUnlocked = true;
        BagManager::Instance->UpdateUI();
      }
      break;
    case RewardType::PlayerSpeed:
      if (PlayerController::Instance) PlayerController::Instance->movingSpeed += reward.value;
      break;
    default:
      break;
  }
}

void RewardManager::GiveReward(const SectorData& sector, size_t index, bool isLoading) {
  if (index >= sector.rewards.size()) return;
  const SectorReward& reward = sector.rewards[index];
  // Coins short-circuit the test and never enter the set. For a bonus, sector "A" on level 2,
  // reward 0 gives "A@2#0"; a second insert fails and the grant is skipped.
  if (reward.rewardType != RewardType::Coins &&
      !_bonusesInForce.insert(sector.id + "@" + std::to_string(sector.levelIndex) + "#" + std::to_string(index)).second)
    return;
  GiveReward(reward, isLoading);
}

void RewardManager::RecalculatePastRewards(int currentLevel, int highestReachedLevel) {
  // With current level 1 and highest 5, levels 0 to 4 are re-applied.
  const int below = std::max(currentLevel, highestReachedLevel);
  for (const auto& sector : allGameSectors) {
    if (!sector || sector->levelIndex >= below) continue;
    for (size_t i = 0; i < sector->rewards.size(); ++i) GiveReward(*sector, i, true);
  }
}

}  // namespace ms
