/*
 * Describes the blower to the shared upgrade manager template. The traits name the types involved
 * and give access to the path table, the data and the tool, while the manager holds the levels and
 * the references those accessors read.
 */
#pragma once
// The leaf blower's upgrade levels: force, radius and cone angle, each a plain copy of the
// value in force.
#include <array>
#include <cstdint>
#include <memory>

#include "Scripts/Tools/LeafBlower/LeafBlower.h"
#include "Scripts/Tools/LeafBlower/ToolLeafBlowerData.h"
#include "Scripts/Tools/ToolUpgradeManager.h"

namespace ms {

// Declared ahead because the traits name the manager, whose base class in turn takes the traits.
class BlowerUpgradeManager;

struct BlowerUpgradeTraits {
  // The values match the row order in Slots; a new path needs a value, a row and a higher
  // kPathCount.
  enum class BlowerUpgradeType : std::int32_t { Force = 0, Radius = 1, Angle = 2 };
  using Manager = BlowerUpgradeManager;
  using Type = BlowerUpgradeType;
  using Data = ToolLeafBlowerData;
  using Tool = LeafBlower;
  static constexpr int kPathCount = 3;
  static const std::array<UpgradePathSlot<Manager, Data, Tool>, kPathCount>& Slots();
  static const Data* DataOf(const Manager& m);
  static Tool* ToolOf(const Manager& m);
};

class BlowerUpgradeManager : public ToolUpgradeManager<BlowerUpgradeTraits> {
 public:
  using BlowerUpgradeType = BlowerUpgradeTraits::BlowerUpgradeType;

  std::shared_ptr<const ToolLeafBlowerData> blowerData;
  Ref<LeafBlower> blowerScript;
  int forceLevel = 0;
  int radiusLevel = 0;
  int angleLevel = 0;
};

// Defined below the manager because the body needs its members; inline allows inclusion in several
// source files.
inline const ToolLeafBlowerData* BlowerUpgradeTraits::DataOf(const BlowerUpgradeManager& m) {
  return m.blowerData.get();
}
inline LeafBlower* BlowerUpgradeTraits::ToolOf(const BlowerUpgradeManager& m) {
  return m.blowerScript.Get();
}

}  // namespace ms
