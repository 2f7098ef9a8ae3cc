#pragma once
// One row of a sector's reward list: a block in the reward's colour and its description with
// the reward's value as "VALUE".
#include "Scripts/Sectors/Sectors/SectorReward.h"
#include "platform/localization.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class RewardInfoUI : public Component {
 public:
  Ref<Image> colorBlock;
  Ref<LocalizationParams> descriptionLPM;
  Ref<Localize> localize;

  void Setup(const SectorReward& reward);
};

}  // namespace ms
