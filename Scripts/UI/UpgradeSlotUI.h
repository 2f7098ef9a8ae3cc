#pragma once
// A row of the hand vacuum's upgrade window. The AutoClick row shows its state with the terms
// "LockedUnlocked" / "Unlocked" on valueChangeTextLoc; the others show numbers. Costs read
// "150$".
#include <array>

#include "Scripts/Tools/Hand/HandUpgradeManager.h"
#include "Scripts/UI/UpgradeSlotBase.h"

namespace ms {

class ToolUpgradeWindow;
class UpgradeSlotUI;

struct HandUpgradeUITraits {
  using Manager = HandUpgradeManager;
  using Type = HandUpgradeManager::HandUpgradeType;
  using Window = ToolUpgradeWindow;
  using Row = UpgradeSlotUI;
  static constexpr std::array<Type, 5> kRows{Type::AutoClick, Type::LeavesPerClick,
                                             Type::Cooldown, Type::Radius, Type::Range};
  static constexpr const char* kAdName = "ad_Hand_Upgrade";
  static constexpr const char* kCostSuffix = "$";
  static constexpr bool kCloseSoundFirst = false;  // after hiding and saving
  static constexpr bool kHasTermRow = true;
  static constexpr Type kTermRow = Type::AutoClick;
};

class UpgradeSlotUI : public UpgradeSlotBase<HandUpgradeUITraits> {
 public:
  Ref<Localize> valueChangeTextLoc;  // the AutoClick row's value text
};

}  // namespace ms
