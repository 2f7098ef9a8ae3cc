// The game's level templates and sector data as authored: what each level must hold, that
// every leaf settles onto a surface, and that faults in a level file are reported with the
// file and the JSON path.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Scripts/Sectors/Sectors/SectorData.h"
#include "app/app.h"
#include "flow_fixture.h"
#include "platform/content.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace {

using namespace flowtest;

struct Loaded {
  std::unique_ptr<World> world;
  ms::GameObject* root = nullptr;
  ms::LevelDescriptor* desc = nullptr;
};

Loaded LoadLevel(int n, const std::string& content = SourceContent()) {
  Loaded l;
  WorldOptions o;
  o.contentDir = content;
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

}  // namespace
