/*
 * Places a reward's marker by its anchors alone, so it keeps its fraction of the bar at any bar
 * width.
 */
#include "Scripts/Sectors/RewardMarkerUI.h"

namespace ms {

void RewardMarkerUI::Setup(const SectorReward& reward) {
  if (iconImage) iconImage->color = reward.colorIcon;
  if (auto* rect = Object().GetComponent<Widget>()) {
    rect->anchorMin = Vec2(reward.progressThreshold, 0.5f);
    rect->anchorMax = Vec2(reward.progressThreshold, 0.5f);
    rect->anchoredPosition = Vec2(0);
  }
}

}  // namespace ms
