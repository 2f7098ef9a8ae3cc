/*
 * Shows completed sectors one at a time. SetSectorPanel() packs its arguments into a Pending,
 * which is either shown at once or queued, depending on whether the panel is active. CloseSector()
 * hides the panel and brings up the oldest queued entry, so the panel's own active state serves as
 * the busy flag.
 */
#include "Scripts/UI/SectorCompletePanel.h"

#include "Scripts/MyReviewManager.h"
#include "Scripts/UI/TextFormat.h"

namespace ms {

SectorCompletePanel* SectorCompletePanel::Instance = nullptr;

void SectorCompletePanel::OnCreate() {
  Instance = this;
  if (panel) panel->SetActive(false);
}

void SectorCompletePanel::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void SectorCompletePanel::SetSectorPanel(const SectorData& sector, const SectorReward& sectorReward,
                                         bool firstSectorComplete) {
  SetSectorPanel(&sector, &sectorReward, firstSectorComplete);
}

void SectorCompletePanel::SetSectorPanel(const SectorData* sector, const SectorReward* sectorReward,
                                         bool firstSectorComplete) {
  Pending p;
  // The data is copied, so a queued entry does not depend on the caller's objects still existing
  // at its turn.
  if (sector) p.sector = *sector;
  if (sectorReward) p.reward = *sectorReward;
  p.first = firstSectorComplete;
  // A second completion while one is shown waits for the close instead of replacing it.
  if (panel && panel->ActiveSelf()) {
    _queue.push_back(std::move(p));
    return;
  }
  Show(p);
}

void SectorCompletePanel::Show(const Pending& p) {
  if (p.sector && _sectorName) p.sector->ShowName(*_sectorName);
  if (p.reward) {
    if (_reward) _reward->SetTerm(p.reward->descriptionLS.term);
    if (_rewardLPM) _rewardLPM->SetParameterValue("VALUE", fmt::Shortest(p.reward->value), true);
  }
  _isFirstComplete = p.first;
  if (panel) panel->SetActive(true);
}

void SectorCompletePanel::CloseSector() {
  if (panel) panel->SetActive(false);
  // Runs on each close, even when another completion is about to be shown.
  if (MyReviewManager::Inctance) StartRoutine(MyReviewManager::Inctance->RequestReview());
  if (_queue.empty()) return;
  // The entry is taken out of the queue before it is shown, so QueuedCount() counts only those
  // still waiting.
  Pending next = std::move(_queue.front());
  _queue.pop_front();
  Show(next);
}

}  // namespace ms
