/*
 * Ties each hand upgrade path to the level that picks its tier and the vacuum setting it changes.
 * A row of the table holds a name, pointers to the path and level members, and a function that
 * writes the result to the tool.
 */
#include "Scripts/Tools/Hand/HandUpgradeManager.h"

namespace ms {

namespace {
using Slot = UpgradePathSlot<HandUpgradeManager, ToolHandData, LeafVacuum>;
// The level is a direct index, so it must be below the number of tiers; level 0 reads the first
// tier.
float InForce(const UpgradePath& p, int level) { return p.tiers[static_cast<size_t>(level)].value; }
}  // namespace

// Rows follow the values of HandUpgradeType: Cooldown is 2 and sits at index 2.
const std::array<Slot, 5>& HandUpgradeTraits::Slots() {
  static const std::array<Slot, 5> slots{{
      // Auto-click reads only the level: its tier values are never looked at.
      {"AutoClick", &ToolHandData::autoClick, &HandUpgradeManager::autoClickLevel,
       [](LeafVacuum& t, const UpgradePath&, int level) { t.isAutoClickUnlocked = level > 0; }},
      {"LeavesPerClick", &ToolHandData::leavesPerClick, &HandUpgradeManager::leavesPerClickLevel,
       [](LeafVacuum& t, const UpgradePath& p, int level) {
         // A value of 2.9 gives 2; one below 1 gives 0, and then a pick-up takes nothing.
         t.leavesPerClick = static_cast<int>(InForce(p, level));  // truncation toward zero
       }},
      {"Cooldown", &ToolHandData::cooldown, &HandUpgradeManager::cooldownLevel,
       [](LeafVacuum& t, const UpgradePath& p, int level) { t.pickupCooldown = InForce(p, level); }},
      {"Radius", &ToolHandData::radius, &HandUpgradeManager::radiusLevel,
       [](LeafVacuum& t, const UpgradePath& p, int level) { t.suckRadius = InForce(p, level); }},
      {"Range", &ToolHandData::range, &HandUpgradeManager::rangeLevel,
       [](LeafVacuum& t, const UpgradePath& p, int level) { t.vacuumRange = InForce(p, level); }},
  }};
  return slots;
}

}  // namespace ms
