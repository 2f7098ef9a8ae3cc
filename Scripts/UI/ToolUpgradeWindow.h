#pragma once
// The hand vacuum's upgrade window (see ToolUpgradeWindowBase.h and UpgradeSlotUI.h for its rows).
#include "Scripts/UI/UpgradeSlotUI.h"
#include "Scripts/UI/ToolUpgradeWindowBase.h"

namespace ms {

class ToolUpgradeWindow : public ToolUpgradeWindowBase<HandUpgradeUITraits> {
 public:
  // Called by the tool's HUD slot when the tool is already in hand.
  void OpenHandUpgrades() { Open(); }
};

}  // namespace ms
