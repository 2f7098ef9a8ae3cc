/*
 * Fills a reward row from its data, skipping unset widgets; the value reaches the description as
 * the parameter "VALUE".
 */
#include "Scripts/Sectors/RewardInfoUI.h"

#include "Scripts/UI/TextFormat.h"

namespace ms {

void RewardInfoUI::Setup(const SectorReward& reward) {
  if (colorBlock) colorBlock->color = reward.colorIcon;
  if (localize) localize->SetTerm(reward.descriptionLS.term);
  if (descriptionLPM) descriptionLPM->SetParameterValue("VALUE", fmt::Shortest(reward.value), true);
}

}  // namespace ms
