#pragma once
// The bag's tier table (an authored data asset): tier 0 is the starting bag.
#include <memory>
#include <string>
#include <vector>

namespace ms {

struct BagUpgrades {
  struct UpgradeTier {
    int cost = 0;          // coins to reach this tier from the one before (not read for tier 0)
    int newCapacity = 50;  // leaves
    float emptyTime = 2;   // seconds the trash can takes to drain a full bag of this tier
  };
  std::vector<UpgradeTier> tiers;

  // Reads and checks a tier table (content/<path>.json): at least one tier, capacities above
  // 0 and rising, costs of 0 or more, and every emptyTime above 0 (a zero would make the
  // drain rate infinite). Throws ContentError naming the file and the JSON path.
  static std::shared_ptr<const BagUpgrades> Load(const std::string& resourcePath);
};

}  // namespace ms
