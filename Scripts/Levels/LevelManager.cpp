#include "Scripts/Levels/LevelManager.h"

#include <cmath>
#include <utility>

#include "Scripts/GameController.h"
#include "Scripts/Levels/LevelCompleteUI.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Levels/PropShadows.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorUIManager.h"
#include "Scripts/Sectors/SectorsManager.h"
#include "Scripts/Services/AnalyticsManager.h"
#include "Scripts/Tools/Bag/BagCarryController.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/Bag/DroppedBag.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "Scripts/Tools/ToolManager.h"
#include "platform/json.h"
#include "platform/physics.h"
#include "platform/resources.h"

namespace ms {

LevelManager* LevelManager::Instance = nullptr;

namespace {

// A saved rotation as a usable one: a new record's all-zero quaternion (or any that is not
// a rotation) places the bag upright.
Quat UsableRotation(Quat q) {
  const float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (!(len > 1e-4f) || !std::isfinite(len)) return math::Identity();
  return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

void LogAnalyticsEvent(const std::string& name) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->LogEvent(name);
}

}  // namespace

void LevelManager::OnCreate() { Instance = this; }
void LevelManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

std::string LevelManager::LevelPath(int levelIndex) const { return LevelPath(resourceFolderPath, levelIndex); }
std::string LevelManager::LevelPath(const std::string& folder, int levelIndex) {
  return folder + "Level_" + std::to_string(levelIndex);
}

namespace {
// The level file read ahead and not yet opened ("" when none).
std::string& PreloadedLevel() {
  static std::string path;
  return path;
}
}  // namespace

namespace {
// Drops a level read ahead: its template and its file's parse.
void ForgetLevel(const std::string& path) {
  ForgetTemplate(path);
  Resources::Forget(path);
}
}  // namespace

void LevelManager::PreloadLevel(const std::string& path) {
  if (!PreloadedLevel().empty()) ForgetLevel(PreloadedLevel());
  PreloadedLevel().clear();
  try {
    // The parsed file stays in the content cache and the level's template is made from it now
    // (a copy of the whole parse), so the game scene's first frame only builds the level.
    if (Resources::Exists(path)) {
      Resources::LoadJson(path);
      PreloadedLevel() = path;
      LoadTemplate(path);
    }
  } catch (const ContentError&) {
    // Nothing is kept of a faulty file: the game scene reads it again and reports the fault.
    if (!PreloadedLevel().empty()) ForgetLevel(PreloadedLevel());
    PreloadedLevel().clear();
  }
}

void LevelManager::LoadLevel(int levelIndex, bool isFromData) {
  currentLevelIndex = levelIndex;
  if (SectorUIManager::Instance) SectorUIManager::Instance->ClearAllPanels();
  if (GameObject* old = _currentLevelObject.Get()) Destroy(old);
  _currentLevelObject.Reset();

  const std::string path = LevelPath(levelIndex);
  // A level read ahead for another start than this one is not kept.
  if (std::string ahead = std::exchange(PreloadedLevel(), std::string()); !ahead.empty() && ahead != path)
    ForgetLevel(ahead);
  const Template* tpl = LoadTemplate(path);
  if (!tpl) return;
  GameObject* level = Instantiate(*tpl, nullptr);
  if (!level) return;
  _currentLevelObject = Ref<GameObject>(level);
  LevelDescriptor* descriptor = level->GetComponent<LevelDescriptor>();
  if (!descriptor) {
    Destroy(level);
    throw ContentError(Resources::FilePath(path), "/components",
                       "the level's root object has no LevelDescriptor");
  }

  AddPropShadows(*level, descriptor);

  Transform* player = playerTransform.Get();
  Transform* spawn = descriptor->playerSpawnPoint.Get();
  if (player && spawn) {
    CharacterController* cc = player->Object().GetComponent<CharacterController>();
    const bool wasOn = cc && cc->Enabled();
    if (cc) cc->SetEnabled(false);
    player->SetPositionAndRotation(spawn->Position(), spawn->Rotation());
    if (cc && wasOn) cc->SetEnabled(true);
  }

  // Without a save manager there is no level record: a fresh level.
  static const LevelSaveData kNoRecord;
  const LevelSaveData& record = SaveManager::Instance ? SaveManager::Instance->Data.levelData : kNoRecord;
  if (GameController::Instance)
    GameController::Instance->InitializeLevel(*descriptor, isFromData && record.levelIndex != -1);

  if (record.levelIndex == levelIndex) {
    for (size_t i = 0; i < descriptor->stationaryVacuums.size() && i < record.vacuumsPurchased.size(); ++i)
      if (StationaryVacuum* v = descriptor->stationaryVacuums[i].Get())
        v->IsAtiveVac(record.vacuumsPurchased[i]);
    for (size_t i = 0; i < descriptor->sectors.size() && i < record.sectors.size(); ++i)
      if (Sector* s = descriptor->sectors[i].Get()) s->LoadSectorState(record.sectors[i]);
    // The celebration goes on counting from what earlier runs played and earned here.
    if (SectorsManager::Instance) SectorsManager::Instance->RestorePlaySeconds(record.playSeconds);
    if (LevelCompleteUI::Instance) LevelCompleteUI::Instance->RestoreCoinsEarned(record.coinsEarned);
  }

  if (BagManager* bags = BagManager::Instance) {
    for (size_t i = bags->activeDroppedBags.size(); i-- > 0;)
      if (DroppedBag* b = bags->activeDroppedBags[i].Get()) Destroy(&b->Object());
  }
  if (droppedBagPrefab) {
    // Copied first: a new bag registers itself with the bag manager as it is made.
    const std::vector<DroppedBagSaveData> saved = record.droppedBags;
    for (const DroppedBagSaveData& b : saved) {
      GameObject* obj = Instantiate(*droppedBagPrefab, b.position, UsableRotation(b.rotation));
      if (!obj) continue;
      if (DroppedBag* bag = obj->GetComponent<DroppedBag>()) {
        bag->leafCount = b.leafCount;
        if (SectorsManager::Instance) SectorsManager::Instance->leavesSpawned += b.leafCount;
      }
    }
  }
}

void LevelManager::StartNextLevelTransition() { StartRoutine(TransitionRoutine()); }

Routine LevelManager::TransitionRoutine() {
  auto showLoading = [](bool on) {
    if (LevelCompleteUI* ui = LevelCompleteUI::Instance)
      if (GameObject* p = ui->loadingPanel.Get()) p->SetActive(on);
  };
  showLoading(true);
  SellAllRemainingLeaves();
  if (SaveManager::Instance) SaveManager::Instance->SaveGame();
  co_await WaitSeconds(0.5);

  GameSaveData fallback;  // no save manager: the level manager's own numbers
  fallback.currentLevelIndex = currentLevelIndex;
  GameSaveData& record = SaveManager::Instance ? SaveManager::Instance->Data : fallback;
  const int next = record.currentLevelIndex + 1;
  if (record.highestReachedLevel < next) record.highestReachedLevel = next;
  if (next > totalLevels) {
    currentLevelIndex = 1;
  } else {
    currentLevelIndex = next;
    LogAnalyticsEvent("NewLevel_" + std::to_string(next));
  }
  record.fixApplied_Level2 = true;
  record.currentLevelIndex = currentLevelIndex;
  record.levelData = LevelSaveData{};
  record.levelData.levelIndex = currentLevelIndex;
  LoadLevel(currentLevelIndex, false);
  co_await WaitSeconds(1.5);

  showLoading(false);
  if (ToolManager::Instance) ToolManager::Instance->isBusy = false;
  if (SaveManager::Instance) SaveManager::Instance->SaveGame();
}

void LevelManager::SellAllRemainingLeaves() {
  if (BagCarryController* carrier = FindObjectOfType<BagCarryController>()) carrier->ForceRemoveBag();
  int total = 0;
  if (BagManager* bags = BagManager::Instance) {
    for (size_t i = bags->activeDroppedBags.size(); i-- > 0;) {
      if (DroppedBag* b = bags->activeDroppedBags[i].Get()) {
        total += b->leafCount;
        // Out of the registry at once, so a save before the end of this frame does not keep
        // a bag that has just been paid for.
        bags->UnregisterDroppedBag(b);
        Destroy(&b->Object());
      }
    }
    total += bags->currentLeaves;
    bags->currentLeaves = 0;
    bags->UpdateUI();
  }
  if (total > 0 && MoneyManager::Instance) {
    MoneyManager::Instance->AddCoins(MoneyManager::Instance->pricePerLeaf * static_cast<float>(total), false);
    MoneyManager::Instance->leavesSold += total;
  }
}

}  // namespace ms
