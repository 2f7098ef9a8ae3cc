/*
 * Runs the respawn confirmation and its cooldown. ShowPanel() remembers the sector and the button
 * that opened it, ConfirmRefresh() acts on them and starts the countdown, and OnUpdate() runs it
 * down. _currentCooldown alone decides whether the confirm button shows its caption or the timer.
 */
#include "Scripts/UI/RefreshPanel.h"

#include <cmath>

#include "Scripts/Sectors/Sector.h"
#include "Scripts/UI/TextFormat.h"

namespace ms {

RefreshPanel* RefreshPanel::Instance = nullptr;

void RefreshPanel::OnCreate() {
  Instance = this;
  if (panelObject) panelObject->SetActive(false);
}

void RefreshPanel::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

std::string RefreshPanel::CooldownText(float cooldown) {
  const int s = static_cast<int>(std::ceil(cooldown));
  return fmt::MinutesSeconds(s);
}

void RefreshPanel::UpdateTimerText() {
  if (timerText) timerText->text = CooldownText(_currentCooldown);
}

void RefreshPanel::UpdateButtonUI() {
  if (!confirmButton) return;
  const bool cooling = _currentCooldown > 0;
  confirmButton->interactable = !cooling;
  if (buttonTextObj) buttonTextObj->SetActive(!cooling);
  if (timerText) {
    timerText->Object().SetActive(cooling);
    if (cooling) UpdateTimerText();
  }
}

void RefreshPanel::OnUpdate() {
  if (!(_currentCooldown > 0)) return;
  _currentCooldown -= Time::DeltaTime();
  if (_currentCooldown <= 0) {
    // The last frame usually overshoots below zero; resetting to 0 and updating the button once
    // swaps the timer for the caption.
    _currentCooldown = 0;
    UpdateButtonUI();
  } else if (panelObject && panelObject->ActiveInHierarchy()) {
    UpdateTimerText();
  }
}

void RefreshPanel::ShowPanel(Sector* sector, GameObject* sourceButton) {
  _targetSector = sector;
  _sourceButton = sourceButton;
  // ConfirmRefresh() starts the cooldown without touching the button, so its state is brought up
  // to date here before the panel appears.
  UpdateButtonUI();
  if (panelObject) panelObject->SetActive(true);
}

void RefreshPanel::ConfirmRefresh() {
  // The sector may be gone by now; the cooldown below starts either way.
  if (Sector* sector = _targetSector.Get()) {
    sector->RespawnRemainingLeaves();
    if (GameObject* b = _sourceButton.Get()) b->SetActive(false);
  }
  _currentCooldown = cooldownTime;
  HidePanel();
}

void RefreshPanel::HidePanel() {
  if (panelObject) panelObject->SetActive(false);
  _targetSector.Reset();
  _sourceButton.Reset();
}

}  // namespace ms
