/*
 * Shows a locked tool's details, sells the tool for coins and holds the tools meanwhile. OpenPanel
 * stores the type and data, fills whichever widgets are assigned and sets the tool manager's busy
 * flag; BuyTool works from that stored data and leaves through ClosePanel, which clears the flag.
 * Nothing here listens for coin changes, so CheckButton must be called again when the balance
 * moves while the panel is up.
 */
#include "Scripts/Tools/ToolShopUI.h"

#include <string>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Money/MoneyManager.h"

namespace ms {

namespace {
void PlayClick() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySound(SoundType::UIbutton);
}
float Balance() { return MoneyManager::Instance ? MoneyManager::Instance->currentCoins : 0.f; }
}  // namespace

ToolShopUI* ToolShopUI::Instance = nullptr;

void ToolShopUI::OnCreate() {
  Instance = this;
  if (GameObject* p = panel.Get()) p->SetActive(false);
}

void ToolShopUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ToolShopUI::OpenPanel(ToolType type, std::shared_ptr<const ToolData> data) {
  currentToolData = std::move(data);
  currentToolType = type;
  PlayClick();
  const ToolData* d = currentToolData.get();
  if (LocalizationParams* title = _titleTextLPM.Get())
    title->SetParameterValue("VALUE", d ? d->toolNameLS.ToString() : std::string(), true);
  if (Text* cost = costText.Get()) cost->text = d ? std::to_string(d->unlockCost) + "$" : "";
  CheckButton();
  if (Localize* desc = toolDesxribeTextLoc.Get()) desc->SetTerm(d ? d->toolDescriptionLS.term : "");
  if (Image* icon = _icon.Get()) icon->sprite = d ? d->toolIcon : "";
  if (GameObject* p = panel.Get()) p->SetActive(true);
  if (ToolManager::Instance) ToolManager::Instance->isBusy = true;
}

// With no money manager the balance counts as 0, so just a free tool leaves the button on, and
// BuyTool still refuses it.
void ToolShopUI::CheckButton() {
  if (Button* b = _buyButton.Get())
    b->interactable = currentToolData &&
                      Balance() >= static_cast<float>(currentToolData->unlockCost);
}

void ToolShopUI::ClosePanel() {
  if (GameObject* p = panel.Get()) p->SetActive(false);
  if (ToolManager::Instance) ToolManager::Instance->isBusy = false;
  PlayClick();
}

void ToolShopUI::BuyTool() {
  if (!currentToolData) return;
  MoneyManager* money = MoneyManager::Instance;
  // The spend decides: when it is refused, nothing is unlocked and the panel stays open.
  if (!money || !money->SpendCoins(currentToolData->unlockCost)) return;
  if (ToolManager::Instance) ToolManager::Instance->UnlockTool(currentToolType);
  PlayClick();
  // Again, now that the tool is owned: the slots show it unlocked and work out its mark.
  money->OnMoneyChanged.Raise(money->currentCoins);
  ClosePanel();
}

}  // namespace ms
