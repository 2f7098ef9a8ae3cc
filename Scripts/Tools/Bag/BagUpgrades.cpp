/*
 * Turns a JSON tier list into a shared, read-only table, checking each tier as it is read, so a
 * caller gets either a complete table or an exception.
 */
#include "Scripts/Tools/Bag/BagUpgrades.h"

#include "Scripts/Levels/ContentLimits.h"
#include "platform/json.h"
#include "platform/resources.h"

namespace ms {

std::shared_ptr<const BagUpgrades> BagUpgrades::Load(const std::string& resourcePath) {
  JsonReader root(Resources::LoadJson(resourcePath), Resources::FilePath(resourcePath));
  auto data = std::make_shared<BagUpgrades>();
  JsonReader tiers = root["tiers"];
  if (!tiers.IsArray() || tiers.Size() == 0) tiers.Fail("expected a list of at least one tier");
  content::AtMost(tiers, content::kMaxTiers, "tiers");
  // Starting from 0 lets one comparison reject both a first capacity of 0 and a later one that
  // does not rise: 50, 80, 80 fails at the third tier.
  int lastCapacity = 0;
  for (const JsonReader& t : tiers.Elements()) {
    UpgradeTier tier;
    tier.cost = t["cost"].Int();
    tier.newCapacity = t["newCapacity"].Int();
    tier.emptyTime = t["emptyTime"].Float();
    if (tier.cost < 0) t["cost"].Fail("expected a cost of 0 or more");
    if (tier.newCapacity <= lastCapacity || tier.newCapacity > content::kMaxBagCapacity)
      t["newCapacity"].Fail("expected a capacity above 0 and above the tier before, at most " +
                            std::to_string(content::kMaxBagCapacity));
    // The negated comparison also rejects NaN, which a plain "<= 0" would let through.
    if (!(tier.emptyTime > 0) || tier.emptyTime > content::kMaxSeconds)
      t["emptyTime"].Fail("expected a time above 0 seconds and at most a day");
    lastCapacity = tier.newCapacity;
    data->tiers.push_back(tier);
  }
  return data;
}

}  // namespace ms
