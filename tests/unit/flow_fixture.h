#pragma once
// A small game-flow scene for tests: the flow's managers in a fresh world with its own data
// folder, and test levels made by code ("Test/Level_N") from a plain description, so a case
// says exactly which sectors, leaves, vacuums and rewards its level has. Neighbours of the
// flow (coins, bag, tools) are added only when a case asks for them, so "absent means skip"
// is exercised by every case that leaves them out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/GameController.h"
#include "Scripts/GameLayers.h"
#include "Scripts/LeafPhysics/LeafCustomPhysics.h"
#include "Scripts/LeafPhysics/LeafDropper.h"
#include "Scripts/Levels/LevelCompleteUI.h"
#include "Scripts/Levels/LevelContent.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Levels/LevelManager.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Scenes/ProgressionContent.h"
#include "Scripts/Sectors/RewardManager.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorsManager.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "Scripts/UI/HudNotice.h"
#include "Scripts/UI/WidgetFactory.h"
#include "engine/core/world.h"
#include "platform/audio.h"
#include "platform/json.h"
#include "platform/outline.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/prefs.h"

namespace flowtest {

namespace fs = std::filesystem;
using ms::engine::World;
using ms::engine::WorldOptions;

inline std::string SourceContent() {
  const char* env = std::getenv("MS_CONTENT_DIR");
  return env ? env : MS_SOURCE_CONTENT_DIR;
}

inline std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder named after the running test.
inline fs::path FreshDir(const std::string& tag) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  fs::path p = fs::path(testing::TempDir()) / ("ms_flow_" + tag + "_" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// One leaf system of a test sector: `count` leaves over a flat square of side `size` at
// `height` above the sector's centre, in a system that holds `capacity`.
struct SystemSpec {
  int count = 10;
  int capacity = -1;  // -1: the count
  float height = 0.5f;
  float size = 4;
};

struct SectorSpec {
  std::string name = "S";
  ms::Vec3 center{0};
  std::vector<SystemSpec> systems{SystemSpec{}};
  std::shared_ptr<const ms::SectorData> data;  // may be absent
};

struct LevelSpec {
  std::vector<SectorSpec> sectors{SectorSpec{}};
  int vacuums = 0;
  float heightForDrop = 0;
  ms::Vec3 spawn{3, 0, -2};
  float spawnYaw = 90;
  float groundTop = 0;
};

// A sector data asset with rewards.
inline std::shared_ptr<const ms::SectorData> Data(int countOfLeafs, std::vector<ms::SectorReward> rewards = {},
                                                  int levelIndex = 1, std::string name = "Sector") {
  auto d = std::make_shared<ms::SectorData>();
  d->id = name;
  d->_sectorName = name;
  d->_countOfLeafs = countOfLeafs;
  d->levelIndex = levelIndex;
  d->rewards = std::move(rewards);
  return d;
}
inline ms::SectorReward Reward(float threshold, ms::RewardType type, float value) {
  ms::SectorReward r;
  r.progressThreshold = threshold;
  r.rewardType = type;
  r.value = value;
  return r;
}

// Registers "Test/Level_<n>" on the current world, built from its description `def`.
inline void RegisterTestLevel(int n, LevelSpec def) {
  using namespace ms;
  RegisterTemplate("Test/Level_" + std::to_string(n), [def, n](Transform* parent) {
    GameObject* root = CreateObject("Level_" + std::to_string(n), parent);
    auto* desc = root->AddComponent<LevelDescriptor>();
    desc->HeightForDrop = def.heightForDrop;
    GameObject* ground = CreateObject("Ground", &root->GetTransform());
    ground->SetLayer(GameLayer::Ground);
    ground->GetTransform().SetLocalPosition(Vec3(0, def.groundTop - 0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(60, 1, 60);
    GameObject* spawn = CreateObject("SpawnPoint", &root->GetTransform());
    spawn->GetTransform().SetLocalPosition(def.spawn);
    spawn->GetTransform().SetLocalRotation(math::Euler(0, def.spawnYaw, 0));
    desc->playerSpawnPoint = &spawn->GetTransform();
    for (const SectorSpec& ss : def.sectors) {
      GameObject* so = CreateObject(ss.name, &root->GetTransform());
      so->GetTransform().SetLocalPosition(ss.center);
      auto* trigger = so->AddComponent<BoxCollider>();
      trigger->isTrigger = true;
      trigger->size = Vec3(6, 4, 6);
      trigger->center = Vec3(0, 2, 0);
      auto* sector = so->AddComponent<Sector>();
      sector->_sectorData = ss.data;
      for (size_t i = 0; i < ss.systems.size(); ++i) {
        const SystemSpec& sys = ss.systems[i];
        GameObject* lo = CreateObject("Leaves" + std::to_string(i), &so->GetTransform());
        lo->GetTransform().SetLocalPosition(Vec3(0, sys.height, 0));
        auto* ps = lo->AddComponent<ParticleSystem>();
        ps->maxParticles = sys.capacity < 0 ? sys.count : sys.capacity;
        ps->emitOnPlay = sys.count;
        ps->shape.boxSize = Vec3(sys.size, 0, sys.size);
        ps->shape.palette = {Color32{200, 90, 20, 255}};
        sector->_particles.emplace_back(ps);
      }
      desc->sectors.emplace_back(sector);
    }
    for (int v = 0; v < def.vacuums; ++v) {
      GameObject* vo = CreateObject("Vacuum" + std::to_string(v), &root->GetTransform());
      vo->GetTransform().SetLocalPosition(Vec3(-10.f - 4.f * v, 0, 10));
      auto* vac = vo->AddComponent<StationaryVacuum>();
      GameObject* model = CreateObject("Model", &vo->GetTransform());
      auto* outline = model->AddComponent<Outline>();
      outline->SetEnabled(false);
      vac->outline = outline;
      vac->visualModel = &model->GetTransform();
      vac->suctionPoint = &vo->GetTransform();
      auto* sound = vo->AddComponent<AudioSource>();
      sound->clip = Audio::LoadClip("Sounds/Blow.wav");
      sound->loop = true;
      vac->_audioSource = sound;
      desc->stationaryVacuums.emplace_back(vac);
    }
    return root;
  });
}

// The flow's managers in a fresh world. Build() makes them; Start() runs the first frame
// (start-up load and level load happen in it).
class FlowScene {
 public:
  explicit FlowScene(fs::path dataDir, int totalLevels = 3) : dataDir_(std::move(dataDir)) {
    WorldOptions o;
    o.dataDir = dataDir_.string();
    o.contentDir = SourceContent();
    world_ = std::make_unique<World>(o);
    ms::RegisterGameLayers();
    ms::RegisterFlowContentTypes();
    ms::RegisterProgressionContent();  // the tied-bag template and trash zones
    totalLevels_ = totalLevels;
  }
  ~FlowScene() { world_.reset(); }

  // Optional neighbours, added by the case before Build() (or never).
  std::function<void(ms::GameObject& managers)> addNeighbours;

  void Build(bool withLevelCompleteUI = true) {
    using namespace ms;
    World& w = *world_;
    w.BeginBuild();
    managers_ = CreateObject("Managers");
    notice = HudNotice::Build(*ui::MakeCanvas("HUD", 0));  // where saving trouble is shown
    save = Add<SaveManager>("SaveManager");
    levels = Add<LevelManager>("LevelManager");
    levels->resourceFolderPath = "Test/";
    levels->totalLevels = totalLevels_;
    levels->droppedBagPrefab = LoadTemplate("Prefabs/DroppedBag");
    controller = Add<GameController>("GameController");
    sectors = Add<SectorsManager>("SectorsManager");
    dropper = Add<LeafDropper>("LeafDropper");
    dropper->groundLayer = Layers::GetMask({"Ground"});
    rewards = Add<RewardManager>("RewardManager");
    player = CreateObject("Player");
    player->SetTag("Player");
    levels->playerTransform = &player->GetTransform();
    if (withLevelCompleteUI) {
      GameObject* ui = CreateObject("LevelCompleteUI");
      complete = ui->AddComponent<LevelCompleteUI>();
      for (auto [field, name] : {std::pair{&complete->completePanel, "LevelComplete"},
                                 std::pair{&complete->endOfContentMessage, "EndOfContent"},
                                 std::pair{&complete->persistentNextButton, "NextLevel"},
                                 std::pair{&complete->loadingPanel, "Loading"}})
        *field = CreateObject(name, &ui->GetTransform());
    }
    if (addNeighbours) addNeighbours(*managers_);
    w.EndBuild();
  }
  template <class T>
  T* Add(const char* name) {
    return ms::CreateObject(name, &managers_->GetTransform())->template AddComponent<T>();
  }

  // Runs frames for `seconds` of game time at 30 fps.
  void Run(double seconds) {
    const int n = static_cast<int>(seconds * 30 + 0.5);
    for (int i = 0; i < n; ++i) world_->RunFrame(1.f / 30.f);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_->RunFrame(1.f / 30.f);
  }

  ms::LevelDescriptor* Level() const { return ms::LevelDescriptor::Current; }
  ms::Sector* SectorAt(size_t i) const { return Level() ? Level()->sectors.at(i).Get() : nullptr; }
  int Lying() const {
    int n = 0;
    if (Level())
      for (auto& s : Level()->sectors)
        if (s) n += s->LyingLeafCount();
    return n;
  }
  std::string StoredText() const { return ms::Prefs::GetString(ms::SaveManager::SAVE_KEY, ""); }
  fs::path PrefsFile() const { return dataDir_ / "prefs.json"; }
  World& world() { return *world_; }

  ms::SaveManager* save = nullptr;
  ms::HudNotice* notice = nullptr;
  ms::LevelManager* levels = nullptr;
  ms::GameController* controller = nullptr;
  ms::SectorsManager* sectors = nullptr;
  ms::LeafDropper* dropper = nullptr;
  ms::RewardManager* rewards = nullptr;
  ms::LevelCompleteUI* complete = nullptr;
  ms::GameObject* player = nullptr;

 private:
  fs::path dataDir_;
  int totalLevels_ = 3;
  std::unique_ptr<World> world_;
  ms::GameObject* managers_ = nullptr;
};

// Writes a prefs.json holding `record` under the save key (and a music volume beside it).
inline void WriteStore(const fs::path& dir, const std::string& record, float musicVolume = 0.25f) {
  nlohmann::json j = {{"int", nlohmann::json::object()},
                      {"float", {{"MusicVolume", musicVolume}}},
                      {"string", {{"MyGameSaveData", record}}}};
  fs::create_directories(dir);
  std::ofstream(dir / "prefs.json", std::ios::binary) << j.dump();
}

}  // namespace flowtest
