/*
 * Drives one sector's panel from two inputs: the progress, through UpdateData, and whether the
 * player is inside, through SetPhysicalState. Both end in CheckAutoCompleteButton, which shows or
 * hides the respawn button and starts or stops its wobble. The wobble is an endless tween on the
 * button, so hiding the button, disabling the panel and destroying it each kill the tween.
 */
#include "Scripts/Sectors/SectorUIPanel.h"

#include "Scripts/Sectors/RewardInfoUI.h"
#include "Scripts/Sectors/RewardMarkerUI.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorUIManager.h"
#include "Scripts/UI/PercentText.h"
#include "Scripts/UI/RefreshPanel.h"

namespace ms {

void SectorUIPanel::Setup(Sector* sector) {
  _sector = sector;
  const SectorData* data = sector ? sector->GetSectorData() : nullptr;
  // Leaves before _isSetupDone is set, so a later call with data can still build the markers and
  // rows.
  if (!data) return;
  if (nameTextLPM) data->ShowName(*nameTextLPM);
  if (_isSetupDone) return;
  for (const SectorReward& reward : data->rewards) {
    if (markerPrefab && markersContainer) {
      if (GameObject* m = Instantiate(*markerPrefab, &markersContainer->GetTransform()))
        if (auto* marker = m->GetComponent<RewardMarkerUI>()) marker->Setup(reward);
    }
    if (infoPrefab && rewardsInfoContainer) {
      if (GameObject* r = Instantiate(*infoPrefab, &rewardsInfoContainer->GetTransform()))
        if (auto* row = r->GetComponent<RewardInfoUI>()) row->Setup(reward);
    }
  }
  _isSetupDone = true;
}

void SectorUIPanel::UpdateData(float progress) {
  if (progressSlider) progressSlider->SetValue(progress);
  if (percentText) percentText->text = fmt::Percent(progress);
  CheckAutoCompleteButton(progress);
}

void SectorUIPanel::SetPhysicalState(bool isPhysicalSector) {
  _isPhysicalSector = isPhysicalSector;
  if (rewardsInfoContainer) rewardsInfoContainer->SetActive(isPhysicalSector);
  // The slider is the panel's only store of progress; without one the button is judged by 0 until
  // UpdateData passes a real figure.
  CheckAutoCompleteButton(progressSlider ? progressSlider->Value() : 0.f);
}

void SectorUIPanel::CheckAutoCompleteButton(float p) {
  GameObject* button = autoCompleteButton.Get();
  if (!button) return;
  // Without a manager there is no threshold to offer the button from.
  const bool offer = _isPhysicalSector && SectorUIManager::Instance && p < 0.99999f &&
                     p >= SectorUIManager::Instance->autoCompleteThreshold;
  // Acts only on a change, so frequent progress updates do not restart a running wobble. With a
  // threshold of 0.95, progress 0.96 offers the button, while 0.94 and 1.0 do not.
  if (offer) {
    if (!button->ActiveSelf()) {
      button->SetActive(true);
      StartButtonWobble();
    }
  } else if (button->ActiveSelf()) {
    StopButtonWobble();
    button->SetActive(false);
  }
}

void SectorUIPanel::StartButtonWobble() {
  // Puts the button back to rest first, so the new tween does not start from the middle of an old
  // swing.
  StopButtonWobble();
  GameObject* button = autoCompleteButton.Get();
  if (!button) return;
  Transform& t = button->GetTransform();
  Tween seq = Tweens::Sequence();
  Tweens::Join(seq, Tweens::Scale(t, Vec3(1.1f), 1.f).SetEase(Ease::InOutSine));
  Tweens::Join(seq, Tweens::Rotate(t, Vec3(0, 0, 5), 1.f).SetEase(Ease::InOutSine));
  seq.SetLoops(-1, LoopType::Yoyo).SetTarget(button);
  _wobbleSequence = seq;
}

void SectorUIPanel::StopButtonWobble() {
  if (_wobbleSequence.IsActive()) _wobbleSequence.Kill(false);
  _wobbleSequence = Tween();
  if (GameObject* button = autoCompleteButton.Get()) {
    // Killing the tween leaves the button at whatever size and tilt it had reached, hence the
    // reset.
    button->GetTransform().SetLocalScale(Vec3(1));
    button->GetTransform().SetLocalRotation(Quat(1, 0, 0, 0));
  }
}

void SectorUIPanel::OnRespawnButtonClicked() {
  if (_sector && RefreshPanel::Instance)
    RefreshPanel::Instance->ShowPanel(_sector.Get(), autoCompleteButton.Get());
}

void SectorUIPanel::OnEnable() {
  // OnDisable stopped the wobble but left the button's own active flag set, so
  // CheckAutoCompleteButton would see no change and not restart it.
  if (autoCompleteButton && autoCompleteButton->ActiveSelf()) StartButtonWobble();
}

void SectorUIPanel::OnDisable() { StopButtonWobble(); }

void SectorUIPanel::OnDestroy() {
  if (_wobbleSequence.IsActive()) _wobbleSequence.Kill(false);
}

}  // namespace ms
