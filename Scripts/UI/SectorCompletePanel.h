#pragma once
// The panel shown when a sector is completed: the sector's name and the reward it gave.
// Closing it asks the store for a review.
#include "Scripts/Sectors/Sectors/SectorData.h"
#include "Scripts/Sectors/Sectors/SectorReward.h"
#include "platform/localization.h"
#include "platform/scene.h"

namespace ms {

class SectorCompletePanel : public Component {
 public:
  static SectorCompletePanel* Instance;

  Ref<GameObject> panel;                 // hidden on creation
  Ref<LocalizationParams> _sectorName;   // the title: the sector's name as "VALUE"
  Ref<Localize> _reward;                 // the reward text: the reward's description term
  Ref<LocalizationParams> _rewardLPM;    // the reward text: the reward's value as "VALUE"
  bool _isFirstComplete = false;

  void SetSectorPanel(const SectorData& sector, const SectorReward& sectorReward,
                      bool firstSectorComplete);
  // Pointer form: an absent sector or reward skips its texts.
  void SetSectorPanel(const SectorData* sector, const SectorReward* sectorReward,
                      bool firstSectorComplete);
  void CloseSector();

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace ms
