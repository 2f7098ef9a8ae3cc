/*
 * Reads the sector library from JSON into shared read-only records and rejects content that breaks
 * its rules. LoadAll limits the length of the list, passes each entry to ReadSector and refuses
 * repeated ids; Find goes through LoadAll and picks one record. Faults are raised on the reader of
 * the offending value, so that the error can name its place.
 */
#include "Scripts/Sectors/Sectors/SectorData.h"

#include <set>

#include "Scripts/Levels/ContentLimits.h"
#include "platform/json.h"
#include "platform/resources.h"

namespace ms {

namespace {

std::shared_ptr<const SectorData> ReadSector(const JsonReader& j) {
  auto d = std::make_shared<SectorData>();
  d->id = j["id"].String();
  if (d->id.empty()) j["id"].Fail("expected a non-empty id");
  // The id has to be read and checked first, because it stands in for a missing name and forms the
  // default term.
  d->_sectorName = j.String("name", d->id);
  d->nameLS.term = j.String("nameTerm", "Sector_" + d->id);
  // The default of 0 means no authored count; Sector then uses the capacity of its particle
  // systems as the total.
  d->_countOfLeafs = content::IntIn(j, "countOfLeafs", 0, 0, content::kMaxLeafCount, "a leaf count");
  if (j.Has("sectorType")) {
    const std::string t = j["sectorType"].String();
    if (t == "A") d->_sectorType = SectorType::A;
    else if (t == "B") d->_sectorType = SectorType::B;
    else if (t == "C") d->_sectorType = SectorType::C;
    else j["sectorType"].Fail("expected one of A, B, C");
  }
  d->levelIndex = content::IntIn(j, "levelIndex", 1, 1, content::kMaxLevels, "a level number");
  if (j.Has("rewards")) {
    content::AtMost(j["rewards"], content::kMaxRewardsPerSector, "rewards");
    for (const JsonReader& r : j["rewards"].Elements()) {
      SectorReward w;
      w.progressThreshold = r["progressThreshold"].Float();
      if (w.progressThreshold < 0 || w.progressThreshold > 1)
        r["progressThreshold"].Fail("expected a threshold from 0 to 1");
      const std::string type = r["rewardType"].String();
      if (!RewardTypeFromName(type, w.rewardType))
        r["rewardType"].Fail("expected one of Coins, LeafPriceBonus, UnlockBagTie, PlayerSpeed");
      w.value = r.Float("value", 0);
      // A negative value is let through for UnlockBagTie, which does not use the number.
      if (w.rewardType != RewardType::UnlockBagTie && w.value < 0)
        r["value"].Fail("expected a value of 0 or more");
      w.colorIcon = r.ColorValue("colorIcon", w.colorIcon);
      w.descriptionLS.term = r.String("description", "");
      d->rewards.push_back(w);
    }
  }
  return d;
}

}  // namespace

std::vector<std::shared_ptr<const SectorData>> SectorData::LoadAll(const std::string& path) {
  const Json& json = Resources::LoadJson(path);
  JsonReader root(json, Resources::FilePath(path));
  std::vector<std::shared_ptr<const SectorData>> out;
  std::set<std::string> ids;
  content::AtMost(root["sectors"], content::kMaxSectorData, "sectors");
  for (const JsonReader& s : root["sectors"].Elements()) {
    auto d = ReadSector(s);
    if (!ids.insert(d->id).second) s["id"].Fail("the id \"" + d->id + "\" is used twice");
    out.push_back(std::move(d));
  }
  return out;
}

std::shared_ptr<const SectorData> SectorData::Find(const std::string& id, const std::string& path) {
  // The whole library is read for one id, so a fault in another sector throws here too. The shared
  // pointer keeps the found record alive after the list is gone.
  for (auto& d : LoadAll(path))
    if (d->id == id) return d;
  return nullptr;
}

}  // namespace ms
