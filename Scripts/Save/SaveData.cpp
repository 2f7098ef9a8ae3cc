#include "Scripts/Save/SaveData.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/json.h"

namespace ms::SaveText {

namespace {

using Json = nlohmann::ordered_json;  // vector-backed objects: fewer allocations per position

// The text is built directly (no intermediate tree): a save with 100,000 lying leaves writes
// 100,000 positions.
class Writer {
 public:
  std::string out;
  void Raw(const char* s) { out += s; }
  void Key(const char* k) {
    out += '"';
    out += k;
    out += "\":";
  }
  void Int(int v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  }
  // The shortest text that reads back to the same float. JSON has no NaN or infinity: a
  // non-finite value is written as a new record's 0 (and -0 as 0).
  void Float(float v) {
    if (!std::isfinite(v) || v == 0) v = 0;  // -0 as 0
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  }
  void Bool(bool v) { out += v ? "true" : "false"; }
  void Vec(Vec3 v) {
    Raw("{\"x\":");
    Float(v.x);
    Raw(",\"y\":");
    Float(v.y);
    Raw(",\"z\":");
    Float(v.z);
    Raw("}");
  }
  void Rot(Quat q) {
    Raw("{\"x\":");
    Float(q.x);
    Raw(",\"y\":");
    Float(q.y);
    Raw(",\"z\":");
    Float(q.z);
    Raw(",\"w\":");
    Float(q.w);
    Raw("}");
  }
  void Level(const LevelSaveData& l) {
    Raw("{");
    Key("levelIndex");
    Int(l.levelIndex);
    Raw(",");
    Key("vacuumsPurchased");
    Raw("[");
    for (size_t i = 0; i < l.vacuumsPurchased.size(); ++i) {
      if (i) Raw(",");
      Bool(l.vacuumsPurchased[i]);
    }
    Raw("],");
    Key("sectors");
    Raw("[");
    for (size_t s = 0; s < l.sectors.size(); ++s) {
      if (s) Raw(",");
      Raw("{");
      Key("particleSystems");
      Raw("[");
      const auto& systems = l.sectors[s].particleSystems;
      for (size_t p = 0; p < systems.size(); ++p) {
        if (p) Raw(",");
        Raw("{");
        Key("positions");
        Raw("[");
        const auto& pos = systems[p].positions;
        for (size_t k = 0; k < pos.size(); ++k) {
          if (k) Raw(",");
          Vec(pos[k]);
        }
        Raw("]}");
      }
      Raw("]}");
    }
    Raw("],");
    Key("droppedBags");
    Raw("[");
    for (size_t b = 0; b < l.droppedBags.size(); ++b) {
      if (b) Raw(",");
      Raw("{");
      Key("position");
      Vec(l.droppedBags[b].position);
      Raw(",");
      Key("rotation");
      Rot(l.droppedBags[b].rotation);
      Raw(",");
      Key("leafCount");
      Int(l.droppedBags[b].leafCount);
      Raw("}");
    }
    Raw("]}");
  }
};

// ---- reading ----------------------------------------------------------------------------

class Reader {
 public:
  Reader(int totalLevels, ReadReport& report) : totalLevels_(totalLevels), report_(report) {}

  void Fault(const std::string& path, const std::string& what) {
    report_.faults.push_back(path + ": " + what);
  }

  // An int member within [lo, hi]; absent keeps `out`, a fault keeps it too.
  void Int(const Json& o, const char* key, const std::string& at, int lo, int hi, int& out,
           const char* range) {
    auto it = o.find(key);
    if (it == o.end()) return;
    int v;
    if (!AsInt(*it, v)) return Fault(at + key, "expected an integer");
    if (v < lo || v > hi) return Fault(at + key, std::string("expected ") + range);
    out = v;
  }
  void Float(const Json& o, const char* key, const std::string& at, float lo, float& out,
             const char* range) {
    auto it = o.find(key);
    if (it == o.end()) return;
    float v;
    if (!AsFloat(*it, v)) return Fault(at + key, "expected a finite number");
    if (v < lo) return Fault(at + key, std::string("expected ") + range);
    out = v;
  }
  void Bool(const Json& o, const char* key, const std::string& at, bool& out) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if (!it->is_boolean()) return Fault(at + key, "expected true or false");
    out = it->get<bool>();
  }

