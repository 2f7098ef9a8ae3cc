/*
 * Shows values pushed from two sides: BagManager sends fill and capacity, and the money event
 * sends the coin balance. The fill drives the bar, the count and the tie button; the balance is
 * compared with the next tier's cost to show or hide the upgrade mark.
 */
#include "Scripts/Tools/Bag/BagUI.h"

#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Tools/Bag/BagManager.h"

namespace ms {

void BagUI::OnStart() {
  if (MoneyManager* m = MoneyManager::Instance) {
    _moneySub = m->OnMoneyChanged.Add([this](float coins) { CheckUpgradeAffordability(coins); });
    _subscribed = true;
    // The subscription reports later changes, so the mark is set once here from the current
    // balance.
    CheckUpgradeAffordability(m->currentCoins);
    BagManager* bag = BagManager::Instance;
    if (GameObject* tie = tieBagButton.Get(); tie && !(bag && bag->isTieBagUnlocked))
      tie->SetActive(false);
  }
}

void BagUI::OnDestroy() {
  if (_subscribed && MoneyManager::Instance) MoneyManager::Instance->OnMoneyChanged.Remove(_moneySub);
  _subscribed = false;
}

void BagUI::UpdateBagUI(int current, int max) {
  if (Slider* bar = progressBar.Get()) {
    bar->maxValue = static_cast<float>(max);
    bar->SetValue(static_cast<float>(current));
    // The count with the capacity, so that a full bag reads as full at a glance.
    if (Text* t = _leafCount.Get()) t->text = std::to_string(current) + "/" + std::to_string(max);
  }
  BagManager* bag = BagManager::Instance;
  // While the ability is locked the button is left as the start step set it. The test on max keeps
  // an empty bag of capacity 0 from counting as full.
  if (GameObject* tie = tieBagButton.Get(); tie && bag && bag->isTieBagUnlocked)
    tie->SetActive(current >= max && max > 0);
}

void BagUI::CheckUpgradeAffordability(float currentCoins) {
  BagManager* bag = BagManager::Instance;
  if (!bag || !bag->upgradesData) return;
  bool show = false;
  // CanUpdate guarantees that the index one above the current level is inside the table.
  if (bag->CanUpdate()) {
    const auto& next = bag->upgradesData->tiers[static_cast<size_t>(bag->currentUpgradeLevel + 1)];
    show = currentCoins >= static_cast<float>(next.cost);
  }
  if (GameObject* mark = canUpgradeNotification.Get()) mark->SetActive(show);
}

}  // namespace ms
