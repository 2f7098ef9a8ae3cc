#pragma once
// The hand vacuum's upgrade levels: auto-click, leaves per click, cooldown, radius and range.
// Auto-click is on from level 1 whatever the path's values; leaves per click is the value
// truncated toward zero; the others are plain copies of the value in force.
#include <array>
#include <cstdint>
#include <memory>

#include "Scripts/Tools/Hand/LeafVacuum.h"
#include "Scripts/Tools/Hand/ToolHandData.h"
#include "Scripts/Tools/ToolUpgradeManager.h"

namespace ms {

class HandUpgradeManager;

struct HandUpgradeTraits {
  enum class HandUpgradeType : std::int32_t {
    AutoClick = 0,
    LeavesPerClick = 1,
    Cooldown = 2,
    Radius = 3,
    Range = 4,
  };
  using Manager = HandUpgradeManager;
  using Type = HandUpgradeType;
  using Data = ToolHandData;
  using Tool = LeafVacuum;
  static constexpr int kPathCount = 5;
  static const std::array<UpgradePathSlot<Manager, Data, Tool>, kPathCount>& Slots();
  static const Data* DataOf(const Manager& m);
  static Tool* ToolOf(const Manager& m);
};

class HandUpgradeManager : public ToolUpgradeManager<HandUpgradeTraits> {
 public:
  using HandUpgradeType = HandUpgradeTraits::HandUpgradeType;

  std::shared_ptr<const ToolHandData> handData;
  Ref<LeafVacuum> handVacuumScript;
  int autoClickLevel = 0;
  int leavesPerClickLevel = 0;
  int cooldownLevel = 0;
  int radiusLevel = 0;
  int rangeLevel = 0;
};

inline const ToolHandData* HandUpgradeTraits::DataOf(const HandUpgradeManager& m) {
  return m.handData.get();
}
inline LeafVacuum* HandUpgradeTraits::ToolOf(const HandUpgradeManager& m) {
  return m.handVacuumScript.Get();
}

}  // namespace ms
