// The game's level templates and sector data as authored: what each level must hold, that
// every leaf settles onto a surface, and that faults in a level file are reported with the
// file and the JSON path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "Scripts/LeafPhysics/LeafPlacement.h"
#include "Scripts/Levels/PropShadows.h"
#include "Scripts/Sectors/Sectors/SectorData.h"
#include "Scripts/Services/VideoRewarded.h"
#include "app/app.h"
#include "flow_fixture.h"
#include "platform/content.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace {

using namespace flowtest;

struct Loaded {
  std::unique_ptr<World> world;
  ms::GameObject* root = nullptr;
  ms::LevelDescriptor* desc = nullptr;
};

Loaded LoadLevel(int n, const std::string& content = SourceContent(), std::uint64_t seed = 1) {
  Loaded l;
  WorldOptions o;
  o.contentDir = content;
  o.seed = seed;
  l.world = std::make_unique<World>(o);
  ms::RegisterGameLayers();
  ms::RegisterFlowContentTypes();
  ms::RegisterProgressionContent();
  const ms::Template* t = ms::LoadTemplate("Levels/Level_" + std::to_string(n));
  if (!t) return l;
  l.root = ms::Instantiate(*t, nullptr);
  l.desc = l.root->GetComponent<ms::LevelDescriptor>();
  return l;
}

int Leaves(const ms::LevelDescriptor& d) {
  int n = 0;
  for (auto& s : d.sectors)
    for (auto& p : s->GetParticles()) n += p->emitOnPlay;
  return n;
}


// A grid over a level's playable bounds: the top solid surface of every cell, where the
// player's capsule stands free, and which cells a walk from the spawn point reaches. A cell
// at the border of the bounds or next to a cell with no ground under it, once reached, is a
// way off the level.
struct WalkMap {
  float cell = 0.5f;
  int nx = 0, nz = 0;
  float x0 = 0, z0 = 0;
  std::vector<float> top;            // NaN: no ground
  std::vector<std::uint8_t> stands;  // the capsule fits standing there
  std::vector<std::uint8_t> reached;
  std::vector<std::string> exits;    // where a walk leaves the level

  int At(int i, int k) const { return k * nx + i; }
  ms::Vec3 Point(int i, int k) const { return {x0 + (i + 0.5f) * cell, top[At(i, k)], z0 + (k + 0.5f) * cell}; }
};

// The player's capsule: its radius, height and the ledge it steps up.
struct Capsule {
  float radius, height, step;
};

