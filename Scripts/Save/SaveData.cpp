/*
 * Turns a game record into compact JSON text and back. Write appends the text piece by piece to
 * one string. Going back, Parse first tries a strict pass that fills the record straight from the
 * characters; when that pass refuses the text, ParseNamingFaults builds a JSON tree, keeps
 * defaults for what it cannot use and lists faults in the caller's report. Read adds the bounds
 * check of CheckRecord on top. The keys are spelled out separately in the writer and in both
 * readers, so a field added to one must be added to all, or the strict pass refuses the game's own
 * saves.
 */
#include "Scripts/Save/SaveData.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Scripts/Save/SaveRules.h"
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
  // Puts the key between quotes as it is, with no escaping, so it must be a name that needs none,
  // like the field names passed here.
  void Key(const char* k) {
    out += '"';
    out += k;
    out += "\":";
  }
  void Int(int v) {
    // The longest int, -2147483648, takes 11 characters, so to_chars has room to succeed and its
    // error code needs no test.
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
  // Lists go out in vector order with a comma before each element but the first. The order
  // matters: sectors, leaf systems and vacuum flags are known by position alone, as no element
  // carries its own number.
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
    Raw("],");
    Key("playSeconds");
    Float(l.playSeconds);
    Raw(",");
    Key("coinsEarned");
    Float(l.coinsEarned);
    Raw("}");
  }
};

// ---- reading ----------------------------------------------------------------------------

// Reads the kinds of values only; every bound of a sound record is checked by CheckRecord
// (SaveRules.h) on the record this makes. A key the record does not have is named and dropped.
class Reader {
 public:
  // Keeps a reference, so the report must outlive the reader. Faults are added after those already
  // in it.
  explicit Reader(ReadReport& report) : report_(report) {}

  void Fault(const std::string& path, const std::string& what) {
    report_.faults.push_back(path + ": " + what);
  }

  // Names every key of `o` outside `known` (a save from another game, or edited by hand).
  template <size_t N>
  void Unknown(const Json& o, const char* const (&known)[N], const std::string& at) {
    // Counting first spares the name by name comparison for a record with nothing foreign in it.
    // For a bag holding position, leafCount and color, two known keys are found but the size is 3,
    // so the loop below runs and names color.
    size_t found = 0;
    for (const char* k : known) found += o.contains(k) ? 1 : 0;
    if (found == o.size()) return;
    for (auto it = o.begin(); it != o.end(); ++it) {
      bool isKnown = false;
      for (const char* k : known) isKnown = isKnown || it.key() == k;
      if (!isKnown) Fault(at + it.key(), "not a field of the record; dropped");
    }
  }

