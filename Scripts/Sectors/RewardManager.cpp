#include "Scripts/Sectors/RewardManager.h"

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

void RewardManager::RecalculatePastRewards(int currentLevel) {
  for (const auto& sector : allGameSectors) {
    if (!sector || sector->levelIndex >= currentLevel) continue;
    for (const SectorReward& r : sector->rewards) GiveReward(r, true);
  }
}

}  // namespace ms
