#pragma once
// The rules of a sound save record, in one place, checked on the record as read (whatever
// read it): which numbers are possible with this game's content, and how each value that is
// not is mended. Reading the JSON text (SaveData.h) only checks the kinds of values; every
// bound lives here.
//
// A value that cannot be right (a negative count, a level that does not exist) takes the
// default of a new record; a value only beyond what the content offers (an upgrade level past
// the last tier, more leaves than the bag holds) is brought down to the most it allows; a list
// longer than the game can use keeps its first entries. Every change is one entry of the
// report, so the player is told and the stored text is kept aside like any other fault.
#include <array>
#include <vector>

#include "Scripts/Save/SaveData.h"

namespace ms {

// What this game's content allows a record to hold. -1 or empty: not known (the manager that
// would say is absent), so only the general bounds apply.
struct RecordLimits {
  int totalLevels = 1000;
  int maxBagLevel = -1;            // the last bag tier
  std::vector<int> bagCapacity;    // leaves each bag tier holds
  // The last level of each upgrade path, in the record's order: hand AutoClick, LeavesPerClick,
  // Cooldown, Radius, Range; rake Radius, Force, Distance; blower Force, Radius, Angle.
  std::array<int, 11> maxUpgradeLevel{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // Tied bags a level may hold: each is a physics body, and a record may not make the game
  // unplayable.
  int maxDroppedBags = 256;
};

// The record's upgrade fields in that order (their JSON names and members).
struct UpgradeField {
  const char* key;
  int GameSaveData::*field;
};
const std::array<UpgradeField, 11>& UpgradeFields();

// Checks `d` against `limits` and mends it in place; each change is listed in `report`.
void CheckRecord(GameSaveData& d, const RecordLimits& limits, SaveText::ReadReport& report);

}  // namespace ms