WalkMap Walk(const ms::LevelDescriptor& d, Capsule body, ms::LayerMask solids) {
  WalkMap m;
  m.x0 = d.playableMin.x;
  m.z0 = d.playableMin.z;
  m.nx = static_cast<int>((d.playableMax.x - d.playableMin.x) / m.cell);
  m.nz = static_cast<int>((d.playableMax.z - d.playableMin.z) / m.cell);
  const size_t n = static_cast<size_t>(m.nx) * static_cast<size_t>(m.nz);
  m.top.assign(n, NAN);
  m.stands.assign(n, 0);
  m.reached.assign(n, 0);
  const float sky = d.playableMax.y, depth = d.playableMax.y - d.playableMin.y;
  const float minUp = std::cos(46.f * ms::math::kPi / 180.f);  // the controller climbs 45°
  const float r = body.radius - 0.02f;
  for (int k = 0; k < m.nz; ++k)
    for (int i = 0; i < m.nx; ++i) {
      ms::RaycastHit hit;
      const ms::Vec3 from(m.x0 + (i + 0.5f) * m.cell, sky, m.z0 + (k + 0.5f) * m.cell);
      if (!ms::Physics::Raycast(from, {0, -1, 0}, hit, depth, solids)) continue;
      m.top[m.At(i, k)] = hit.point.y;
      if (hit.normal.y < minUp) continue;
      const ms::Vec3 feet = hit.point;
      m.stands[m.At(i, k)] =
          !ms::Physics::CheckSphere(feet + ms::Vec3(0, body.step + body.radius, 0), r, solids) &&
          !ms::Physics::CheckSphere(feet + ms::Vec3(0, body.height - body.radius, 0), r, solids);
    }
  const ms::Transform* spawn = d.playerSpawnPoint.Get();
  if (!spawn) return m;
  const int si = static_cast<int>((spawn->Position().x - m.x0) / m.cell);
  const int sk = static_cast<int>((spawn->Position().z - m.z0) / m.cell);
  if (si < 0 || sk < 0 || si >= m.nx || sk >= m.nz || !m.stands[m.At(si, sk)]) {
    m.exits.push_back("the spawn point has no room to stand");
    return m;
  }
  std::vector<std::pair<int, int>> open{{si, sk}};
  m.reached[m.At(si, sk)] = 1;
  const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  while (!open.empty()) {
    auto [i, k] = open.back();
    open.pop_back();
    for (auto& s : steps) {
      const int a = i + s[0], b = k + s[1];
      if (a < 0 || b < 0 || a >= m.nx || b >= m.nz || std::isnan(m.top[m.At(a, b)])) {
        if (m.exits.size() < 5) m.exits.push_back("at x " + std::to_string(m.Point(i, k).x) + ", z " +
                                                  std::to_string(m.Point(i, k).z));
        continue;
      }
      const int c = m.At(a, b);
      if (m.reached[c] || !m.stands[c]) continue;
      // A ledge, a step down or the rise of a ramp over one cell.
      if (std::fabs(m.top[c] - m.top[m.At(i, k)]) > body.step + 0.05f) continue;
      m.reached[c] = 1;
      open.push_back({a, b});
    }
  }
  return m;
}

// Whether a leaf can slide along the ground from the spawn point to the edge of the level: a
// fill over a fine grid that passes from a cell to the next unless a solid stops a ray at a
// sliding leaf's height (as the leaf physics' wall check does).
std::vector<std::string> LeafExits(const ms::LevelDescriptor& d, ms::LayerMask walls) {
  const float cell = 0.2f;
  const int nx = static_cast<int>((d.playableMax.x - d.playableMin.x) / cell);
  const int nz = static_cast<int>((d.playableMax.z - d.playableMin.z) / cell);
  const float sky = d.playableMax.y, depth = d.playableMax.y - d.playableMin.y;
  std::vector<float> top(static_cast<size_t>(nx) * static_cast<size_t>(nz), INFINITY);  // INF: not looked at yet
  auto surface = [&](int i, int k) {
    float& t = top[static_cast<size_t>(k) * nx + i];
    if (std::isinf(t)) {
      ms::RaycastHit hit;
      const ms::Vec3 from(d.playableMin.x + (i + 0.5f) * cell, sky, d.playableMin.z + (k + 0.5f) * cell);
      t = ms::Physics::Raycast(from, {0, -1, 0}, hit, depth, walls) ? hit.point.y : NAN;
    }
    return t;
  };
  std::vector<std::uint8_t> reached(top.size(), 0);
  std::vector<std::string> exits;
  const ms::Vec3 sp = d.playerSpawnPoint->Position();
  const int si = static_cast<int>((sp.x - d.playableMin.x) / cell), sk = static_cast<int>((sp.z - d.playableMin.z) / cell);
  std::vector<std::pair<int, int>> open{{si, sk}};
  reached[static_cast<size_t>(sk) * nx + si] = 1;
  const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  while (!open.empty() && exits.size() < 5) {
    auto [i, k] = open.back();
    open.pop_back();
    const ms::Vec3 from(d.playableMin.x + (i + 0.5f) * cell, surface(i, k) + 0.1f, d.playableMin.z + (k + 0.5f) * cell);
    for (auto& s : steps) {
      const int a = i + s[0], b = k + s[1];
      if (a < 0 || b < 0 || a >= nx || b >= nz || std::isnan(surface(a, b))) {
        exits.push_back("at x " + std::to_string(from.x) + ", z " + std::to_string(from.z));
        continue;
      }
      const size_t c = static_cast<size_t>(b) * nx + a;
      if (reached[c]) continue;
      ms::RaycastHit hit;
      if (ms::Physics::Raycast(from, ms::Vec3(s[0], 0, s[1]), hit, cell, walls)) continue;
      reached[c] = 1;
      open.push_back({a, b});
    }
  }
  return exits;
}

