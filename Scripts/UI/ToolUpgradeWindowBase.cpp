// The upgrade windows of the three tools: one implementation, instantiated per tool.
#include "Scripts/UI/ToolUpgradeWindowBase.h"

#include <vector>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Services/AdsManager.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/UI/ToolBlowerUpgradeWindow.h"
#include "Scripts/UI/ToolRakeUpgradeWindow.h"
#include "Scripts/UI/ToolUpgradeWindow.h"

namespace ms {

namespace {
void PlayClick() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySound(SoundType::UIbutton);
}
// Without a ToolManager there is nothing to hold and the call does nothing.
void SetBusy(bool busy) {
  if (ToolManager::Instance) ToolManager::Instance->isBusy = busy;
}
}  // namespace

// Instance is a separate static for each Traits, so the three windows do not overwrite one
// another's.
template <class Traits>
void ToolUpgradeWindowBase<Traits>::OnCreate() {
  Instance = static_cast<Window*>(this);
  if (GameObject* p = panel.Get()) p->SetActive(false);
}

template <class Traits>
void ToolUpgradeWindowBase<Traits>::OnDestroy() {
  if (Instance == static_cast<Window*>(this)) Instance = nullptr;
}

template <class Traits>
void ToolUpgradeWindowBase<Traits>::Open() {
  if (GameObject* p = panel.Get()) p->SetActive(true);
  SetBusy(true);
  // Rows are made on the first opening only and kept for the scene's life.
  if (Transform* content = scrollContent.Get(); content && content->ChildCount() == 0)
    for (Type t : Traits::kRows) CreateSlot(t);
  PlayClick();
  // Checked on each opening, since paths may have been bought up to their maximum since the last
  // one.
  RefreshRewardedButton();
}

// The row is named and then set up with its path; a prefab whose root lacks a Row still yields an
// object, only without content.
template <class Traits>
void ToolUpgradeWindowBase<Traits>::CreateSlot(Type type) {
  Transform* content = scrollContent.Get();
  if (!content || !slotPrefab.Valid()) return;
  GameObject* o = Instantiate(slotPrefab, content);
  if (!o) return;
  o->SetName(Manager::TypeName(type));
  if (Row* row = o->GetComponent<Row>()) row->Setup(type);
}

// Hides the window, releases the tools and then saves, so levels bought while it was open are
// written in one go. Traits decide whether the click sounds before or after that; the rake's
// sounds first.
template <class Traits>
void ToolUpgradeWindowBase<Traits>::ClosePanel() {
  if constexpr (Traits::kCloseSoundFirst) PlayClick();
  if (GameObject* p = panel.Get()) p->SetActive(false);
  SetBusy(false);
  if (SaveManager::Instance) SaveManager::Instance->SaveGame();
  if constexpr (!Traits::kCloseSoundFirst) PlayClick();
}

template <class Traits>
void ToolUpgradeWindowBase<Traits>::OnRewardedClicked() {
  if (!AdsManager::Instance) return;
  // The reward arrives on a later frame: the window is reached through a checked handle.
  Ref<Window> self(static_cast<Window*>(this));
  // The callback captures the handle, not this, so a reward that arrives after the window is
  // destroyed does nothing.
  AdsManager::Instance->WatchAd(
      [self] {
        if (Window* w = self.Get()) w->ApplyRewardedBonus();
      },
      Traits::kAdName);
}

template <class Traits>
void ToolUpgradeWindowBase<Traits>::ApplyRewardedBonus() {
  Manager* m = Manager::Instance;
  // When no free level was given, the rows and the button stay as they are.
  if (!m || !m->UpgradeAllFree()) return;
  if (Transform* content = scrollContent.Get()) {
    std::vector<Row*> rows;
    content->Object().GetComponentsInChildren<Row>(rows, true);
    for (Row* r : rows) r->RefreshUI();
  }
  if (Button* b = rewardedButton.Get()) b->interactable = false;
  // Cancels an earlier wait, which would otherwise end the new hold too soon: with a second bonus
  // 2 seconds after the first, the button would come back after 1 second.
  StopRoutine(_refreshRoutine);
  _refreshRoutine = StartRoutine(RefreshRewardedButtonLater());
}

template <class Traits>
Routine ToolUpgradeWindowBase<Traits>::RefreshRewardedButtonLater() {
  // Real time is used so the wait does not depend on the game's time scale.
  co_await WaitRealSeconds(3);
  RefreshRewardedButton();
}

template <class Traits>
void ToolUpgradeWindowBase<Traits>::RefreshRewardedButton() {
  Button* b = rewardedButton.Get();
  if (!b) return;
  Manager* m = Manager::Instance;
  // Without a manager the button is disabled. After the hold this check also keeps it disabled if
  // the free level brought the last path to its maximum.
  b->interactable = m && !m->IsFullyMaxed();
}

// The member bodies live in this .cpp, so each tool's Traits needs its own instantiation here; a
// new window without one would fail to link.
template class ToolUpgradeWindowBase<HandUpgradeUITraits>;
template class ToolUpgradeWindowBase<RakeUpgradeUITraits>;
template class ToolUpgradeWindowBase<BlowerUpgradeUITraits>;

}  // namespace ms