  static bool AsInt(const Json& j, int& out) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
      if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(u);
        return true;
      }
      auto i = j.get<std::int64_t>();
      if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
      out = static_cast<int>(i);
      return true;
    }
    if (j.is_number_float()) {  // 3.0 is an integer written with a point
      double d = j.get<double>();
      if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 2147483647.0) return false;
      out = static_cast<int>(d);
      return true;
    }
    return false;
  }
  static bool AsFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // Beyond this a double does not round to a finite float (FLT_MAX plus half its ulp).
    const double limit = static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
    if (!std::isfinite(d) || std::fabs(d) >= limit) return false;
    out = static_cast<float>(d);
    return true;
  }

  // `at` makes the JSON path of the value; it is called only to name a fault (a save holds
  // one position per lying leaf, so no path text is built for the sound ones).
  template <class Path>
  bool Vec(const Json& j, const Path& at, Vec3& out) {
    if (!j.is_object()) {
      Fault(at(), "expected an object with x, y and z");
      return false;
    }
    Vec3 v{0};
    const char* keys[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end()) continue;  // a missing coordinate reads as 0
      float f;
      if (!AsFloat(*it, f) || std::fabs(f) > kMaxCoordinate) {
        Fault(at() + "/" + keys[i], "expected a finite coordinate within 1e6");
        return false;
      }
      v[i] = f;
    }
    out = v;
    return true;
  }
  bool Vec(const Json& j, const std::string& at, Vec3& out) {
    return Vec(j, [&] { return at; }, out);
  }
  bool Rot(const Json& j, const std::string& at, Quat& out) {
    if (!j.is_object()) {
      Fault(at, "expected an object with x, y, z and w");
      return false;
    }
    float c[4] = {0, 0, 0, 0};
    const char* keys[4] = {"x", "y", "z", "w"};
    for (int i = 0; i < 4; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end()) continue;
      if (!AsFloat(*it, c[i]) || std::fabs(c[i]) > 2.f) {
        Fault(at + "/" + keys[i], "expected a quaternion component within -2..2");
        return false;
      }
    }
    out = Quat(c[3], c[0], c[1], c[2]);
    return true;
  }

  void Level(const Json& j, const std::string& at, LevelSaveData& out) {
    if (!j.is_object()) return Fault(at, "expected an object (the level record)");
    LevelSaveData l;
    auto li = j.find("levelIndex");
    if (li != j.end()) {
      int v;
      if (!AsInt(*li, v) || !(v == -1 || (v >= 1 && v <= totalLevels_))) {
        // The rest of the record describes a level we cannot name: a new level record.
        Fault(at + "levelIndex", "expected -1 or a level from 1 to " + std::to_string(totalLevels_) +
                                     "; the level record is dropped");
        return;
      }
      l.levelIndex = v;
    }
    if (auto it = j.find("vacuumsPurchased"); it != j.end() && !it->is_null()) {
      if (!it->is_array() || it->size() > 1000) {
        Fault(at + "vacuumsPurchased", "expected a list of true/false flags");
      } else {
        std::vector<bool> flags;
        bool ok = true;
        for (const Json& f : *it) {
          if (!f.is_boolean()) {
            ok = false;
            break;
          }
          flags.push_back(f.get<bool>());
        }
        if (ok) l.vacuumsPurchased = std::move(flags);
        else Fault(at + "vacuumsPurchased", "expected a list of true/false flags");
      }
    }
    if (auto it = j.find("sectors"); it != j.end()) {
      if (!it->is_array() || it->size() > 1000) {
        Fault(at + "sectors", "expected a list of sector records");
      } else {
        for (size_t i = 0; i < it->size(); ++i) {
          const std::string sat = at + "sectors/" + std::to_string(i);
          SectorSaveData s;
          Sector((*it)[i], sat, s);
          l.sectors.push_back(std::move(s));  // a faulty one stays as an empty record: the
                                              // records after it keep their indices
        }
      }
    }
    if (auto it = j.find("droppedBags"); it != j.end()) {
      if (!it->is_array() || it->size() > 10000) {
        Fault(at + "droppedBags", "expected a list of tied-bag records");
      } else {
        for (size_t i = 0; i < it->size(); ++i) {
          const std::string bat = at + "droppedBags/" + std::to_string(i);
          const Json& b = (*it)[i];
          if (!b.is_object()) {
            Fault(bat, "expected a tied-bag record");
            continue;
          }
          DroppedBagSaveData d;
          bool ok = true;
          if (auto p = b.find("position"); p != b.end()) ok = Vec(*p, bat + "/position", d.position);
          if (ok)
            if (auto r = b.find("rotation"); r != b.end()) ok = Rot(*r, bat + "/rotation", d.rotation);
          if (ok) {
            int before = static_cast<int>(report_.faults.size());
            Int(b, "leafCount", bat + "/", 0, 10000000, d.leafCount, "a count of 0 or more");
            ok = static_cast<int>(report_.faults.size()) == before;
          }
          if (ok) l.droppedBags.push_back(d);  // a bag we cannot place is left out
        }
      }
    }
    out = std::move(l);
  }

  // A sector record with a fault anywhere becomes an empty one: the whole sector keeps its
  // authored leaves (an empty list for one of its systems would mean "no leaves left"), and
  // the records after it keep their indices.
  void Sector(const Json& j, const std::string& at, SectorSaveData& out) {
    if (!j.is_object()) return Fault(at, "expected a sector record; the sector keeps its authored leaves");
    auto it = j.find("particleSystems");
    if (it == j.end()) return;
    if (!it->is_array() || it->size() > 1000)
      return Fault(at + "/particleSystems", "expected a list of leaf-system records");
    SectorSaveData s;
    for (size_t i = 0; i < it->size(); ++i) {
      const std::string pat = at + "/particleSystems/" + std::to_string(i);
      const Json& p = (*it)[i];
      ParticleSystemSaveData ps;
      if (!p.is_object()) return Fault(pat, "expected a leaf-system record; the sector keeps its authored leaves");
      if (auto pos = p.find("positions"); pos != p.end()) {
        if (!pos->is_array()) return Fault(pat + "/positions", "expected a list of positions");
        if (pos->size() > static_cast<size_t>(kMaxPositionsPerSystem))
          return Fault(pat + "/positions", std::to_string(pos->size()) +
                                               " leaf positions, more than any leaf system holds (" +
                                               std::to_string(kMaxPositionsPerSystem) +
                                               "); the sector keeps its authored leaves");
        ps.positions.reserve(pos->size());
        for (size_t k = 0; k < pos->size(); ++k) {
          Vec3 v;
          if (!Vec((*pos)[k], [&] { return pat + "/positions/" + std::to_string(k); }, v)) return;
          ps.positions.push_back(v);
        }
      }
      s.particleSystems.push_back(std::move(ps));
    }
    out = std::move(s);
  }

  GameSaveData Game(const Json& j) {
    GameSaveData d;
    const std::string at = "/";
    const int maxLevel = totalLevels_ > 0 ? totalLevels_ : 1;
    Int(j, "currentLevelIndex", at, 1, maxLevel, d.currentLevelIndex,
        ("a level from 1 to " + std::to_string(maxLevel)).c_str());
    Float(j, "currentCoins", at, 0.f, d.currentCoins, "a balance of 0 or more");
    Int(j, "highestReachedLevel", at, 1, maxLevel + 1, d.highestReachedLevel,
        ("a level from 1 to " + std::to_string(maxLevel + 1)).c_str());
    Int(j, "bagCurrentLeaves", at, 0, 10000000, d.bagCurrentLeaves, "a count of 0 or more");
    Int(j, "bagUpgradeLevel", at, 0, kMaxUpgradeLevel, d.bagUpgradeLevel, "a tier of 0 or more");
    Bool(j, "isRakeUnlocked", at, d.isRakeUnlocked);
    Bool(j, "isBlowerUnlocked", at, d.isBlowerUnlocked);
    struct {
      const char* key;
      int GameSaveData::*field;
    } levels[] = {{"handAutoClickLvl", &GameSaveData::handAutoClickLvl},
                  {"handLeavesLvl", &GameSaveData::handLeavesLvl},
                  {"handCooldownLvl", &GameSaveData::handCooldownLvl},
                  {"handRadiusLvl", &GameSaveData::handRadiusLvl},
                  {"handRangeLvl", &GameSaveData::handRangeLvl},
                  {"rakeRadiusLvl", &GameSaveData::rakeRadiusLvl},
                  {"rakeForceLvl", &GameSaveData::rakeForceLvl},
                  {"rakeDistanceLvl", &GameSaveData::rakeDistanceLvl},
                  {"blowerForceLvl", &GameSaveData::blowerForceLvl},
                  {"blowerRadiusLvl", &GameSaveData::blowerRadiusLvl},
                  {"blowerAngleLvl", &GameSaveData::blowerAngleLvl}};
    for (auto& l : levels)
      Int(j, l.key, at, 0, kMaxUpgradeLevel, d.*l.field, "an upgrade level of 0 or more");
    if (auto it = j.find("levelData"); it != j.end()) Level(*it, "/levelData/", d.levelData);
    Bool(j, "fixApplied_Level2", at, d.fixApplied_Level2);
    return d;
  }

 private:
  int totalLevels_;
  ReadReport& report_;
};

}  // namespace