// The level's leaves settled as a fresh level is settled: by the ray under each leaf alone
// (where the level's layout puts them), or, as the game does, with the leaves that came down
// inside or under a solid moved to free ground of their areas.
std::vector<ms::Ref<ms::ParticleSystem>> SettleFresh(Loaded& l, ms::LayerMask solids) {
  auto* dropper = ms::CreateObject("Dropper")->AddComponent<ms::LeafDropper>();
  dropper->groundLayer = ms::Layers::GetMask({"Ground"});
  dropper->solidLayer = solids;
  l.world->RunFrame(1.f / 30.f);  // the systems emit their leaves (on the first call)
  std::vector<ms::Ref<ms::ParticleSystem>> all;
  for (auto& s : l.desc->sectors)
    for (auto& p : s->GetParticles()) {
      dropper->DropLeavesToGround(p.Get(), l.desc->HeightForDrop);
      all.push_back(p);
    }
  ms::Destroy(&dropper->Object());
  return all;
}

TEST(LevelContent, TheThreeLevelsHoldWhatTheyPromise) {
  WorldOptions o;
  o.contentDir = SourceContent();
  {
    World w(o);
    const auto& scene = ms::Resources::LoadJson("Data/Scene");
    EXPECT_EQ(scene["totalLevels"], 3);
  }
  Loaded l1 = LoadLevel(1);
  ASSERT_NE(l1.desc, nullptr);
  EXPECT_GE(l1.desc->sectors.size(), 3u);
  EXPECT_LE(l1.desc->sectors.size(), 4u);
  EXPECT_EQ(l1.desc->trashCans.size(), 1u);
  // The tutorial's wall with its counter sign, hidden as authored (shown to new players only).
  ms::Transform* wall = l1.root->GetTransform().Find("TutorialWall");
  ASSERT_NE(wall, nullptr);
  EXPECT_FALSE(wall->Object().ActiveSelf());
  ms::Transform* counter = wall->Find("TutorialCounter");
  ASSERT_NE(counter, nullptr);
  EXPECT_NE(counter->Object().GetComponent<ms::WorldText>(), nullptr);
  ASSERT_NE(l1.desc->playerSpawnPoint.Get(), nullptr);
  l1 = {};

  Loaded l2 = LoadLevel(2);
  ASSERT_NE(l2.desc, nullptr);
  EXPECT_GT(l2.desc->sectors.size(), 4u);
  EXPECT_EQ(l2.desc->stationaryVacuums.size(), 2u);
  EXPECT_EQ(l2.desc->trashZones.size(), 1u);
  EXPECT_NE(l2.root->GetTransform().Find("Ramp"), nullptr);
  ms::Transform* zone = l2.desc->trashZones[0].Get();
  ASSERT_NE(zone, nullptr);
  EXPECT_NE(zone->Find("SuckPoint"), nullptr);
  const auto* trigger = zone->Object().GetComponent<ms::BoxCollider>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->isTrigger);
  for (auto& v : l2.desc->stationaryVacuums) {
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Object().Layer(), ms::Layers::NameToLayer("VacuumCleaner"));
    EXPECT_TRUE(v->suctionPoint && v->outline && v->visualModel && v->_audioSource);
  }
  const int leaves2 = Leaves(*l2.desc);
  l2 = {};

  Loaded l3 = LoadLevel(3);
  ASSERT_NE(l3.desc, nullptr);
  EXPECT_GE(l3.desc->sectors.size(), 6u);
  EXPECT_GE(Leaves(*l3.desc), 12000);
  EXPECT_GT(Leaves(*l3.desc), leaves2) << "the largest level";
}

