#pragma once
// A reward's marker on a sector progress bar: in the reward's colour, standing at the
// reward's threshold along the bar, vertically centred.
#include "Scripts/Sectors/Sectors/SectorReward.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class RewardMarkerUI : public Component {
 public:
  Ref<Image> iconImage;  // may be unassigned

  // Colours the icon and puts the marker's own rectangle at (progressThreshold, 0.5) of its
  // parent, anchored position (0, 0).
  void Setup(const SectorReward& reward);
};

}  // namespace ms
