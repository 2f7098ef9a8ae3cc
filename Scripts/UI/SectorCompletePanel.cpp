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
  if (sector && _sectorName) _sectorName->SetParameterValue("VALUE", sector->SectorName(), true);
  if (sectorReward) {
    if (_reward) _reward->SetTerm(sectorReward->descriptionLS.term);
    if (_rewardLPM) _rewardLPM->SetParameterValue("VALUE", fmt::Shortest(sectorReward->value), true);
  }
  _isFirstComplete = firstSectorComplete;
  if (panel) panel->SetActive(true);
}

void SectorCompletePanel::CloseSector() {
  if (panel) panel->SetActive(false);
  if (MyReviewManager::Inctance) StartRoutine(MyReviewManager::Inctance->RequestReview());
}

}  // namespace ms