// The coin video is a help, not a shortcut: three watches never buy a tool outright.
TEST(LevelContent, ThreeCoinVideosDoNotBuyATool) {
  WorldOptions o;
  o.contentDir = SourceContent();
  World w(o);
  for (const char* tool : {"Data/Tools/Rake", "Data/Tools/Blower"}) {
    SCOPED_TRACE(tool);
    const int cost = ms::Resources::LoadJson(tool)["unlockCost"].get<int>();
    EXPECT_LT(3 * ms::VideoRewarded::kCoins, static_cast<float>(cost));
  }
}

TEST(LevelContent, SectorDataCoversEveryLevelAndEveryRewardType) {
  WorldOptions o;
  o.contentDir = SourceContent();
  auto library = [&] {
    World w(o);
    return ms::SectorData::LoadAll();
  }();
  std::map<std::string, const ms::SectorData*> byId;
  for (auto& d : library) byId[d->id] = d.get();
  std::set<ms::RewardType> types;
  int tieLevel = 99;
  for (auto& d : library)
    for (auto& r : d->rewards) {
      types.insert(r.rewardType);
      if (r.rewardType == ms::RewardType::UnlockBagTie) tieLevel = std::min(tieLevel, d->levelIndex);
    }
  EXPECT_EQ(types.size(), 4u) << "every reward type is used somewhere";
  EXPECT_LE(tieLevel, 2) << "tying bags unlocks by level 2";
  // Each level's sectors name data of that level, with the leaf count its systems emit.
  size_t seen = 0;
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    Loaded l = LoadLevel(n);
    for (auto& s : l.desc->sectors) {
      const ms::SectorData* d = s->GetSectorData();
      ASSERT_NE(d, nullptr) << s->Object().Name();
      EXPECT_EQ(d->levelIndex, n);
      EXPECT_TRUE(byId.count(d->id));
      int emitted = 0, capacity = 0;
      for (auto& p : s->GetParticles()) {
        emitted += p->emitOnPlay;
        capacity += p->maxParticles;
        EXPECT_NE(p->Object().GetComponent<ms::LeafCustomPhysics>(), nullptr);
        for (const ms::Color32& c : p->shape.palette) EXPECT_NE(c.a, 254) << "never born collected";
      }
      EXPECT_EQ(emitted, d->CountOfLeafs()) << d->id;
      EXPECT_GE(capacity, d->CountOfLeafs()) << d->id;
      ++seen;
    }
  }
  EXPECT_EQ(seen, library.size()) << "allGameSectors lists every sector once";
}

TEST(LevelContent, EveryLeafOfEveryLevelSettlesOntoASurface) {
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    Loaded l = LoadLevel(n);
    auto* dropper = ms::CreateObject("Dropper")->AddComponent<ms::LeafDropper>();
    dropper->groundLayer = ms::Layers::GetMask({"Ground"});
    l.world->RunFrame(1.f / 30.f);  // the systems emit their leaves
    std::vector<ms::Ref<ms::ParticleSystem>> all;
    for (auto& s : l.desc->sectors)
      for (auto& p : s->GetParticles()) all.push_back(p);
    // Both settling heights must reach the ground from where leaves are emitted.
    for (float h : {l.desc->HeightForDrop, dropper->raycastFromData}) {
      SCOPED_TRACE(h);
      for (auto& p : all) {
        std::vector<ms::Particle> before = p->Live();
        dropper->DropLeavesToGround(p.Get(), h);
        const auto& after = p->Live();
        int moved = 0;
        for (size_t i = 0; i < after.size(); ++i) moved += after[i].position != before[i].position ? 1 : 0;
        EXPECT_EQ(moved, static_cast<int>(after.size())) << p->Object().Path();
        p->SetParticles(before, static_cast<int>(before.size()));
      }
    }
  }
}