  // An int member; absent keeps `out`, a fault keeps it too.
  void Int(const Json& o, const char* key, const std::string& at, int& out) {
    auto it = o.find(key);
    if (it == o.end()) return;
    int v;
    if (!AsInt(*it, v)) return Fault(at + key, "expected an integer");
    out = v;
  }
  // As with Int, an absent or faulty member leaves `out` at its default.
  void Float(const Json& o, const char* key, const std::string& at, float& out) {
    auto it = o.find(key);
    if (it == o.end()) return;
    float v;
    if (!AsFloat(*it, v)) return Fault(at + key, "expected a finite number");
    out = v;
  }
  void Bool(const Json& o, const char* key, const std::string& at, bool& out) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if (!it->is_boolean()) return Fault(at + key, "expected true or false");
    out = it->get<bool>();
  }

  // Takes a JSON number that is exactly an int. The library's integer test is true for signed and
  // unsigned storage alike, so the unsigned case is singled out and each is compared in its own
  // 64-bit type before narrowing: 3000000000 exceeds 2147483647 and is refused, not wrapped.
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
      // The range is tested before the cast, since converting a double outside the int range is
      // undefined. 2.5 fails the floor test; 3e2 passes as 300.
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
    // Tested before the cast, because narrowing a double outside the float range is undefined.
    // 3.4028235e38 passes, 3.5e38 is refused.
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
    // Filled apart from `out`, so a bad z after a good x and y leaves the caller's vector as it
    // was.
    Vec3 v{0};
    static const char* const keys[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end()) continue;  // a missing coordinate reads as 0
      float f;
      if (!AsFloat(*it, f)) {
        Fault(at() + "/" + keys[i], "expected a finite coordinate");
        return false;
      }
      v[i] = f;
    }
    if (j.size() > 3 || (j.size() == 3 && !(j.contains("x") && j.contains("y") && j.contains("z"))))
      Unknown(j, keys, at() + "/");
    out = v;
    return true;
  }
  // For a path that is already built, as for a bag's position: wraps it in a callable and goes
  // through the template above.
  bool Vec(const Json& j, const std::string& at, Vec3& out) {
    return Vec(j, [&] { return at; }, out);
  }
  bool Rot(const Json& j, const std::string& at, Quat& out) {
    if (!j.is_object()) {
      Fault(at, "expected an object with x, y, z and w");
      return false;
    }
    float c[4] = {0, 0, 0, 0};
    static const char* const keys[4] = {"x", "y", "z", "w"};
    for (int i = 0; i < 4; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end()) continue;
      if (!AsFloat(*it, c[i])) {
        Fault(at + "/" + keys[i], "expected a finite quaternion component");
        return false;
      }
    }
    Unknown(j, keys, at + "/");
    // The components were gathered in the key order x, y, z, w, while Quat takes w first; hence
    // c[3] leads.
    out = Quat(c[3], c[0], c[1], c[2]);
    return true;
  }

  void Level(const Json& j, const std::string& at, LevelSaveData& out) {
    if (!j.is_object()) return Fault(at, "expected an object (the level record)");
    static const char* const known[] = {"levelIndex", "vacuumsPurchased", "sectors", "droppedBags",
                                        "playSeconds", "coinsEarned"};
    // `at` comes in as "/levelData/" with its closing slash, so keys are joined to it directly.
    // The paths handed on for sectors and bags have no closing slash, and the code using them adds
    // one.
    Unknown(j, known, at);
    // Built apart and moved to `out` at the very end, so the early return for a bad levelIndex
    // leaves the caller with a new level record. A missing levelIndex is no fault: it stays -1 and
    // the rest is still read.
    LevelSaveData l;
    auto li = j.find("levelIndex");
    if (li != j.end()) {
      int v;
      if (!AsInt(*li, v)) {
        // The rest of the record describes a level we cannot name: a new level record.
        Fault(at + "levelIndex", "expected an integer; the level record is dropped");
        return;
      }
      l.levelIndex = v;
    }
    // The flags stand or fall together, as each belongs to a vacuum by its position: one element
    // that is not true or false drops the list, and the record keeps an empty one. A null is read
    // as if the key were absent, with no fault.
    if (auto it = j.find("vacuumsPurchased"); it != j.end() && !it->is_null()) {
      bool ok = it->is_array();
      std::vector<bool> flags;
      if (ok)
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
    if (auto it = j.find("sectors"); it != j.end()) {
      if (!it->is_array()) {
        Fault(at + "sectors", "expected a list of sector records");
      } else {
        l.sectors.reserve(it->size());
        for (size_t i = 0; i < it->size(); ++i) {
          SectorSaveData s;
          Sector((*it)[i], at + "sectors/" + std::to_string(i), s);
          l.sectors.push_back(std::move(s));  // a faulty one stays as an empty record: the
                                              // records after it keep their indices
        }
      }
    }
    if (auto it = j.find("droppedBags"); it != j.end()) {
      if (!it->is_array()) {
        Fault(at + "droppedBags", "expected a list of tied-bag records");
      } else {
        static const char* const bagKeys[] = {"position", "rotation", "leafCount"};
        // Unlike sectors, bags carry their own place in the world, so skipping a faulty one
        // changes nothing for those after it.
        for (size_t i = 0; i < it->size(); ++i) {
          const std::string bat = at + "droppedBags/" + std::to_string(i);
          const Json& b = (*it)[i];
          if (!b.is_object()) {
            Fault(bat, "expected a tied-bag record");
            continue;
          }
          Unknown(b, bagKeys, bat + "/");
          DroppedBagSaveData d;
          bool ok = true;
          if (auto p = b.find("position"); p != b.end()) ok = Vec(*p, bat + "/position", d.position);
          if (ok)
            if (auto r = b.find("rotation"); r != b.end()) ok = Rot(*r, bat + "/rotation", d.rotation);
          if (ok) {
            // Int returns nothing, so a bad leafCount is recognised by the report growing: with 2
            // faults before and 3 after, the bag is left out. The count is taken after Unknown has
            // run, so a foreign key alone does not cost the bag.
            const size_t before = report_.faults.size();
            Int(b, "leafCount", bat + "/", d.leafCount);
            ok = report_.faults.size() == before;
          }
          if (ok) l.droppedBags.push_back(d);  // a bag we cannot place is left out
        }
      }
    }
    Float(j, "playSeconds", at, l.playSeconds);
    Float(j, "coinsEarned", at, l.coinsEarned);
    out = std::move(l);
  }

  // A sector record with a fault anywhere becomes an empty one: the whole sector keeps its
  // authored leaves (an empty list for one of its systems would mean "no leaves left"), and
  // the records after it keep their indices.
  void Sector(const Json& j, const std::string& at, SectorSaveData& out) {
    if (!j.is_object()) return Fault(at, "expected a sector record; the sector keeps its authored leaves");
    static const char* const known[] = {"particleSystems"};
    // A foreign key is named here without emptying the sector; only the returns below do that.
    Unknown(j, known, at + "/");
    auto it = j.find("particleSystems");
    if (it == j.end()) return;
    if (!it->is_array()) return Fault(at + "/particleSystems", "expected a list of leaf-system records");
    // Collects the systems until the whole list has proved readable. A return before the final
    // move leaves `out` empty, even if the bad coordinate is in the last position of the last
    // system.
    SectorSaveData s;
    static const char* const systemKeys[] = {"positions"};
    for (size_t i = 0; i < it->size(); ++i) {
      const std::string pat = at + "/particleSystems/" + std::to_string(i);
      const Json& p = (*it)[i];
      ParticleSystemSaveData ps;
      if (!p.is_object()) return Fault(pat, "expected a leaf-system record; the sector keeps its authored leaves");
      Unknown(p, systemKeys, pat + "/");
      if (auto pos = p.find("positions"); pos != p.end()) {
        if (!pos->is_array()) return Fault(pat + "/positions", "expected a list of positions");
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

  // Starts from a new record and overwrites only what the text supplies in the right kind, so the
  // result is a complete record however many faults were named.
  GameSaveData Game(const Json& j) {
    GameSaveData d;
    const std::string at = "/";
    // Every key read below has to be listed here too; one left out would be read and still be
    // reported as dropped.
    static const char* const known[] = {
        "currentLevelIndex", "currentCoins", "highestReachedLevel", "bagCurrentLeaves", "bagUpgradeLevel",
        "isRakeUnlocked", "isBlowerUnlocked", "handAutoClickLvl", "handLeavesLvl", "handCooldownLvl",
        "handRadiusLvl", "handRangeLvl", "rakeRadiusLvl", "rakeForceLvl", "rakeDistanceLvl", "blowerForceLvl",
        "blowerRadiusLvl", "blowerAngleLvl", "levelData", "fixApplied_Level2"};
    Unknown(j, known, at);
    Int(j, "currentLevelIndex", at, d.currentLevelIndex);
    Float(j, "currentCoins", at, d.currentCoins);
    Int(j, "highestReachedLevel", at, d.highestReachedLevel);
    Int(j, "bagCurrentLeaves", at, d.bagCurrentLeaves);
    Int(j, "bagUpgradeLevel", at, d.bagUpgradeLevel);
    Bool(j, "isRakeUnlocked", at, d.isRakeUnlocked);
    Bool(j, "isBlowerUnlocked", at, d.isBlowerUnlocked);
    // Each entry pairs a key with a pointer to its member, so `d.*(f.field)` is the int of this
    // record that the key fills.
    for (const UpgradeField& f : UpgradeFields()) Int(j, f.key, at, d.*(f.field));
    if (auto it = j.find("levelData"); it != j.end()) Level(*it, "/levelData/", d.levelData);
    Bool(j, "fixApplied_Level2", at, d.fixApplied_Level2);
    return d;
  }

 private:
  ReadReport& report_;
};


// ---- reading a sound record in one pass ---------------------------------------------------

// Reads a record in one pass over the text, straight into the record, with no tree of values:
// a save holds one position per lying leaf. It takes only text that Reader would read without
// a single fault (the known keys, each at most once, in any order, with values of the right
// kind), and for that text it makes the same record. Anything else (a fault to name, a key
// spelled with escapes, a duplicate key, text that is not JSON) returns false, and the text is
// read again by Reader, which names every fault.
class OnePassReader {
 public:
  // Walks through the caller's characters without copying them, so they must stay alive and
  // unchanged during the pass.
  OnePassReader(const char* begin, const char* end) : p_(begin), end_(end) {}

  bool Game(GameSaveData& out) {
    GameSaveData d;
    std::uint32_t seen = 0;
    // Each known key owns one bit of `seen`: 0 to 3 for kInts, from 4 on for the upgrade levels,
    // 15 to 19 for the rest. That leaves room for 11 upgrade fields; a twelfth would share bit 15
    // with currentCoins, and the later of the two would look like a duplicate. Bits 20 to 31 are
    // free for new keys.
    const bool ok = Object([&](std::string_view k) {
      static constexpr std::string_view kInts[] = {"currentLevelIndex", "highestReachedLevel", "bagCurrentLeaves",
                                                   "bagUpgradeLevel"};
      int* const ints[] = {&d.currentLevelIndex, &d.highestReachedLevel, &d.bagCurrentLeaves, &d.bagUpgradeLevel};
      for (size_t i = 0; i < 4; ++i)
        if (k == kInts[i]) return Once(seen, i) && Int(*ints[i]);
      const auto& upgrades = UpgradeFields();
      for (size_t i = 0; i < upgrades.size(); ++i)
        if (k == upgrades[i].key) return Once(seen, 4 + i) && Int(d.*(upgrades[i].field));
      if (k == "currentCoins") return Once(seen, 15) && Float(d.currentCoins);
      if (k == "isRakeUnlocked") return Once(seen, 16) && Bool(d.isRakeUnlocked);
      if (k == "isBlowerUnlocked") return Once(seen, 17) && Bool(d.isBlowerUnlocked);
      if (k == "fixApplied_Level2") return Once(seen, 18) && Bool(d.fixApplied_Level2);
      if (k == "levelData") return Once(seen, 19) && Level(d.levelData);
      return false;
    });
    // Anything but white space after the closing brace refuses the text as well. The record is
    // handed over only after this test, so a refused text leaves the caller's record untouched.
    Space();
    if (!ok || p_ != end_) return false;
    out = std::move(d);
    return true;
  }

 private:
  // The next unread character. It only moves forward, so a reader that fails cannot be retried at
  // the same place; failure ends the whole pass.
  const char* p_;
  const char* end_;

  // Marks a key as read and is false the second time. A repeated currentCoins in Game finds 1 <<
  // 15 already set, and the pass stops.
  static bool Once(std::uint32_t& seen, size_t bit) {
    const std::uint32_t b = std::uint32_t{1} << bit;
    if (seen & b) return false;
    seen |= b;
    return true;
  }
  // These four are what JSON counts as white space; std::isspace would also let through form feed
  // and vertical tab.
  void Space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  // Skips white space, then consumes `c` if it is next. On failure the position stays at the
  // unexpected character, which lets Object and Array try another one.
  bool Take(char c) {
    Space();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  // Looks without consuming the character, for choosing between two kinds of value.
  bool Peek(char c) {
    Space();
    return p_ != end_ && *p_ == c;
  }
  // A key of plain characters (no escapes, no control characters), then its colon.
  bool Key(std::string_view& k) {
    if (!Take('"')) return false;
    const char* s = p_;
    while (p_ != end_ && *p_ != '"') {
      // Compared as unsigned; where char is signed, bytes above 0x7F would otherwise be negative
      // and count as control characters.
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '\\' || c < 0x20) return false;
      ++p_;
    }
    if (p_ == end_) return false;
    // A view into the text itself, so no string is allocated per key.
    k = std::string_view(s, static_cast<size_t>(p_ - s));
    ++p_;
    return Take(':');
  }
  // {"key": value, ...}: `member(key)` reads the value after the colon.
  template <class Member>
  bool Object(Member&& member) {
    // `member` must consume exactly the value, since a comma or the closing brace is looked for
    // next. After a comma a key is required, so {"x":1,} fails in Key.
    if (!Take('{')) return false;
    if (Take('}')) return true;
    do {
      std::string_view k;
      if (!Key(k) || !member(k)) return false;
    } while (Take(','));
    return Take('}');
  }
  template <class Element>
  bool Array(Element&& element) {
    // The same shape for lists, with `element` reading one value per call. [] ends at once without
    // a call; [true,] makes a second call, which fails on the bracket.
    if (!Take('[')) return false;
    if (Take(']')) return true;
    do {
      if (!element()) return false;
    } while (Take(','));
    return Take(']');
  }
  // A JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?; `integral` when it has
  // neither a fraction nor an exponent.
  bool Number(const char*& start, bool& integral) {
    // Finds only the extent of the number, from `start` to p_, and checks its spelling; Int and
    // Float convert it. from_chars alone is laxer than JSON and would accept 012.
    Space();
    start = p_;
    auto digit = [&] { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; };
    if (p_ != end_ && *p_ == '-') ++p_;
    if (!digit()) return false;
    // A leading zero stands alone: of 012 only the 0 is taken, and the caller then fails on the 1
    // where it wants a comma or a closing bracket.
    if (*p_ == '0') ++p_;
    else
      while (digit()) ++p_;
    integral = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!digit()) return false;
      while (digit()) ++p_;
      integral = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digit()) return false;
      while (digit()) ++p_;
      integral = false;
    }
    return true;
  }
  // An integer written as one (a value with a point or beyond an int is left to Reader).
  bool Int(int& out) {
    const char* s;
    bool integral;
    // 3.0 and 3e2 stop here although Reader takes them as 3 and 300; the only cost is a second
    // reading.
    if (!Number(s, integral) || !integral) return false;
    int v;
    // from_chars reports 3000000000 as out of range instead of wrapping it, so that text goes to
    // Reader, which names the fault.
    const auto r = std::from_chars(s, p_, v);
    if (r.ec != std::errc() || r.ptr != p_) return false;
    out = v;
    return true;
  }
  // As Reader::AsFloat: the nearest double, then to float; an integer's zero is +0.
  bool Float(float& out) {
    const char* s;
    bool integral;
    if (!Number(s, integral)) return false;
    double d;
    const auto r = std::from_chars(s, p_, d);
    if (r.ec != std::errc() || r.ptr != p_) return false;
    // The text -0 converts to a negative zero here, while Reader gets it as the integer 0.
    // Assigning 0 drops the sign to match. -0.0 has a point, so it is not integral and keeps its
    // sign in both readers.
    if (integral && d == 0) d = 0;
    // This has to stay the limit of Reader::AsFloat, or the two readers would disagree on which
    // numbers are sound.
    const double limit = static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
    if (!(std::fabs(d) < limit)) return false;
    out = static_cast<float>(d);
    return true;
  }
  bool Word(std::string_view w) {
    Space();
    // The length is compared first, so the view does not reach past end_. What follows the word is
    // not looked at: in truex the caller fails on the x.
    if (static_cast<size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }
  bool Bool(bool& out) {
    // The comma expression stores the value and yields true, so `out` is written only once the
    // whole word has matched.
    if (Peek('t')) return Word("true") && (out = true, true);
    return Word("false") && (out = false, true);
  }
  // {"x","y","z"} in any order, each at most once; a missing one is 0.
  bool Vec(Vec3& out) {
    Vec3 v{0};
    std::uint32_t seen = 0;
    if (!Object([&](std::string_view k) {
          if (k.size() != 1 || k[0] < 'x' || k[0] > 'z') return false;
          // The three letters follow each other in the character set, so y gives 1 and z gives 2,
          // the index of the component.
          const int i = k[0] - 'x';
          return Once(seen, static_cast<size_t>(i)) && Float(v[i]);
        }))
      return false;
    out = v;
    return true;
  }
  bool Rot(Quat& out) {
    float c[4] = {0, 0, 0, 0};
    std::uint32_t seen = 0;
    if (!Object([&](std::string_view k) {
          if (k.size() != 1) return false;
          const size_t i = k[0] == 'w' ? 3 : static_cast<size_t>(k[0] - 'x');
          return i < 4 && Once(seen, i) && Float(c[i]);
        }))
      return false;
    // The same order as in Reader::Rot: w sits last in c but goes first into Quat.
    out = Quat(c[3], c[0], c[1], c[2]);
    return true;
  }
  bool Level(LevelSaveData& out) {
    LevelSaveData l;
    std::uint32_t seen = 0;
    if (!Object([&](std::string_view k) {
          if (k == "levelIndex") return Once(seen, 0) && Int(l.levelIndex);
          if (k == "vacuumsPurchased") {
            if (!Once(seen, 1)) return false;
            if (Peek('n')) return Word("null");  // as if absent
            return Array([&] {
              bool f;
              if (!Bool(f)) return false;
              l.vacuumsPurchased.push_back(f);
              return true;
            });
          }
          // The new element is appended first and filled in place. A failure inside it leaves a
          // half-read element behind, but then the whole pass fails and Game drops its record.
          if (k == "sectors") return Once(seen, 2) && Array([&] { return Sector(l.sectors.emplace_back()); });
          if (k == "droppedBags") return Once(seen, 3) && Array([&] { return Bag(l.droppedBags.emplace_back()); });
          if (k == "playSeconds") return Once(seen, 4) && Float(l.playSeconds);
          if (k == "coinsEarned") return Once(seen, 5) && Float(l.coinsEarned);
          return false;
        }))
      return false;
    out = std::move(l);
    return true;
  }
  // Sector, System and Bag each get a record fresh from emplace_back, so a missing key simply
  // keeps its default: {} is a sound sector with no systems.
  bool Sector(SectorSaveData& s) {
    std::uint32_t seen = 0;
    return Object([&](std::string_view k) {
      return k == "particleSystems" && Once(seen, 0) &&
             Array([&] { return System(s.particleSystems.emplace_back()); });
    });
  }
  bool System(ParticleSystemSaveData& ps) {
    std::uint32_t seen = 0;
    return Object([&](std::string_view k) {
      // The number of positions is unknown until the closing bracket, so the list grows as it is
      // read, where Reader can reserve.
      return k == "positions" && Once(seen, 0) && Array([&] { return Vec(ps.positions.emplace_back()); });
    });
  }
  bool Bag(DroppedBagSaveData& b) {
    // Every record has a mask of its own, so a key may return in the next bag but not within this
    // one.
    std::uint32_t seen = 0;
    return Object([&](std::string_view k) {
      if (k == "position") return Once(seen, 0) && Vec(b.position);
      if (k == "rotation") return Once(seen, 1) && Rot(b.rotation);
      if (k == "leafCount") return Once(seen, 2) && Int(b.leafCount);
      return false;
    });
  }
};

}  // namespace

