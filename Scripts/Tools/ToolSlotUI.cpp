/*
 * Drives one tool's slot from two inputs, coin changes and taps. A coin change runs
 * CheckAffordability, which sets the lock from ownership and the mark from the tool's price or its
 * upgrade manager; OnSlotClicked uses the same ownership test to choose between shop, upgrade
 * window and selection. Ownership is not watched, so an unlock shows here at the next coin event.
 */
#include "Scripts/Tools/ToolSlotUI.h"

#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Tools/Hand/HandUpgradeManager.h"
#include "Scripts/Tools/LeafBlower/BlowerUpgradeManager.h"
#include "Scripts/Tools/Rake/RakeUpgradeManager.h"
#include "Scripts/Tools/ToolShopUI.h"
#include "Scripts/UI/ToolBlowerUpgradeWindow.h"
#include "Scripts/UI/ToolRakeUpgradeWindow.h"
#include "Scripts/UI/ToolUpgradeWindow.h"

namespace ms {

namespace {
// The hand is always owned, even without a tool manager to ask.
bool IsOwned(ToolType t) {
  return t == ToolType::Hand || (ToolManager::Instance && ToolManager::Instance->IsToolUnlocked(t));
}
}  // namespace

void ToolSlotUI::OnStart() {
  // The first pass is made by hand so that lock and mark are right before any coin event. It reads
  // the money manager without a check, so Watch must return true only when one exists.
  if (_coinWatch.Watch([this](float coins) { CheckAffordability(coins); }))
    CheckAffordability(MoneyManager::Instance->currentCoins);
}

// The handler captures this, so the watch must not outlive the slot.
void ToolSlotUI::OnDestroy() { _coinWatch.Reset(); }

void ToolSlotUI::CheckAffordability(float currentCoins) {
  if (!toolData) return;
  const bool owned = IsOwned(toolType);
  if (GameObject* lock = lockIcon.Get()) lock->SetActive(!owned);
  bool mark = false;
  if (!owned) {
    // At a price of 200 the mark appears from exactly 200 coins on; 199 leaves it off.
    mark = currentCoins >= static_cast<float>(toolData->unlockCost);
  } else {
    switch (toolType) {
      case ToolType::Hand:
        mark = HandUpgradeManager::Instance &&
               HandUpgradeManager::Instance->HasAnyAffordableUpgrade(currentCoins);
        break;
      case ToolType::Rake:
        mark = RakeUpgradeManager::Instance &&
               RakeUpgradeManager::Instance->HasAnyAffordableUpgrade(currentCoins);
        break;
      case ToolType::Blower:
        mark = BlowerUpgradeManager::Instance &&
               BlowerUpgradeManager::Instance->HasAnyAffordableUpgrade(currentCoins);
        break;
    }
  }
  if (GameObject* m = canBuyNotification.Get()) m->SetActive(mark);
}

void ToolSlotUI::OnSlotClicked() {
  ToolManager* tools = ToolManager::Instance;
  if (!IsOwned(toolType)) {
    if (ToolShopUI::Instance) ToolShopUI::Instance->OpenPanel(toolType, toolData);
    return;
  }
  // Only the hand can get here without a tool manager, since it alone counts as owned then.
  if (!tools) return;
  if (tools->currentTool == toolType) {
    switch (toolType) {
      case ToolType::Hand:
        if (ToolUpgradeWindow::Instance) ToolUpgradeWindow::Instance->OpenHandUpgrades();
        break;
      case ToolType::Rake:
        if (ToolRakeUpgradeWindow::Instance) ToolRakeUpgradeWindow::Instance->OpenRakeUpgrades();
        break;
      case ToolType::Blower:
        if (ToolBlowerUpgradeWindow::Instance)
          ToolBlowerUpgradeWindow::Instance->OpenBlowerUpgrades();
        break;
    }
    return;
  }
  switch (toolType) {
    case ToolType::Hand: tools->SelectHand(); break;
    case ToolType::Rake: tools->SelectRake(); break;
    case ToolType::Blower: tools->SelectBlower(); break;
  }
}

}  // namespace ms
