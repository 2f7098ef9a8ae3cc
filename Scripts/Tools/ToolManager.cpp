/*
 * Holds the player's current tool and the action button's state for the tools to read. Presses and
 * releases arrive from both the input events and the on-screen button and meet in OnActionPress
 * and OnActionRelease. Selecting a tool or changing the bag state goes through UpdateToolState,
 * which switches scripts and models together, and then refreshes the icon. isActionDown lasts
 * until the end of the frame, isActionHeld until release.
 */
#include "Scripts/Tools/ToolManager.h"

#include "Scripts/InteractIconController.h"
#include "Scripts/Tools/Hand/LeafVacuum.h"
#include "Scripts/Tools/LeafBlower/LeafBlower.h"
#include "Scripts/Tools/Rake/LeafRakeRaycast.h"
#include "platform/input.h"

namespace ms {

ToolManager* ToolManager::Instance = nullptr;

const char* ToolTypeName(ToolType t) {
  switch (t) {
    case ToolType::Hand: return "Hand";
    case ToolType::Rake: return "Rake";
    case ToolType::Blower: return "Blower";
  }
  // Reached only by a value outside the enum.
  return "";
}

void ToolManager::OnCreate() {
  Instance = this;
  pressSub_ = Subscription<>(Input::ActionPressed(), [this] { OnActionPress(); });
  releaseSub_ = Subscription<>(Input::ActionReleased(), [this] { OnActionRelease(); });
  BindActionButton();
}

void ToolManager::BindActionButton() {
  PointerArea* button = actionButton.Get();
  // Makes repeated calls harmless: a button already bound is not given a second pair of handlers,
  // which would report each press twice.
  if (!button || boundButton_ == button) return;
  if (PointerArea* old = boundButton_.Get()) {
    old->onPointerDown.Remove(downId_);
    old->onPointerUp.Remove(upId_);
  }
  boundButton_ = Ref<PointerArea>(button);
  downId_ = button->onPointerDown.Add([this] { OnActionPress(); });
  upId_ = button->onPointerUp.Add([this] { OnActionRelease(); });
}

void ToolManager::OnStart() {
  // Does nothing if OnCreate already bound this button, and picks up one assigned since then.
  BindActionButton();
  StartRoutine(ClearPressAtEndOfFrame());
}

void ToolManager::OnDestroy() {
  pressSub_.Reset();
  releaseSub_.Reset();
  // The button may already be gone with its canvas; then there is nothing to undo.
  if (PointerArea* b = boundButton_.Get()) {
    b->onPointerDown.Remove(downId_);
    b->onPointerUp.Remove(upId_);
  }
  boundButton_.Reset();
  if (Instance == this) Instance = nullptr;
}

// Runs for the manager's whole life: the one place isActionDown is cleared, after every
// phase of the frame that could read it.
Routine ToolManager::ClearPressAtEndOfFrame() {
  for (;;) {
    co_await EndOfFrame();
    isActionDown = false;
  }
}

void ToolManager::RefreshIcon() {
  if (InteractIconController* icon = InteractIconController::Instance) icon->RefreshIcon();
}

void ToolManager::SelectHand() {
  currentTool = ToolType::Hand;
  UpdateToolState();
  RefreshIcon();
}

void ToolManager::SelectRake() {
  currentTool = ToolType::Rake;
  UpdateToolState();
  RefreshIcon();
}

void ToolManager::SelectBlower() {
  currentTool = ToolType::Blower;
  UpdateToolState();
  RefreshIcon();
}

void ToolManager::UpdateToolState() {
  // Carrying a bag turns all three scripts and models off but leaves currentTool alone, so a rake
  // in hand before comes back when the bag is put down.
  const bool active = !isHoldingBag;
  if (auto* h = handScript.Get()) h->SetEnabled(active && currentTool == ToolType::Hand);
  if (auto* r = rakeScript.Get()) r->SetEnabled(active && currentTool == ToolType::Rake);
  if (auto* b = blowerScript.Get()) b->SetEnabled(active && currentTool == ToolType::Blower);
  if (GameObject* m = handModel.Get()) m->SetActive(active && currentTool == ToolType::Hand);
  if (GameObject* m = rakeModel.Get()) m->SetActive(active && currentTool == ToolType::Rake);
  if (GameObject* m = blowerModel.Get()) m->SetActive(active && currentTool == ToolType::Blower);
}

void ToolManager::SetBagState(bool holding) {
  isHoldingBag = holding;
  UpdateToolState();
  RefreshIcon();
}

void ToolManager::OnActionPress() {
  isActionDown = true;
  isActionHeld = true;
}

// isActionDown is left set, so a press and release within one frame is still seen as a press.
void ToolManager::OnActionRelease() { isActionHeld = false; }

bool ToolManager::IsToolUnlocked(ToolType type) const {
  switch (type) {
    case ToolType::Hand: return true;
    case ToolType::Rake: return isRakeUnlocked;
    case ToolType::Blower: return isBlowerUnlocked;
  }
  return false;
}

// Unlocking also puts the tool in hand. The hand needs no unlocking, so it falls to the default
// and changes nothing.
void ToolManager::UnlockTool(ToolType type) {
  switch (type) {
    case ToolType::Blower:
      isBlowerUnlocked = true;
      SelectBlower();
      break;
    case ToolType::Rake:
      isRakeUnlocked = true;
      SelectRake();
      break;
    default:
      break;
  }
}

}  // namespace ms
