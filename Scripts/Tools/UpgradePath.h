#pragma once
// A named list of upgrade tiers. At level L tier L is in force, the next level costs
// tiers[L + 1].cost, and the path is at its maximum at the last tier.
#include <string>
#include <vector>

#include "Scripts/Tools/UpgradeTier.h"
#include "platform/json.h"
#include "platform/localization.h"

namespace ms {

struct UpgradePath {
  std::string upgradeName;         // authoring label
  LocalizedString upgradeNameLS;   // the displayed name
  std::string description;         // authoring label
  LocalizedString descriptionLS;   // the displayed description
  std::vector<UpgradeTier> tiers;

  int TierCount() const { return static_cast<int>(tiers.size()); }
  // A path with no tiers counts as absent: it has nothing in force and nothing to buy.
  bool Present() const { return !tiers.empty(); }
  bool IsMaxed(int level) const { return level >= TierCount() - 1; }

  // Reads {"upgradeName", "upgradeNameLS", "description", "descriptionLS",
  //        "tiers": [{"cost": 0, "value": 1}, ...]}. At least one tier; costs of 0 or more and
  // never lower than the tier before (from tier 1 on); values finite. Throws ContentError.
  static UpgradePath Read(const JsonReader& json);
};

}  // namespace ms
