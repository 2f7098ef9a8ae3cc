#pragma once
// The five records of the saved game and their JSON text.
//
// The stored text is compact JSON: every key of every record, spelled and ordered as the
// records below declare them; floats written in their shortest form that reads back to the
// same float; a 3-vector as {"x","y","z"}, a rotation as {"x","y","z","w"}. Parsing takes
// every key that is present and of the right kind, gives every missing key the default of a
// new record, and lists a value of the wrong kind (or a key the record has not got) as a fault
// in the read report. What values are sound (counts, levels, bounds of the content) is checked
// afterwards on the record, in one place: CheckRecord (SaveRules.h).
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace ms {

struct DroppedBagSaveData {
  Vec3 position{0};
  Quat rotation{0, 0, 0, 0};  // (w, x, y, z): all zero in a new record
  int leafCount = 0;
};

struct ParticleSystemSaveData {
  std::vector<Vec3> positions;  // world positions of the lying (unmarked) leaves
};

struct SectorSaveData {
  std::vector<ParticleSystemSaveData> particleSystems;  // one per entry of the sector's systems
};

struct LevelSaveData {
  int levelIndex = -1;  // -1: the record holds no level
  // One flag per entry of the level's stationary vacuums; empty means no flags are stored.
  std::vector<bool> vacuumsPurchased;
  std::vector<SectorSaveData> sectors;
  std::vector<DroppedBagSaveData> droppedBags;
  // What the level-complete panel celebrates, over every run of the game on this level: the
  // seconds played on it until it was found clean, and the coins earned on it. A record
  // without them (from before they were kept) starts both at 0.
  float playSeconds = 0;
  float coinsEarned = 0;
};

struct GameSaveData {
  int currentLevelIndex = 1;
  float currentCoins = 0;
  int highestReachedLevel = 1;
  int bagCurrentLeaves = 0;
  int bagUpgradeLevel = 0;
  bool isRakeUnlocked = false;
  bool isBlowerUnlocked = false;
  int handAutoClickLvl = 0;
  int handLeavesLvl = 0;
  int handCooldownLvl = 0;
  int handRadiusLvl = 0;
  int handRangeLvl = 0;
  int rakeRadiusLvl = 0;
  int rakeForceLvl = 0;
  int rakeDistanceLvl = 0;
  int blowerForceLvl = 0;
  int blowerRadiusLvl = 0;
  int blowerAngleLvl = 0;
  LevelSaveData levelData;
  bool fixApplied_Level2 = false;
};

namespace SaveText {

// Limits of a sound record. A leaf system never holds more than kMaxPositionsPerSystem
// leaves; upgrade levels and bag tiers stay below kMaxUpgradeLevel.
inline constexpr int kMaxPositionsPerSystem = 100000;
inline constexpr int kMaxUpgradeLevel = 1000;
inline constexpr float kMaxCoordinate = 1e6f;

// The compact JSON text of a record.
std::string Write(const GameSaveData& data);

// What reading found wrong; empty when the text was sound.
struct ReadReport {
  std::vector<std::string> faults;  // "currentCoins: expected a number of 0 or more", ...
  bool discarded = false;           // nothing of the text could be used (not a JSON object)
  bool Sound() const { return faults.empty(); }
  // The faults on one line (the first few, then how many more).
  std::string Summary() const;
};

// The record of a stored text, with the kinds of its values checked. Never throws.
GameSaveData Parse(const std::string& text, ReadReport& report);
// Parse reads a sound record (every text the game writes) in one pass straight into the
// record, with no tree of values; any other text is read again by the reader that names every
// fault. Both are here for the tests that hold them to the same records: ReadSoundRecord is
// false (and `out` untouched) unless the text reads without a fault, and then it gives what
// ParseNamingFaults gives.
bool ReadSoundRecord(std::string_view text, GameSaveData& out);
GameSaveData ParseNamingFaults(const std::string& text, ReadReport& report);
// Parse, then CheckRecord with only the number of levels known (a level number is sound from
// 1 to totalLevels; the highest reached level may be one beyond it). Never throws.
GameSaveData Read(const std::string& text, int totalLevels, ReadReport& report);

}  // namespace SaveText

}  // namespace ms
