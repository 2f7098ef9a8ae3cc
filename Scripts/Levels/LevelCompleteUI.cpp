/*
 * Sums the rises of the coin balance during a level through a subscription to the money manager,
 * and turns that sum, the play time and the sectors' leaf counts into text just before the panel
 * opens. TriggerLevelComplete starts a delayed routine that fills and shows the panel and marks
 * the tools busy; the click handlers then close it and either free the tools or hand over to the
 * level manager. The sum and the last seen balance are reset together. RestoreCoinsEarned has to
 * follow OnLevelStarted, which would otherwise zero the restored sum.
 */
#include "Scripts/Levels/LevelCompleteUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Levels/LevelManager.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorsManager.h"
#include "Scripts/Tools/ToolManager.h"

namespace ms {

LevelCompleteUI* LevelCompleteUI::Instance = nullptr;

namespace {
void Show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.Get()) g->SetActive(on);
}
void PlayButtonSound() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySound(SoundType::UIbutton);
}
}  // namespace

void LevelCompleteUI::OnCreate() { Instance = this; }
void LevelCompleteUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
  // The handler captures this object, so it must be gone before the object is. It is removed from
  // the manager it was added to, whatever Instance points at by now.
  if (MoneyManager* m = _money.Get()) m->OnMoneyChanged.Remove(_moneySub);
  _money.Reset();
}

void LevelCompleteUI::OnStart() {
  Show(completePanel, false);
  Show(persistentNextButton, false);
  Show(loadingPanel, false);
  Show(endOfContentMessage, false);
  if (MoneyManager* m = MoneyManager::Instance; m && !_money) {
    _money = m;
    // Taken before subscribing, so coins already held do not count as earned.
    _lastBalance = m->currentCoins;
    // Every rise of the balance is money earned; purchases do not take it back.
    _moneySub = m->OnMoneyChanged.Add([this](float balance) {
      // A balance going 10, 25, 5, 12 adds 15, nothing, then 7: 22 earned. The last balance must
      // follow falls too, or the rise from 5 to 12 would be missed.
      if (balance > _lastBalance) _coinsEarned += balance - _lastBalance;
      _lastBalance = balance;
    });
  }
}

void LevelCompleteUI::OnLevelStarted() {
  _coinsEarned = 0;
  if (MoneyManager* m = MoneyManager::Instance) _lastBalance = m->currentCoins;
}

void LevelCompleteUI::RestoreCoinsEarned(float coins) {
  // A negative or NaN figure fails the comparison and becomes 0.
  _coinsEarned = coins > 0 ? coins : 0;
  if (MoneyManager* m = MoneyManager::Instance) _lastBalance = m->currentCoins;
}

std::string LevelCompleteUI::FormatDuration(float seconds) {
  // 65.9 gives "1:05" and 3725 gives "1:02:05"; zero, negative or NaN gives "0:00".
  const long s = seconds > 0 ? static_cast<long>(std::floor(seconds)) : 0;
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

void LevelCompleteUI::FillStats() {
  const SectorsManager* sm = SectorsManager::Instance;
  int cleaned = 0;
  if (sm) {
    for (const Ref<Sector>& ref : sm->_sectors) {
      Sector* s = ref.Get();
      if (!s) continue;
      const SectorData* d = s->GetSectorData();
      // The sector data's leaf count is the base when it is positive; otherwise the count the
      // sector started with.
      const int base = d && d->CountOfLeafs() > 0 ? d->CountOfLeafs() : s->initialLeafCount;
      // With a base of 500, 120 leaves still lying give 380 cleaned, and 510 lying give 0 rather
      // than -10. The upper bound is kept at 0 or more because clamp needs its bounds in order.
      cleaned += std::clamp(base - s->LyingLeafCount(), 0, std::max(base, 0));
    }
  }
  if (LocalizationParams* t = timeText.Get()) t->SetParameterValue("VALUE", FormatDuration(sm ? sm->PlaySeconds() : 0));
  if (LocalizationParams* t = leavesText.Get()) t->SetParameterValue("VALUE", std::to_string(cleaned));
  if (LocalizationParams* t = coinsText.Get()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(_coinsEarned));
    t->SetParameterValue("VALUE", buf);
  }
}

void LevelCompleteUI::ShowNextCaptions() {
  const LevelManager* lm = LevelManager::Instance;
  const char* term = lm && lm->IsLastLevel() ? kStartOverTerm : kNextTerm;
  if (Localize* l = nextCaption.Get()) l->SetTerm(term);
  if (Localize* l = persistentNextCaption.Get()) l->SetTerm(term);
}

void LevelCompleteUI::TriggerLevelComplete() { StartRoutine(ShowPanelDelay()); }

Routine LevelCompleteUI::ShowPanelDelay() {
  // The figures are read after the wait, so coins earned during these two seconds are included.
  co_await WaitSeconds(2.0);
  FillStats();
  ShowNextCaptions();
  Show(completePanel, true);
  const LevelManager* lm = LevelManager::Instance;
  Show(endOfContentMessage, lm && lm->currentLevelIndex >= lm->totalLevels);
  if (ToolManager::Instance) ToolManager::Instance->isBusy = true;
}

void LevelCompleteUI::OnStayClicked() {
  Show(completePanel, false);
  Show(persistentNextButton, true);
  PlayButtonSound();
  if (ToolManager::Instance) ToolManager::Instance->isBusy = false;
}

void LevelCompleteUI::OnNextLevelClicked() {
  Show(completePanel, false);
  Show(persistentNextButton, false);
  // Set again because staying had cleared it; the level manager's transition clears it once the
  // next level is up.
  if (ToolManager::Instance) ToolManager::Instance->isBusy = true;
  PlayButtonSound();
  if (LevelManager::Instance) LevelManager::Instance->StartNextLevelTransition();
}

}  // namespace ms
