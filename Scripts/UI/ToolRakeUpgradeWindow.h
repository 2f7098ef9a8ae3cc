#pragma once
// The rake's upgrade window (see ToolUpgradeWindowBase.h and RakeUpgradeSlotUI.h for its rows).
#include "Scripts/UI/RakeUpgradeSlotUI.h"
#include "Scripts/UI/ToolUpgradeWindowBase.h"

namespace ms {

class ToolRakeUpgradeWindow : public ToolUpgradeWindowBase<RakeUpgradeUITraits> {
 public:
  // Called by the tool's HUD slot when the tool is already in hand.
  void OpenRakeUpgrades() { Open(); }
};

}  // namespace ms