// Every level is closed all round, for the player and for a sliding leaf; after settling no
// leaf lies inside or under a solid, and every leaf lies within the starting pick-up radius
// of ground the player can walk to from the spawn point.
// A game in the window draws a new seed at every start, and every seed must lay the leaves
// out where they can be picked up: the settle as the game does it is checked over several.
constexpr std::uint64_t kLayoutSeeds = 16;

TEST(LevelContent, EveryLevelIsClosedAndEveryLeafCanBeReached) {
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("Level_" + std::to_string(n));
    Loaded l = LoadLevel(n);
    ASSERT_NE(l.desc, nullptr);
    ASSERT_TRUE(l.desc->hasPlayableBounds);
    const float reach = static_cast<float>(
        ms::Resources::LoadJson("Data/Tools/Hand")["radius"]["tiers"][0]["value"].get<double>());
    ms::CharacterController* probe = ms::CreateObject("Probe")->AddComponent<ms::CharacterController>();
    const Capsule body{probe->radius, probe->height, probe->stepOffset};
    ms::Destroy(&probe->Object());
    const WalkMap walk = Walk(*l.desc, body, ms::SolidLayers());
    EXPECT_TRUE(walk.exits.empty()) << "the player walks off the level " << walk.exits.front();
    const auto leafExits = LeafExits(*l.desc, ms::Layers::GetMask({"Ground", "Wall", "Props"}));
    EXPECT_TRUE(leafExits.empty()) << "a sliding leaf leaves the level " << leafExits.front();

    const int span = static_cast<int>(std::ceil(reach / walk.cell)) + 1;
    // First the layout alone, then as the game settles (which also clears solids), with the
    // first seed and then with each of the others on a level loaded afresh.
    for (std::uint64_t seed = 1; seed <= kLayoutSeeds; ++seed)
    for (const bool asTheGame : {false, true}) {
      if (seed > 1 && !asTheGame) continue;
      SCOPED_TRACE((asTheGame ? "settled as the game settles, seed " : "settled by the layout alone, seed ") +
                   std::to_string(seed));
      if (seed > 1) {
        l = Loaded{};
        l = LoadLevel(n, SourceContent(), seed);
        ASSERT_NE(l.desc, nullptr);
      }
      const auto systems = SettleFresh(l, asTheGame ? ms::SolidLayers() : ms::LayerMask::None());
      for (auto& sys : systems) {
        int inside = 0, unreachable = 0;
        std::string first;
        auto note = [&](const char* what, const ms::Vec3& at) {
          char line[120];
          std::snprintf(line, sizeof line, "%s at (%.2f, %.2f, %.2f)", what, at.x, at.y, at.z);
          if (first.empty()) first = line;
        };
        for (const ms::Particle& p : sys->Live()) {
          EXPECT_TRUE(l.desc->InPlayableBounds(p.position));
          if (asTheGame && (ms::Physics::CheckSphere(p.position, 0.004f, ms::SolidLayers()) ||
                            ms::leaves::Covered(p.position, ms::SolidLayers()))) {
            ++inside;
            note("inside or under a solid", p.position);
          }
          const int ci = static_cast<int>((p.position.x - walk.x0) / walk.cell);
          const int ck = static_cast<int>((p.position.z - walk.z0) / walk.cell);
          bool near = false;
          for (int k = std::max(ck - span, 0); k <= std::min(ck + span, walk.nz - 1) && !near; ++k)
            for (int i = std::max(ci - span, 0); i <= std::min(ci + span, walk.nx - 1) && !near; ++i)
              near = walk.reached[walk.At(i, k)] && ms::math::Magnitude(walk.Point(i, k) - p.position) <= reach;
          if (!near) {
            ++unreachable;
            note("out of reach", p.position);
          }
        }
        EXPECT_EQ(inside, 0) << sys->Object().Path() << ": " << first;
        EXPECT_EQ(unreachable, 0) << sys->Object().Path() << ": " << first;
      }
    }
  }
}

