/*
 * Turns the JSON of one upgrade path into an UpgradePath, checking the tiers as it goes and
 * failing on the JSON element at fault.
 */
#include "Scripts/Tools/UpgradePath.h"

#include <string>

#include "Scripts/Levels/ContentLimits.h"

namespace ms {

UpgradePath UpgradePath::Read(const JsonReader& json) {
  UpgradePath p;
  p.upgradeName = json.String("upgradeName", "");
  p.upgradeNameLS.term = json["upgradeNameLS"].String();
  p.description = json.String("description", "");
  p.descriptionLS.term = json["descriptionLS"].String();
  const JsonReader tiers = json["tiers"];
  // The count limit comes before the elements are collected, so an oversized list costs no
  // storage.
  content::AtMost(tiers, content::kMaxTiers, "tiers");
  const std::vector<JsonReader> elements = tiers.Elements();
  if (elements.empty()) tiers.Fail("expected at least one tier");
  p.tiers.reserve(elements.size());
  // Costs 0, 50, 40 fail at i = 2, where 40 is below the 50 of tier 1; 0, 50, 50 pass. Tier 1 may
  // cost less than tier 0.
  for (size_t i = 0; i < elements.size(); ++i) {
    const JsonReader& t = elements[i];
    UpgradeTier tier;
    const JsonReader cost = t["cost"];
    tier.cost = cost.Int();
    if (tier.cost < 0) cost.Fail("expected a cost of 0 or more");
    // Tier 0's cost is never read; from tier 1 on each step costs at least the one before.
    if (i >= 2 && tier.cost < p.tiers.back().cost)
      cost.Fail("tiers out of order: cost " + std::to_string(tier.cost) + " is below the " +
                std::to_string(p.tiers.back().cost) + " of tier " + std::to_string(i - 1));
    tier.value = t["value"].Float();
    p.tiers.push_back(tier);
  }
  return p;
}

}  // namespace ms
