// The game flow's part of the scene "Main": the save manager, the level manager and the game
// controller, the sector manager, the leaf dropper, the reward manager, the level-complete
// panels, the debug operations TestCompleteLevel and SaveGame, and their state-dump keys.
#include <cmath>

#include "Scripts/GameController.h"
#include "Scripts/Sectors/LeafParticles.h"
#include "Scripts/GameLayers.h"
#include "Scripts/LeafPhysics/LeafCustomPhysics.h"
#include "Scripts/LeafPhysics/LeafDropper.h"
#include "Scripts/Levels/LevelCompleteUI.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Levels/ContentLimits.h"
#include "Scripts/Levels/LevelManager.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Scenes/MainScene.h"
#include "Scripts/Sectors/RewardManager.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorsManager.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/Bag/DroppedBag.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "Scripts/UI/HudNotice.h"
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
  // The highest reached level may be one beyond the last: totalLevels + 1 must stay an int.
  v.totalLevels = content::IntIn(j, "totalLevels", v.totalLevels, 1, content::kMaxLevels, "a number of levels");
  v.autoSaveInterval = j.Float("autoSaveInterval", v.autoSaveInterval);
  if (!(v.autoSaveInterval > 0) || v.autoSaveInterval > content::kMaxSeconds)
    j["autoSaveInterval"].Fail("expected seconds above 0 and at most a day");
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
  Debug::RegisterDumpSection("save", [] {
    const SaveManager* save = SaveManager::Instance;
    if (!save) return Json();
    return Json{{"saves", save->SaveCount()},
                {"failedSaves", save->FailedSaveCount()},
                {"problem", save->SaveProblem()},
                {"badCopy", save->BadRecordCopy()},
                {"notice", HudNotice::Instance ? HudNotice::Instance->Shown() : std::string()}};
  }, owner);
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
    int lying = 0, marked = 0, putBack = 0;
    if (SectorsManager::Instance)
      for (const Ref<ParticleSystem>& r : SectorsManager::Instance->_allParticles)
        if (const ParticleSystem* ps = r.Get()) {
          for (const Particle& p : ps->Live()) (leaves::IsCollected(p) ? marked : lying) += 1;
          if (const auto* physics = ps->Object().GetComponent<LeafCustomPhysics>()) putBack += physics->leavesPutBack;
        }
    // putBack: leaves that left the level (blown past its edge or through to below its ground)
    // and were brought back onto it. Where every leaf went since the game started: spawned
    // (a level's leaves, and the bag's and tied bags' leaves restored from the saved game)
    // equals lying + the bag + tied bags + sold + eaten (by stationary vacuums) + leftBehind
    // (lying in a level the player moved on from).
    long long spawned = 0, leftBehind = 0, sold = 0, eaten = 0;
    if (const SectorsManager* sm = SectorsManager::Instance) {
      spawned += sm->leavesSpawned;
      leftBehind = sm->leavesLeftBehind;
    }
    if (const BagManager* bag = BagManager::Instance) spawned += bag->leavesRestored;
    if (const MoneyManager* money = MoneyManager::Instance) {
      sold = money->leavesSold;
      eaten = money->leavesEaten;
    }
    return Json{{"lying", lying},   {"marked", marked}, {"putBack", putBack},      {"spawned", spawned},
                {"sold", sold},     {"eaten", eaten},   {"leftBehind", leftBehind}};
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
  // The level-complete panel: a shade over the screen and a card in the middle, top to
  // bottom: the title under three stars, the level's time, leaves and coins, the
  // end-of-content note (last level only) and the two buttons.
  GameObject* complete = ui::MakeCanvas("LevelComplete", 35);
  complete->AddComponent<Image>()->color = ui::colors::kShade;
  Transform& ct = complete->GetTransform();
  ui::MakePanel(ct, "_Card", Place::At(Vec2(0.5f), Vec2(0), Vec2(1000, 860)),
                Color{ui::colors::kPanel.r, ui::colors::kPanel.g, ui::colors::kPanel.b, 1}, 36);
  for (int i = -1; i <= 1; ++i)
    ui::MakeIcon(ct, "_Star", Place::At(Vec2(0.5f), Vec2(i * 130.f, i == 0 ? 350.f : 330.f),
                                        Vec2(i == 0 ? 130.f : 100.f)),
                 "star", ui::colors::kGold);
  Text* title = ui::MakeLocalizedLabel(ct, "Title", Place::At(Vec2(0.5f), Vec2(0, 225), Vec2(920, 100)),
                                       "LevelComplete", 66, ui::colors::kGold);
  title->bold = true;
  // One light row per count: the label's term holds the value as {VALUE}.
  auto statRow = [&](const char* name, const char* term, const char* icon, float y) {
    GameObject* row = ui::MakePanel(ct, std::string("_") + name + "Row",
                                    Place::At(Vec2(0.5f), Vec2(0, y), Vec2(820, 84)), ui::colors::kPanelLight, 20);
    ui::MakeIcon(row->GetTransform(), "_Icon", Place::At(Vec2(0, 0.5f), Vec2(60, 0), Vec2(60, 60)), icon);
    Text* t = ui::MakeLocalizedLabel(ct, name, Place::At(Vec2(0.5f), Vec2(70, y), Vec2(640, 76)), term, 40,
                                     ui::colors::kTextDark, TextAlign::Left);
    return t->Object().GetComponent<LocalizationParams>();
  };
  ui->timeText = statRow("Time", "LevelTime", "check", 110);
  ui->leavesText = statRow("Leaves", "LevelLeaves", "leaf", 16);
  ui->coinsText = statRow("Coins", "LevelCoins", "coin", -78);
  // The end-of-content note lies below the counts, clear of the title.
  GameObject* eoc = ui::MakePanel(ct, "EndOfContent", Place::At(Vec2(0.5f), Vec2(0, -190), Vec2(900, 110)),
                                  ui::colors::kAccent, 20);
  ui::MakeLocalizedLabel(eoc->GetTransform(), "_Text", Place::Fill(12), "EndOfContent", 32);
  Button* stay = ui::MakeButton(ct, "Stay", Place::At(Vec2(0.5f), Vec2(-235, -335), Vec2(400, 110)), "",
                                ui::colors::kAccent, [ui] { ui->OnStayClicked(); });
  ui::MakeLocalizedLabel(stay->GetTransform(), "Caption", Place::Fill(8), "Stay", 38);
  Button* go = ui::MakeButton(ct, "Next", Place::At(Vec2(0.5f), Vec2(235, -335), Vec2(400, 110)), "",
                              ui::colors::kGreen, [ui] { ui->OnNextLevelClicked(); });
  Text* goCaption = ui::MakeLocalizedLabel(go->GetTransform(), "Caption", Place::Fill(8), "NextLevel", 34);
  goCaption->bold = true;

  // The loading panel covers everything while the next level loads.
  GameObject* loading = ui::MakeCanvas("Loading", 50);
  loading->AddComponent<Image>()->color = ui::colors::kPanel;
  ui::MakeLocalizedLabel(loading->GetTransform(), "_Text", Place::At(Vec2(0.5f), Vec2(0), Vec2(900, 120)),
                         "Loading", 56);

  // The next-level button left on the HUD after staying.
  Button* next = ui::MakeButton(s.hud->GetTransform(), "NextLevel",
                                Place::At(Vec2(1, 1), Vec2(-200, -300), Vec2(340, 90)), "", ui::colors::kGreen,
                                [ui] { ui->OnNextLevelClicked(); });
  Text* nextCaption = ui::MakeLocalizedLabel(next->GetTransform(), "Caption", Place::Fill(6), "NextLevel", 28);

  ui->completePanel = complete;
  ui->endOfContentMessage = eoc;
  ui->loadingPanel = loading;
  ui->persistentNextButton = &next->Object();
  ui->nextCaption = goCaption->Object().GetComponent<Localize>();
  ui->persistentNextCaption = nextCaption->Object().GetComponent<Localize>();
}

}  // namespace

void PreloadStartLevel() {
  SceneValues values;
  try {
    values = ReadSceneValues();
  } catch (const ContentError&) {
    return;  // the game scene reads the scene values again and reports their fault
  }
  LevelManager::PreloadLevel(
      LevelManager::LevelPath(values.resourceFolderPath, SaveManager::PreloadedStartLevel(values.totalLevels)));
}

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
  dropper->solidLayer = SolidLayers();
  auto* rewards = ManagerObject(s, "RewardManager")->AddComponent<RewardManager>();
  rewards->allGameSectors = SectorData::LoadAll();

  auto* ui = s.hud->AddComponent<LevelCompleteUI>();
  BuildLevelEnd(s, ui);
  HudNotice::Build(*s.hud);  // saving trouble, and whatever else a part must tell the player

  Debug::RegisterCall("TestCompleteLevel", [] {
    if (SectorsManager::Instance) SectorsManager::Instance->TestCompleteLevel();
  }, sectors);
  Debug::RegisterCall("SaveGame", [] {
    if (SaveManager::Instance) SaveManager::Instance->SaveGame();
  }, save);
  RegisterFlowDump(levels);
}

}  // namespace ms