// The props of the first yard stand in soft contact shadows; the ground, the paths and the
// buildings (flat, or far larger than a blob) cast none.
TEST(LevelContent, PropsGetContactShadowsAndGroundAndBuildingsNone) {
  Loaded l = LoadLevel(1);
  ASSERT_NE(l.desc, nullptr);
  EXPECT_GT(ms::AddPropShadows(*l.root, l.desc), 10);
  EXPECT_EQ(ms::AddPropShadows(*l.root, l.desc), 0) << "a second pass adds none";
  auto find = [&](const std::string& name) {
    ms::GameObject* found = nullptr;
    auto walk = [&](auto& self, ms::GameObject& o) -> void {
      if (o.Name() == name && !found) found = &o;
      for (int i = 0; i < o.GetTransform().ChildCount(); ++i) self(self, o.GetTransform().Child(i)->Object());
    };
    walk(walk, *l.root);
    return found;
  };
  struct Case {
    const char* name;
    bool casts;
  };
  const Case cases[] = {{"MapleLeft", true},  {"Bush0", true},      {"FenceLeft", true}, {"Mailbox", true},
                        {"TrashCan", true},   {"GatePostL", true},  {"Ground", false},   {"House", false},
                        {"Garage", false},    {"FrontPath", false}, {"Street", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ms::GameObject* o = find(c.name);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetComponent<ms::ContactShadow>() != nullptr, c.casts);
  }
  // One shadow per prop: a tree's trunk and crown share their tree's.
  EXPECT_EQ(find("Trunk")->GetComponent<ms::ContactShadow>(), nullptr);
}

TEST(LevelContent, FaultsNameTheFileAndTheJsonPath) {
  const fs::path root = FreshDir("content");
  fs::copy(SourceContent(), root, fs::copy_options::recursive);
  const fs::path file = root / "Levels" / "Level_1.json";
  auto level = nlohmann::json::parse(Slurp(file));
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> spoil;
    std::string path;
    const char* what;
  };
  // Finds the index of a child by name.
  auto child = [](nlohmann::json& o, const std::string& name) -> size_t {
    for (size_t i = 0; i < o["children"].size(); ++i)
      if (o["children"][i]["name"] == name) return i;
    ADD_FAILURE() << "no child " << name;
    return 0;
  };
  const size_t sectors = child(level, "Sectors");
  const Case cases[] = {
      {"an unknown sector id",
       [&](nlohmann::json& j) { j["children"][sectors]["children"][0]["components"][1]["sectorData"] = "Nope"; },
       "/children/" + std::to_string(sectors) + "/children/0/components/1/sectorData", "no sector data"},
      {"a sector path to nothing",
       [&](nlohmann::json& j) { j["components"][0]["sectors"][1] = "Sectors/Nowhere"; }, "/components/0/sectors/1",
       "no object"},
      {"a negative drop height", [&](nlohmann::json& j) { j["components"][0]["HeightForDrop"] = -1; },
       "/components/0/HeightForDrop", "0 or more"},
      {"an unknown layer", [&](nlohmann::json& j) { j["children"][0]["layer"] = "Lava"; }, "/children/0/layer",
       "unknown layer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json spoiled = level;
    c.spoil(spoiled);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << spoiled.dump(1);
    try {
      LoadLevel(1, root.string());
      ADD_FAILURE() << "no fault reported";
    } catch (const ms::ContentError& e) {
      EXPECT_EQ(fs::path(e.File()), file);
      EXPECT_EQ(e.JsonPath(), c.path) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
    }
  }
  // A fault in the sector data names that file.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << level.dump(1);
  auto data = nlohmann::json::parse(Slurp(root / "Data" / "Sectors.json"));
  data["sectors"][2]["rewards"][0]["progressThreshold"] = 1.5;
  std::ofstream(root / "Data" / "Sectors.json", std::ios::binary | std::ios::trunc) << data.dump(1);
  try {
    LoadLevel(1, root.string());
    ADD_FAILURE() << "no fault reported";
  } catch (const ms::ContentError& e) {
    EXPECT_EQ(fs::path(e.File()), root / "Data" / "Sectors.json");
    EXPECT_EQ(e.JsonPath(), "/sectors/2/rewards/0/progressThreshold");
  }
}

