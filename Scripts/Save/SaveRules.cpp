/*
 * Checks a save record that has already been read and mends it in place, adding a fault with a
 * path into the record for what it changes. CheckRecord wraps the caller's limits and report in a
 * short-lived Checker, and control goes down from the record's own numbers to the level, its
 * sectors and its dropped bags. Order matters where one value bounds another: the bag tier is
 * mended before the leaves are compared with that tier's capacity. UpgradeFields supplies the
 * table that lets one loop check the eleven upgrade levels.
 */
#include "Scripts/Save/SaveRules.h"

#include <cmath>
#include <string>

namespace ms {

namespace {

using SaveText::kMaxCoordinate;
using SaveText::kMaxPositionsPerSystem;
using SaveText::kMaxUpgradeLevel;

// Lists longer than any level has entries: a sector list, a system list, the vacuum flags.
constexpr size_t kMaxListEntries = 1000;
constexpr int kMaxBagLeafCount = 10000000;

class Checker {
 public:
  // Keeps references, not copies: limits and report must outlive the checker, which holds because
  // CheckRecord uses it as a temporary within one statement.
  Checker(const RecordLimits& l, SaveText::ReadReport& r) : limits_(l), report_(r) {}

  void Fault(const std::string& path, const std::string& what) { report_.faults.push_back(path + ": " + what); }

  void Game(GameSaveData& d) {
    // A total of 0 or less still gives the range 1 to 1, so the default level 1 passes whatever
    // the limits say.
    const int maxLevel = limits_.totalLevels > 0 ? limits_.totalLevels : 1;
    if (d.currentLevelIndex < 1 || d.currentLevelIndex > maxLevel) {
      Fault("/currentLevelIndex", "expected a level from 1 to " + std::to_string(maxLevel));
      d.currentLevelIndex = 1;
    }
    if (d.currentCoins < 0) {
      Fault("/currentCoins", "expected a number of 0 or more");
      d.currentCoins = 0;
    }
    // One beyond the last level: the game has wrapped to level 1 after the last one.
    if (d.highestReachedLevel < 1 || d.highestReachedLevel > maxLevel + 1) {
      Fault("/highestReachedLevel", "expected a level from 1 to " + std::to_string(maxLevel + 1));
      // Falls to 1, not down to the limit: with 20 levels, 21 passes and 22 becomes 1.
      d.highestReachedLevel = 1;
    }
    // A tier below 0 or over the general bound falls to 0, while one merely past the content's
    // last tier drops to that tier.
    if (d.bagUpgradeLevel < 0 || d.bagUpgradeLevel > kMaxUpgradeLevel) {
      Fault("/bagUpgradeLevel", "expected a bag tier of 0 or more");
      d.bagUpgradeLevel = 0;
    } else if (limits_.maxBagLevel >= 0 && d.bagUpgradeLevel > limits_.maxBagLevel) {
      Fault("/bagUpgradeLevel", "tier " + std::to_string(d.bagUpgradeLevel) + " is beyond the last bag tier (" +
                                    std::to_string(limits_.maxBagLevel) + "); set to it");
      d.bagUpgradeLevel = limits_.maxBagLevel;
    }
    // Needs the tier mended above: the capacity looked up is that of the tier kept, and the index
    // cannot be negative. With tiers 0 to 2 holding 50, 100 and 200, a stored tier 5 with 350
    // leaves ends as tier 2 with 200. A tier without an entry in the table leaves the count as it
    // is.
    if (d.bagCurrentLeaves < 0) {
      Fault("/bagCurrentLeaves", "expected a count of 0 or more");
      d.bagCurrentLeaves = 0;
    } else if (static_cast<size_t>(d.bagUpgradeLevel) < limits_.bagCapacity.size()) {
      const int cap = limits_.bagCapacity[static_cast<size_t>(d.bagUpgradeLevel)];
      if (cap >= 0 && d.bagCurrentLeaves > cap) {
        Fault("/bagCurrentLeaves", std::to_string(d.bagCurrentLeaves) + " leaves, more than the bag holds (" +
                                       std::to_string(cap) + "); set to " + std::to_string(cap));
        d.bagCurrentLeaves = cap;
      }
    }
    for (size_t i = 0; i < UpgradeFields().size(); ++i) {
      const UpgradeField& f = UpgradeFields()[i];
      // A reference through the member pointer, so writing v below changes the record itself.
      int& v = d.*(f.field);
      // The same index serves both tables. With a last level of 5, a stored 9 becomes 5 and a
      // stored -3 becomes 0.
      const int last = limits_.maxUpgradeLevel[i];
      if (v < 0 || v > kMaxUpgradeLevel) {
        Fault(std::string("/") + f.key, "expected an upgrade level of 0 or more");
        v = 0;
      } else if (last >= 0 && v > last) {
        Fault(std::string("/") + f.key, "level " + std::to_string(v) + " is beyond the last of its path (" +
                                            std::to_string(last) + "); set to it");
        v = last;
      }
    }
    Level(d.levelData, maxLevel);
  }

