/*
 * Ties each blower upgrade path to its level and to the blower setting that receives the chosen
 * tier's value.
 */
#include "Scripts/Tools/LeafBlower/BlowerUpgradeManager.h"

namespace ms {

namespace {
using Slot = UpgradePathSlot<BlowerUpgradeManager, ToolLeafBlowerData, LeafBlower>;
// The level indexes the tiers unchecked by this function, so callers keep it from 0 to the tier
// count minus one.
float InForce(const UpgradePath& p, int level) { return p.tiers[static_cast<size_t>(level)].value; }
}  // namespace

// Built on the first call and then shared, so the returned reference stays valid.
const std::array<Slot, 3>& BlowerUpgradeTraits::Slots() {
  static const std::array<Slot, 3> slots{{
      {"Force", &ToolLeafBlowerData::blowForce, &BlowerUpgradeManager::forceLevel,
       [](LeafBlower& t, const UpgradePath& p, int l) { t.blowForce = InForce(p, l); }},
      {"Radius", &ToolLeafBlowerData::blowRadius, &BlowerUpgradeManager::radiusLevel,
       [](LeafBlower& t, const UpgradePath& p, int l) { t.blowRadius = InForce(p, l); }},
      {"Angle", &ToolLeafBlowerData::blowAngle, &BlowerUpgradeManager::angleLevel,
       [](LeafBlower& t, const UpgradePath& p, int l) { t.blowAngle = InForce(p, l); }},
  }};
  return slots;
}

}  // namespace ms