TEST(LevelContent, TheProgramStopsWithStatusTwoAndOneLineOnAFaultyLevel) {
  const fs::path root = FreshDir("program");
  fs::copy(SourceContent(), root / "content", fs::copy_options::recursive);
  const fs::path file = root / "content" / "Levels" / "Level_1.json";
  auto level = nlohmann::json::parse(Slurp(file));
  level["components"][0]["sectors"][0] = 7;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << level.dump();
  std::ofstream(root / "s.msc") << "wait 4\n";
  std::ostringstream out, err;
  const int status = ms::app::RunMain({"--headless", "--script", (root / "s.msc").string(), "--data-dir",
                                       (root / "data").string(), "--content", (root / "content").string()},
                                      out, err);
  EXPECT_EQ(status, 2);
  const std::string e = err.str();
  EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
  EXPECT_NE(e.find(file.string() + ": /components/0/sectors/0: "), std::string::npos) << e;
}

// Every count and index of the content is bounded: a number that would overflow or a list that
// would hang the start is a content fault (file, JSON path, exit status 2), caught at the start.
TEST(LevelContent, CountsBeyondTheBoundsStopTheProgramWithOneLine) {
  const fs::path root = FreshDir("bounds");
  fs::copy(SourceContent(), root / "content", fs::copy_options::recursive);
  std::ofstream(root / "s.msc") << "wait 4\n";
  struct Case {
    const char* name;
    const char* file;
    std::function<void(nlohmann::json&)> spoil;
    const char* path;
    const char* what;
  };
  const Case cases[] = {
      {"the most levels an int can count", "Data/Scene.json", [](nlohmann::json& j) { j["totalLevels"] = 2147483647; },
       "/totalLevels", "from 1 to 1000"},
      {"an auto-save every 1e30 seconds", "Data/Scene.json", [](nlohmann::json& j) { j["autoSaveInterval"] = 1e30; },
       "/autoSaveInterval", "at most a day"},
      {"100,000 rewards in a sector", "Data/Sectors.json",
       [](nlohmann::json& j) {
         nlohmann::json r = j["sectors"][0]["rewards"][0];
         j["sectors"][0]["rewards"] = nlohmann::json::array();
         for (int i = 0; i < 100000; ++i) j["sectors"][0]["rewards"].push_back(r);
       },
       "/sectors/0/rewards", "at most 64 rewards, found 100000"},
      {"a sector counting more leaves than any system holds", "Data/Sectors.json",
       [](nlohmann::json& j) { j["sectors"][0]["countOfLeafs"] = 2000000000; }, "/sectors/0/countOfLeafs",
       "from 0 to 100000"},
      {"a bag that holds two billion leaves", "Data/BagUpgrades.json",
       [](nlohmann::json& j) { j["tiers"].back()["newCapacity"] = 2000000000; }, nullptr, "at most 1000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = root / "content" / c.file;
    const std::string original = Slurp(file);
    nlohmann::json j = nlohmann::json::parse(original);
    c.spoil(j);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << j.dump();
    std::ostringstream out, err;
    const int status = ms::app::RunMain({"--headless", "--script", (root / "s.msc").string(), "--data-dir",
                                         (root / "data").string(), "--content", (root / "content").string()},
                                        out, err);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    EXPECT_EQ(status, 2);
    const std::string e = err.str();
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    EXPECT_EQ(e.rfind(file.string() + ": " + (c.path ? std::string(c.path) + ": " : ""), 0), 0u) << e;
    EXPECT_NE(e.find(c.what), std::string::npos) << e;
  }
}

}  // namespace