  void Level(LevelSaveData& l, int maxLevel) {
    const std::string at = "/levelData/";
    if (!(l.levelIndex == -1 || (l.levelIndex >= 1 && l.levelIndex <= maxLevel))) {
      // The rest of the record describes a level we cannot name: a new level record.
      Fault(at + "levelIndex",
            "expected -1 or a level from 1 to " + std::to_string(maxLevel) + "; the level record is dropped");
      l = LevelSaveData{};
      return;
    }
    // An overlong list is emptied, not cut: 1000 flags pass, 1001 leave none. The sector list
    // below is treated alike.
    if (l.vacuumsPurchased.size() > kMaxListEntries) {
      Fault(at + "vacuumsPurchased", std::to_string(l.vacuumsPurchased.size()) + " flags, more than a level has vacuums");
      l.vacuumsPurchased.clear();
    }
    if (l.sectors.size() > kMaxListEntries) {
      Fault(at + "sectors", std::to_string(l.sectors.size()) + " sector records, more than a level has sectors");
      l.sectors.clear();
    }
    for (size_t i = 0; i < l.sectors.size(); ++i) Sector(l.sectors[i], at + "sectors/" + std::to_string(i));

    // Sound bags go into a new list, so the stored one keeps its order during the loop and i in
    // each fault path is the index the bag had in the record.
    std::vector<DroppedBagSaveData> kept;
    // Only a starting size, capped so that a very long stored list does not claim its full memory
    // up front; push_back can still go past it.
    kept.reserve(std::min(l.droppedBags.size(), static_cast<size_t>(limits_.maxDroppedBags)));
    for (size_t i = 0; i < l.droppedBags.size(); ++i) {
      const DroppedBagSaveData& b = l.droppedBags[i];
      const std::string bat = at + "droppedBags/" + std::to_string(i);
      if (b.leafCount < 0 || b.leafCount > kMaxBagLeafCount) {
        Fault(bat + "/leafCount", "expected a count of 0 or more");
        continue;  // a bag we cannot trust is left out
      }
      if (!InRange(b.position)) {
        Fault(bat + "/position", "expected coordinates within 1e6");
        continue;
      }
      const Quat& q = b.rotation;
      // A unit quaternion stays within -1..1, so this bound is loose; a rotation that passes is
      // kept as stored, without normalising.
      if (std::fabs(q.x) > 2 || std::fabs(q.y) > 2 || std::fabs(q.z) > 2 || std::fabs(q.w) > 2) {
        Fault(bat + "/rotation", "expected quaternion components within -2..2");
        continue;
      }
      kept.push_back(b);
    }
    // Counted after the faulty bags are gone: with a limit of 256, 300 bags of which 50 are faulty
    // leave 250 and no cut, while 300 sound ones lose the last 44.
    if (kept.size() > static_cast<size_t>(limits_.maxDroppedBags)) {
      Fault(at + "droppedBags", std::to_string(kept.size()) + " tied bags, more than a level may hold (" +
                                    std::to_string(limits_.maxDroppedBags) + "); the first " +
                                    std::to_string(limits_.maxDroppedBags) + " are kept");
      kept.resize(static_cast<size_t>(limits_.maxDroppedBags));
    }
    l.droppedBags = std::move(kept);
    if (l.playSeconds < 0) {
      Fault(at + "playSeconds", "expected a number of seconds of 0 or more");
      l.playSeconds = 0;
    }
    if (l.coinsEarned < 0) {
      Fault(at + "coinsEarned", "expected a number of 0 or more");
      l.coinsEarned = 0;
    }
  }

