#pragma once
// One reward of a sector, granted once the sector's collection progress reaches its
// threshold, and the kinds of reward.
#include <cstdint>
#include <string>

#include "platform/localization.h"
#include "platform/math.h"

namespace ms {

enum class RewardType : std::int32_t {
  Coins = 0,           // value coins, with the coin sound
  LeafPriceBonus = 1,  // value added to the price per leaf
  UnlockBagTie = 2,    // tying the bag becomes available
  PlayerSpeed = 3,     // value added to the walking speed
};
const char* RewardTypeName(RewardType t);  // the member name; "" outside the enumeration
bool RewardTypeFromName(const std::string& name, RewardType& out);

struct SectorReward {
  float progressThreshold = 0;  // 0..1; 1 is a fully collected sector
  RewardType rewardType = RewardType::Coins;
  float value = 0;              // UnlockBagTie ignores it
  Color colorIcon{1.f, 0.92156863f, 0.015686275f, 1.f};
  LocalizedString descriptionLS;  // takes the parameter "VALUE"
};

}  // namespace ms
