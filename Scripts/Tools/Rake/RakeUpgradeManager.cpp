/*
 * Supplies the table that ties each rake upgrade to its data path, its level field and the setter
 * that copies the tier's value into the rake.
 */
#include "Scripts/Tools/Rake/RakeUpgradeManager.h"

namespace ms {

namespace {
using Slot = UpgradePathSlot<RakeUpgradeManager, ToolRakeData, LeafRakeRaycast>;
// The level is a direct index, 0 being the first tier, so it must already lie within the path's
// tiers.
float InForce(const UpgradePath& p, int level) { return p.tiers[static_cast<size_t>(level)].value; }
}  // namespace

const std::array<Slot, 3>& RakeUpgradeTraits::Slots() {
  static const std::array<Slot, 3> slots{{
      {"Radius", &ToolRakeData::rakeRadius, &RakeUpgradeManager::radiusLevel,
       [](LeafRakeRaycast& t, const UpgradePath& p, int l) { t.rakeRadius = InForce(p, l); }},
      {"Force", &ToolRakeData::pullForce, &RakeUpgradeManager::forceLevel,
       [](LeafRakeRaycast& t, const UpgradePath& p, int l) { t.pullForce = InForce(p, l); }},
      {"Distance", &ToolRakeData::maxAimDistance, &RakeUpgradeManager::distanceLevel,
       [](LeafRakeRaycast& t, const UpgradePath& p, int l) { t.rakeMaxAimDistance = InForce(p, l); }},
  }};
  return slots;
}

}  // namespace ms