// The order of the calls below is the order of the keys in the text, and it follows the
// declaration of GameSaveData.
std::string Write(const GameSaveData& d) {
  Writer w;
  size_t leaves = 0;
  for (const auto& s : d.levelData.sectors)
    for (const auto& p : s.particleSystems) leaves += p.positions.size();
  // An estimate to avoid regrowing the string. A position has 17 characters of braces, keys and
  // commas, which leaves 31 of the 48 for its three numbers; 100,000 leaves reserve 4,801,024
  // characters. A longer text still works, as the string grows.
  w.out.reserve(1024 + leaves * 48);
  // Puts the comma in front of the field, so only the opening one passes `first`; boolField has no
  // such case and cannot open the object.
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
  // A member of a local is not moved by a plain return, so without std::move the whole text would
  // be copied.
  return std::move(w.out);
}

// With 6 faults this gives the first four joined by semicolons and then "; and 2 more"; with none
// it gives an empty string.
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
  GameSaveData d = Parse(text, report);
  // A discarded text has left only the defaults of a new record, so there is nothing read from it
  // to check.
  if (!report.discarded) {
    RecordLimits limits;
    limits.totalLevels = totalLevels;
    CheckRecord(d, limits, report);
  }
  return d;
}

// A false result does not tell where or why the pass stopped; that takes ParseNamingFaults.
bool ReadSoundRecord(std::string_view text, GameSaveData& out) {
  return OnePassReader(text.data(), text.data() + text.size()).Game(out);
}

// A successful strict pass does not touch the report, so one passed in empty stays empty. Bounds
// are not checked on either path.
GameSaveData Parse(const std::string& text, ReadReport& report) {
  if (GameSaveData d; ReadSoundRecord(text, d)) return d;
  return ParseNamingFaults(text, report);
}

GameSaveData ParseNamingFaults(const std::string& text, ReadReport& report) {
  // The depth is measured on the raw text, before any tree is built from it.
  if (JsonNestsDeeperThan(text)) {
    report.discarded = true;
    report.faults.push_back("/: objects and arrays nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    return GameSaveData{};
  }
  // With exceptions off, a syntax error comes back as a discarded value, which the next test turns
  // into a fault.
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    report.discarded = true;
    report.faults.push_back("/: not valid JSON");
    return GameSaveData{};
  }
  // Text such as [] or 42 is valid JSON but holds no fields to read.
  if (!j.is_object()) {
    report.discarded = true;
    report.faults.push_back("/: expected a JSON object");
    return GameSaveData{};
  }
  // From here on a fault costs single values or parts and `discarded` stays false, which tells
  // Read and SaveManager that the record is worth checking.
  Reader r(report);
  return r.Game(j);
}

}  // namespace ms::SaveText
