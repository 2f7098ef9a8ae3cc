#pragma once
// A row of the leaf blower's upgrade window: numbers for every path; costs read "150". The
// rows come Radius, Force, Angle (not the enumeration's order).
#include <array>

#include "Scripts/Tools/LeafBlower/BlowerUpgradeManager.h"
#include "Scripts/UI/UpgradeSlotBase.h"

namespace ms {

class ToolBlowerUpgradeWindow;
class BlowerUpgradeSlotUI;

struct BlowerUpgradeUITraits {
  using Manager = BlowerUpgradeManager;
  using Type = BlowerUpgradeManager::BlowerUpgradeType;
  using Window = ToolBlowerUpgradeWindow;
  using Row = BlowerUpgradeSlotUI;
  static constexpr std::array<Type, 3> kRows{Type::Radius, Type::Force, Type::Angle};
  static constexpr const char* kAdName = "ad_Blower_Upgrade";
  static constexpr const char* kCostSuffix = "";
  static constexpr bool kCloseSoundFirst = true;
  static constexpr bool kHasTermRow = false;
  static constexpr Type kTermRow = Type::Force;  // not used
};

class BlowerUpgradeSlotUI : public UpgradeSlotBase<BlowerUpgradeUITraits> {};

}  // namespace ms
