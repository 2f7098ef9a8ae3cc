/*
 * Converts reward types to and from names through a table indexed by the enum's value, so both
 * must keep the same order.
 */
#include "Scripts/Sectors/Sectors/SectorReward.h"

namespace ms {

namespace {
constexpr const char* kNames[] = {"Coins", "LeafPriceBonus", "UnlockBagTie", "PlayerSpeed"};
}

const char* RewardTypeName(RewardType t) {
  const int i = static_cast<int>(t);
  return i >= 0 && i < 4 ? kNames[i] : "";
}

bool RewardTypeFromName(const std::string& name, RewardType& out) {
  for (int i = 0; i < 4; ++i)
    if (name == kNames[i]) {
      out = static_cast<RewardType>(i);
      return true;
    }
  // An unknown name leaves `out` unchanged.
  return false;
}

}  // namespace ms
