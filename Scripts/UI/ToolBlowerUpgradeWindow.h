#pragma once
// The leaf blower's upgrade window (see ToolUpgradeWindowBase.h and BlowerUpgradeSlotUI.h for its rows).
#include "Scripts/UI/BlowerUpgradeSlotUI.h"
#include "Scripts/UI/ToolUpgradeWindowBase.h"

namespace ms {

class ToolBlowerUpgradeWindow : public ToolUpgradeWindowBase<BlowerUpgradeUITraits> {
 public:
  // Called by the tool's HUD slot when the tool is already in hand.
  void OpenBlowerUpgrades() { Open(); }
};

}  // namespace ms
