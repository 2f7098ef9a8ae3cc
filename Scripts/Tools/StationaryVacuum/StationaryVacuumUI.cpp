/*
 * Runs the purchase panel from opening to activation, by coins or by ad. OpenPanel remembers the
 * vacuum and sets isBusy on the ToolManager, and ClosePanel undoes both. BuyVacuum finishes at
 * once, while Unlock waits for the ad's reward and leaves the rest to ActivateAfterAd. Both ways
 * activate the vacuum, save, and then close.
 */
#include "Scripts/Tools/StationaryVacuum/StationaryVacuumUI.h"

#include <string>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Services/AdsManager.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "Scripts/Tools/ToolManager.h"

namespace ms {

namespace {
void PlayClick() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySound(SoundType::UIbutton);
}
void Save() {
  if (SaveManager::Instance) SaveManager::Instance->SaveGame();
}
}  // namespace

StationaryVacuumUI* StationaryVacuumUI::Instance = nullptr;

void StationaryVacuumUI::OnCreate() {
  Instance = this;
  if (GameObject* p = panel.Get()) p->SetActive(false);
}

void StationaryVacuumUI::OnDestroy() {
  // Cleared only if it still points here, so a panel registered later keeps its place.
  if (Instance == this) Instance = nullptr;
}

void StationaryVacuumUI::OpenPanel(StationaryVacuum* vacuum) {
  currentVacuum = Ref<StationaryVacuum>(vacuum);
  // Without a vacuum the panel shows "0$" and the pay button is disabled. A balance equal to the
  // price is enough to enable it.
  const int cost = vacuum ? vacuum->activationCost : 0;
  if (Text* t = costText.Get()) t->text = std::to_string(cost) + "$";
  if (Button* b = _buyButtom.Get())
    b->interactable = vacuum && MoneyManager::Instance &&
                      MoneyManager::Instance->currentCoins >= static_cast<float>(cost);
  if (GameObject* p = panel.Get()) p->SetActive(true);
  if (ToolManager::Instance) ToolManager::Instance->isBusy = true;
  PlayClick();
}

void StationaryVacuumUI::ClosePanel(bool) {
  PlayClick();
  currentVacuum.Reset();
  if (GameObject* p = panel.Get()) p->SetActive(false);
  if (ToolManager::Instance) ToolManager::Instance->isBusy = false;
}

void StationaryVacuumUI::BuyVacuum() {
  StationaryVacuum* v = currentVacuum.Get();
  if (!v || !MoneyManager::Instance) return;
  // A refused payment leaves the panel open and the vacuum unsold.
  if (!MoneyManager::Instance->SpendCoins(v->activationCost)) return;
  // Activated before saving, so isPurchased is already set when SaveGame runs.
  v->IsAtiveVac(true);
  Save();
  ClosePanel(false);
}

void StationaryVacuumUI::Unlock() {
  if (!AdsManager::Instance) return;
  // The reward comes on a later frame: the panel and the vacuum are held by checked handles,
  // and the vacuum is the one the panel was opened for when the ad was asked for.
  Ref<StationaryVacuumUI> self(this);
  Ref<StationaryVacuum> vacuum = currentVacuum;
  AdsManager::Instance->WatchAd(
      [self, vacuum] {
        StationaryVacuumUI* ui = self.Get();
        if (!ui) return;
        // This only hides the panel; isBusy is released by ClosePanel at the end of
        // ActivateAfterAd.
        if (GameObject* p = ui->panel.Get()) p->SetActive(false);
        ui->StartRoutine(ui->ActivateAfterAd(vacuum));
      },
      "ad_vac");
}

Routine StationaryVacuumUI::ActivateAfterAd(Ref<StationaryVacuum> vacuum) {
  co_await WaitRealSeconds(1.5);
  // The vacuum may have gone during the wait; saving and closing still happen, so the tools are
  // released.
  if (StationaryVacuum* v = vacuum.Get()) v->IsAtiveVac(true);
  Save();
  ClosePanel(true);
}

}  // namespace ms
