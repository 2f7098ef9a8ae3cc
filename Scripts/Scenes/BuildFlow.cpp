// The game flow's part of the scene "Main": the save manager, the level manager and the game
// controller, the sector manager, the leaf dropper, the reward manager, the level-complete
// panels, the debug operations TestCompleteLevel and SaveGame, and their state-dump keys.
#include <cmath>

#include "Scripts/GameController.h"
#include "Scripts/Sectors/LeafParticles.h"
#include "Scripts/LeafPhysics/LeafDropper.h"
#include "Scripts/Levels/LevelCompleteUI.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Levels/LevelManager.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Scenes/MainScene.h"
#include "Scripts/Sectors/RewardManager.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorsManager.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/Bag/DroppedBag.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "Scripts/UI/WidgetFactory.h"
#include "platform/debug.h"
#include "platform/json.h"
#include "platform/physics.h"
#include "platform/resources.h"

namespace ms {

namespace {

// The authored values of the game scene (content/Data/Scene.json).
struct SceneValues {
  int totalLevels = 2;
  float autoSaveInterval = 60;
  std::string resourceFolderPath = "Levels/";
};

SceneValues ReadSceneValues() {
  SceneValues v;
  const std::string path = "Data/Scene";
  if (!Resources::Exists(path)) return v;
  JsonReader j(Resources::LoadJson(path), Resources::FilePath(path));
  if (!j.IsObject()) j.Fail("expected an object of scene values");
  v.totalLevels = j.Int("totalLevels", v.totalLevels);
  if (v.totalLevels < 1) j["totalLevels"].Fail("expected 1 or more levels");
  v.autoSaveInterval = j.Float("autoSaveInterval", v.autoSaveInterval);
  if (!(v.autoSaveInterval > 0)) j["autoSaveInterval"].Fail("expected seconds above 0");
  v.resourceFolderPath = j.String("levelFolder", v.resourceFolderPath);
  return v;
}

Json V3(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// The world-space box of a sector's trigger volume (its first box collider).
Json SectorBounds(const Sector& s) {
  const BoxCollider* box = s.Object().GetComponent<BoxCollider>();
  Vec3 lo(0), hi(0);
  if (box) {
    const Transform& t = s.GetTransform();
    lo = Vec3(math::kMaxFloat);
    hi = Vec3(-math::kMaxFloat);
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner = box->center + 0.5f * box->size *
                                            Vec3((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
      const Vec3 w = t.TransformPoint(corner);
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
  } else {
    lo = hi = s.GetTransform().Position();
  }
  return Json{{"min", V3(lo)}, {"max", V3(hi)}};
}

void RegisterFlowDump(Component* owner) {
  Debug::RegisterDumpSection("level", [] {
    return LevelManager::Instance ? Json(LevelManager::Instance->currentLevelIndex) : Json();
  }, owner);
  Debug::RegisterDumpSection("levelCompleted", [] {
    return Json(SectorsManager::Instance && SectorsManager::Instance->_isLevelCompleted);
  }, owner);
  Debug::RegisterDumpSection("sectors", [] {
    Json out = Json::array();
    const LevelDescriptor* level = LevelDescriptor::Current;
    if (!level) return out;
    for (const Ref<Sector>& r : level->sectors) {
      Sector* s = r.Get();
      if (!s) continue;
      const SectorData* d = s->GetSectorData();
      out.push_back(Json{{"name", d ? d->SectorName() : s->Object().Name()},
                         {"progress", s->GetCollectionProgress()},
                         {"lying", s->LyingLeafCount()},
                         {"bounds", SectorBounds(*s)}});
    }
    return out;
  }, owner);
  Debug::RegisterDumpSection("leaves", [] {
    int lying = 0, marked = 0;
    if (SectorsManager::Instance)
      for (const Ref<ParticleSystem>& r : SectorsManager::Instance->_allParticles)
        if (const ParticleSystem* ps = r.Get())
          for (const Particle& p : ps->Live()) (leaves::IsCollected(p) ? marked : lying) += 1;
    return Json{{"lying", lying}, {"marked", marked}};
  }, owner);
  Debug::RegisterDumpSection("world", [] {
    Json w{{"spawn", nullptr}, {"trashCans", Json::array()}, {"trashZones", Json::array()}};
    const LevelDescriptor* level = LevelDescriptor::Current;
    if (!level) return w;
    if (const Transform* sp = level->playerSpawnPoint.Get()) w["spawn"] = V3(sp->Position());
    for (const Ref<Transform>& t : level->trashCans)
      if (t) w["trashCans"].push_back(V3(t->Position()));
    for (const Ref<Transform>& t : level->trashZones)
      if (t) w["trashZones"].push_back(V3(t->Position()));
    return w;
  }, owner);
}

void BuildLevelEnd(MainScene& s, LevelCompleteUI* ui) {
  using ui::Place;
  // The level-complete panel: a shade over the screen with a card in the middle.
  GameObject* complete = ui::MakeCanvas("LevelComplete", 35);
  complete->AddComponent<Image>()->color = ui::colors::kShade;
  GameObject* card = ui::MakePanel(complete->GetTransform(), "_Card", Place::At(Vec2(0.5f), Vec2(0), Vec2(900, 560)),
                                   Color{ui::colors::kPanel.r, ui::colors::kPanel.g, ui::colors::kPanel.b, 1});
  ui::MakeLocalizedLabel(card->GetTransform(), "_Title", Place::At(Vec2(0.5f, 1), Vec2(0, -90), Vec2(820, 100)),
                         "LevelComplete", 64, ui::colors::kGold);
  GameObject* eoc = ui::MakePanel(complete->GetTransform(), "EndOfContent",
                                  Place::At(Vec2(0.5f), Vec2(0, 70), Vec2(820, 120)), ui::colors::kPanelLight);
  ui::MakeLocalizedLabel(eoc->GetTransform(), "_Text", Place::Fill(10), "EndOfContent", 34,
                         ui::colors::kTextDark);
  Button* stay = ui::MakeButton(complete->GetTransform(), "Stay",
                                Place::At(Vec2(0.5f), Vec2(-200, -160), Vec2(340, 110)), "", ui::colors::kAccent,
                                [ui] { ui->OnStayClicked(); });
  ui::MakeLocalizedLabel(stay->GetTransform(), "_Caption", Place::Fill(), "Stay", 38);
  Button* go = ui::MakeButton(complete->GetTransform(), "Next", Place::At(Vec2(0.5f), Vec2(200, -160), Vec2(340, 110)),
                              "", ui::colors::kGreen, [ui] { ui->OnNextLevelClicked(); });
  ui::MakeLocalizedLabel(go->GetTransform(), "_Caption", Place::Fill(), "NextLevel", 38);

  // The loading panel covers everything while the next level loads.
  GameObject* loading = ui::MakeCanvas("Loading", 50);
  loading->AddComponent<Image>()->color = ui::colors::kPanel;
  ui::MakeLocalizedLabel(loading->GetTransform(), "_Text", Place::At(Vec2(0.5f), Vec2(0), Vec2(900, 120)),
                         "Loading", 56);

  // The next-level button left on the HUD after staying.
  Button* next = ui::MakeButton(s.hud->GetTransform(), "NextLevel",
                                Place::At(Vec2(1, 1), Vec2(-180, -300), Vec2(300, 90)), "", ui::colors::kGreen,
                                [ui] { ui->OnNextLevelClicked(); });
  ui::MakeLocalizedLabel(next->GetTransform(), "_Caption", Place::Fill(), "NextLevel", 32);

  ui->completePanel = complete;
  ui->endOfContentMessage = eoc;
  ui->loadingPanel = loading;
  ui->persistentNextButton = &next->Object();
}

}  // namespace

void BuildFlow(MainScene& s) {
  const SceneValues values = ReadSceneValues();

  auto* save = ManagerObject(s, "SaveManager")->AddComponent<SaveManager>();
  save->autoSaveInterval = values.autoSaveInterval;
  auto* levels = ManagerObject(s, "LevelManager")->AddComponent<LevelManager>();
  levels->totalLevels = values.totalLevels;
  levels->resourceFolderPath = values.resourceFolderPath;
  levels->droppedBagPrefab = LoadTemplate("Prefabs/DroppedBag");
  if (s.player) levels->playerTransform = &s.player->GetTransform();
  ManagerObject(s, "GameController")->AddComponent<GameController>();
  auto* sectors = ManagerObject(s, "SectorsManager")->AddComponent<SectorsManager>();
  auto* dropper = ManagerObject(s, "LeafDropper")->AddComponent<LeafDropper>();
  dropper->groundLayer = Layers::GetMask({"Ground"});
  auto* rewards = ManagerObject(s, "RewardManager")->AddComponent<RewardManager>();
  rewards->allGameSectors = SectorData::LoadAll();

  auto* ui = s.hud->AddComponent<LevelCompleteUI>();
  BuildLevelEnd(s, ui);

  Debug::RegisterCall("TestCompleteLevel", [] {
    if (SectorsManager::Instance) SectorsManager::Instance->TestCompleteLevel();
  }, sectors);
  Debug::RegisterCall("SaveGame", [] {
    if (SaveManager::Instance) SaveManager::Instance->SaveGame();
  }, save);
  RegisterFlowDump(levels);
}

}  // namespace ms
