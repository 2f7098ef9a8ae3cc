#pragma once
// A row of the rake's upgrade window: numbers for every path; costs read "150".
#include <array>

#include "Scripts/Tools/Rake/RakeUpgradeManager.h"
#include "Scripts/UI/UpgradeSlotBase.h"

namespace ms {

class ToolRakeUpgradeWindow;
class RakeUpgradeSlotUI;

struct RakeUpgradeUITraits {
  using Manager = RakeUpgradeManager;
  using Type = RakeUpgradeManager::RakeUpgradeType;
  using Window = ToolRakeUpgradeWindow;
  using Row = RakeUpgradeSlotUI;
  static constexpr std::array<Type, 3> kRows{Type::Radius, Type::Force, Type::Distance};
  static constexpr const char* kAdName = "ad_Rake_Upgrade";
  static constexpr const char* kCostSuffix = "";
  static constexpr bool kCloseSoundFirst = true;
  static constexpr bool kHasTermRow = false;
  static constexpr Type kTermRow = Type::Radius;  // not used
};

class RakeUpgradeSlotUI : public UpgradeSlotBase<RakeUpgradeUITraits> {};

}  // namespace ms
