/*
 * Fits the generic ToolUpgradeManager to the rake. RakeUpgradeTraits names the types involved and
 * reaches the asset and the tool through DataOf and ToolOf, while RakeUpgradeManager holds what
 * they return along with one level per path.
 */
#pragma once
// The rake's upgrade levels: radius, pull force and aim distance, each a plain copy of the
// value in force.
#include <array>
#include <cstdint>
#include <memory>

#include "Scripts/Tools/Rake/LeafRakeRaycast.h"
#include "Scripts/Tools/Rake/ToolRakeData.h"
#include "Scripts/Tools/ToolUpgradeManager.h"

namespace ms {

// Declared early because the traits mention the manager, whose base class in turn needs the
// complete traits.
class RakeUpgradeManager;

struct RakeUpgradeTraits {
  enum class RakeUpgradeType : std::int32_t { Radius = 0, Force = 1, Distance = 2 };
  using Manager = RakeUpgradeManager;
  using Type = RakeUpgradeType;
  using Data = ToolRakeData;
  using Tool = LeafRakeRaycast;
  static constexpr int kPathCount = 3;
  static const std::array<UpgradePathSlot<Manager, Data, Tool>, kPathCount>& Slots();
  static const Data* DataOf(const Manager& m);
  static Tool* ToolOf(const Manager& m);
};

class RakeUpgradeManager : public ToolUpgradeManager<RakeUpgradeTraits> {
 public:
  using RakeUpgradeType = RakeUpgradeTraits::RakeUpgradeType;

  std::shared_ptr<const ToolRakeData> rakeData;
  Ref<LeafRakeRaycast> rakeScript;
  int radiusLevel = 0;
  int forceLevel = 0;
  int distanceLevel = 0;
};

// Defined below the class because the body needs the manager's members, as does ToolOf.
inline const ToolRakeData* RakeUpgradeTraits::DataOf(const RakeUpgradeManager& m) {
  return m.rakeData.get();
}
inline LeafRakeRaycast* RakeUpgradeTraits::ToolOf(const RakeUpgradeManager& m) {
  return m.rakeScript.Get();
}

}  // namespace ms
