#pragma once
// The panel shown when a sector is completed: the sector's name and the reward it gave.
// Closing it asks the store for a review. Sectors completed while it is up wait their turn:
// each close shows the next one, in the order they were completed.
#include <deque>
#include <optional>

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
  // Completions waiting behind the one shown.
  size_t QueuedCount() const { return _queue.size(); }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  struct Pending {
    std::optional<SectorData> sector;
    std::optional<SectorReward> reward;
    bool first = false;
  };
  void Show(const Pending& p);
  std::deque<Pending> _queue;
};

}  // namespace ms