  // A sector record with a fault anywhere becomes an empty one: the whole sector keeps its
  // authored leaves, and the records after it keep their indices.
  void Sector(SectorSaveData& s, const std::string& at) {
    if (s.particleSystems.size() > kMaxListEntries) {
      Fault(at + "/particleSystems", "more leaf-system records than a sector has; the sector keeps its authored leaves");
      s = SectorSaveData{};
      return;
    }
    for (size_t i = 0; i < s.particleSystems.size(); ++i) {
      const auto& pos = s.particleSystems[i].positions;
      const std::string pat = at + "/particleSystems/" + std::to_string(i) + "/positions";
      if (pos.size() > static_cast<size_t>(kMaxPositionsPerSystem)) {
        Fault(pat, std::to_string(pos.size()) + " leaf positions, more than any leaf system holds (" +
                       std::to_string(kMaxPositionsPerSystem) + "); the sector keeps its authored leaves");
        // The fault is reported first and the return must follow: pos refers into s, and this
        // assignment destroys the list it refers to. The same holds for the reset in the loop
        // below.
        s = SectorSaveData{};
        return;
      }
      for (size_t k = 0; k < pos.size(); ++k) {
        if (!InRange(pos[k])) {
          Fault(pat + "/" + std::to_string(k), "expected a coordinate within 1e6; the sector keeps its authored leaves");
          s = SectorSaveData{};
          return;
        }
      }
    }
  }

  // Written as <= tests joined by &&, so a NaN coordinate is refused: comparing with NaN gives
  // false.
  static bool InRange(Vec3 v) {
    return std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate && std::fabs(v.z) <= kMaxCoordinate;
  }

 private:
  const RecordLimits& limits_;
  SaveText::ReadReport& report_;
};

}  // namespace

// Built once, on the first call, and shared by reference afterwards. Moving an entry without
// moving its partner in RecordLimits::maxUpgradeLevel would hold one path to another's last level.
const std::array<UpgradeField, 11>& UpgradeFields() {
  static const std::array<UpgradeField, 11> fields = {{{"handAutoClickLvl", &GameSaveData::handAutoClickLvl},
                                                       {"handLeavesLvl", &GameSaveData::handLeavesLvl},
                                                       {"handCooldownLvl", &GameSaveData::handCooldownLvl},
                                                       {"handRadiusLvl", &GameSaveData::handRadiusLvl},
                                                       {"handRangeLvl", &GameSaveData::handRangeLvl},
                                                       {"rakeRadiusLvl", &GameSaveData::rakeRadiusLvl},
                                                       {"rakeForceLvl", &GameSaveData::rakeForceLvl},
                                                       {"rakeDistanceLvl", &GameSaveData::rakeDistanceLvl},
                                                       {"blowerForceLvl", &GameSaveData::blowerForceLvl},
                                                       {"blowerRadiusLvl", &GameSaveData::blowerRadiusLvl},
                                                       {"blowerAngleLvl", &GameSaveData::blowerAngleLvl}}};
  return fields;
}

// Appends to the report without clearing it, so faults noted while reading the text stay in front
// of these.
void CheckRecord(GameSaveData& d, const RecordLimits& limits, SaveText::ReadReport& report) {
  Checker(limits, report).Game(d);
}

}  // namespace ms
