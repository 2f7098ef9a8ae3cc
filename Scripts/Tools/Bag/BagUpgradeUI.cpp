/*
 * Runs the bag upgrade panel. Opening it marks the tools busy, which also blocks picking up tied
 * bags; closing it lifts that and saves. Coin purchases and rewarded videos both change the tier
 * through BagManager, and RefreshUI then redraws the texts and the buy button from the manager's
 * state.
 */
#include "Scripts/Tools/Bag/BagUpgradeUI.h"

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Services/AdsManager.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/ToolManager.h"

namespace ms {

BagUpgradeUI* BagUpgradeUI::Instance = nullptr;

void BagUpgradeUI::OnCreate() {
  Instance = this;
  if (GameObject* p = upgradePanel.Get()) p->SetActive(false);
}

void BagUpgradeUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void BagUpgradeUI::OpenPanel() {
  if (GameObject* p = upgradePanel.Get()) p->SetActive(true);
  if (ToolManager::Instance) ToolManager::Instance->isBusy = true;
  if (AudioManager::Instance) AudioManager::Instance->PlaySound(SoundType::UIbutton);
  RefreshUI();
}

void BagUpgradeUI::RefreshUI() {
  BagManager* bag = BagManager::Instance;
  if (!bag || !bag->upgradesData || bag->upgradesData->tiers.empty()) return;
  const auto& tiers = bag->upgradesData->tiers;
  int l = bag->currentUpgradeLevel;
  int last = static_cast<int>(tiers.size()) - 1;
  LocalizationParams* info = infoTextLPM.Get();
  // With capacities 50, 80 and 120, level 1 shows "80" and "->120"; level 2 takes the other branch
  // and shows 120 with the MAX mark.
  if (l < last) {
    const auto& next = tiers[static_cast<size_t>(l + 1)];
    if (info) {
      info->SetParameterValue("VALUE1", std::to_string(tiers[static_cast<size_t>(l)].newCapacity));
      info->SetParameterValue("VALUE2", "->" + std::to_string(next.newCapacity));
    }
    if (Text* c = costText.Get()) c->text = std::to_string(next.cost) + " $";
    // Without a money manager the balance counts as 0, so a tier with a price can't be bought.
    float coins = MoneyManager::Instance ? MoneyManager::Instance->currentCoins : 0.f;
    if (Button* b = upgradeButton.Get()) b->interactable = coins >= static_cast<float>(next.cost);
  } else {
    if (info) {
      // Reads the last tier rather than the current level, so a level beyond the table still shows
      // a valid capacity.
      info->SetParameterValue("VALUE1", std::to_string(tiers[static_cast<size_t>(last)].newCapacity));
      info->SetParameterValue("VALUE2", " (" + Localization::TextOr("MAX", "MAX") + ")");
    }
    if (Text* c = costText.Get()) c->text = " ";
    if (Button* b = upgradeButton.Get()) b->interactable = false;
  }
}

void BagUpgradeUI::ClosePanel() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySound(SoundType::UIbutton);
  if (GameObject* p = upgradePanel.Get()) p->SetActive(false);
  if (ToolManager::Instance) ToolManager::Instance->isBusy = false;
  // Nothing else in this class saves, so this covers upgrades made while the panel was open.
  if (SaveManager::Instance) SaveManager::Instance->SaveGame();
}

void BagUpgradeUI::OnUpgradeClicked() {
  BagManager* bag = BagManager::Instance;
  if (!bag) return;
  // UpgradeBag returns nothing, so comparing the level before and after tells whether the purchase
  // went through.
  int before = bag->currentUpgradeLevel;
  bag->UpgradeBag();
  if (bag->currentUpgradeLevel > before) RefreshUI();
}

void BagUpgradeUI::WatchForUpgrade() {
  BagManager* bag = BagManager::Instance;
  if (!bag || !bag->CanUpdate()) {
    // The video button is switched off here, on the click that finds no tier left, and no ad is
    // played.
    if (Button* v = _videoUpgrade.Get()) v->interactable = false;
    return;
  }
  Ref<BagUpgradeUI> self(this);  // the answer comes on a later frame
  if (AdsManager::Instance)
    AdsManager::Instance->WatchAd(
        [self] {
          if (BagUpgradeUI* ui = self.Get()) ui->RewardBag();
        },
        "ad_Bag_Upgrade");
}

void BagUpgradeUI::RewardBag() {
  // VideoUpgrade checks again for a next tier, so if the last one was reached while the ad ran,
  // the reward changes nothing.
  if (BagManager::Instance) BagManager::Instance->VideoUpgrade();
  RefreshUI();
}

}  // namespace ms