std::string Write(const GameSaveData& d) {
  Writer w;
  size_t leaves = 0;
  for (const auto& s : d.levelData.sectors)
    for (const auto& p : s.particleSystems) leaves += p.positions.size();
  w.out.reserve(1024 + leaves * 48);
  auto intField = [&](const char* key, int v, bool first = false) {
    if (!first) w.Raw(",");
    w.Key(key);
    w.Int(v);
  };
  auto boolField = [&](const char* key, bool v) {
    w.Raw(",");
    w.Key(key);
    w.Bool(v);
  };
  w.Raw("{");
  intField("currentLevelIndex", d.currentLevelIndex, true);
  w.Raw(",");
  w.Key("currentCoins");
  w.Float(d.currentCoins);
  intField("highestReachedLevel", d.highestReachedLevel);
  intField("bagCurrentLeaves", d.bagCurrentLeaves);
  intField("bagUpgradeLevel", d.bagUpgradeLevel);
  boolField("isRakeUnlocked", d.isRakeUnlocked);
  boolField("isBlowerUnlocked", d.isBlowerUnlocked);
  intField("handAutoClickLvl", d.handAutoClickLvl);
  intField("handLeavesLvl", d.handLeavesLvl);
  intField("handCooldownLvl", d.handCooldownLvl);
  intField("handRadiusLvl", d.handRadiusLvl);
  intField("handRangeLvl", d.handRangeLvl);
  intField("rakeRadiusLvl", d.rakeRadiusLvl);
  intField("rakeForceLvl", d.rakeForceLvl);
  intField("rakeDistanceLvl", d.rakeDistanceLvl);
  intField("blowerForceLvl", d.blowerForceLvl);
  intField("blowerRadiusLvl", d.blowerRadiusLvl);
  intField("blowerAngleLvl", d.blowerAngleLvl);
  w.Raw(",");
  w.Key("levelData");
  w.Level(d.levelData);
  boolField("fixApplied_Level2", d.fixApplied_Level2);
  w.Raw("}");
  return std::move(w.out);
}

std::string ReadReport::Summary() const {
  std::string s;
  const size_t shown = faults.size() < 4 ? faults.size() : 4;
  for (size_t i = 0; i < shown; ++i) {
    if (i) s += "; ";
    s += faults[i];
  }
  if (faults.size() > shown) s += "; and " + std::to_string(faults.size() - shown) + " more";
  return s;
}

GameSaveData Read(const std::string& text, int totalLevels, ReadReport& report) {
  if (JsonNestsDeeperThan(text)) {
    report.discarded = true;
    report.faults.push_back("/: objects and arrays nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    return GameSaveData{};
  }
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    report.discarded = true;
    report.faults.push_back("/: not valid JSON");
    return GameSaveData{};
  }
  if (!j.is_object()) {
    report.discarded = true;
    report.faults.push_back("/: expected a JSON object");
    return GameSaveData{};
  }
  Reader r(totalLevels, report);
  return r.Game(j);
}

}  // namespace ms::SaveText
