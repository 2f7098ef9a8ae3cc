/*
 * Carries the game's progress between the preference store and the managers in play.
 * PreloadStoredRecord can parse the stored text early; StartUp then runs LoadGame, which takes
 * that result or reads the store, bounds it by the current content and hands the values to the
 * managers, after which StartUp picks and loads the level. SaveGame goes the other way, gathering
 * the managers' values into Data and writing it out; it runs on a timer, on quitting and on
 * entering the background. A faulty stored text is copied aside before a save may replace it in a
 * store on disk.
 */
#include "Scripts/Save/SaveManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "Scripts/Levels/LevelCompleteUI.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Levels/LevelManager.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Money/MoneyUI.h"
#include "Scripts/Save/SaveRules.h"
#include "Scripts/Sectors/RewardManager.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorsManager.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/Bag/DroppedBag.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "Scripts/Tools/Hand/HandUpgradeManager.h"
#include "Scripts/Tools/LeafBlower/BlowerUpgradeManager.h"
#include "Scripts/Tools/Rake/RakeUpgradeManager.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/UI/HudNotice.h"
#include "platform/app.h"
#include "platform/prefs.h"

namespace ms {

SaveManager* SaveManager::Instance = nullptr;

namespace {
// Without a level manager nothing bounds the level numbers but sense.
constexpr int kUnknownTotalLevels = 1000;
// The key of the save trouble notice on the HUD.
constexpr const char* kSaveNotice = "save";

// The stored record's text: false when the store holds none. A value kept under another type
// than text is not a record either: it reads as "".
bool StoredRecordText(std::string& text) {
  // Telling an absent key from a value of another type takes two steps: the key is looked up
  // first, then a marker is passed as the default. A raw control character cannot stand in JSON,
  // so no valid record equals the marker.
  if (!Prefs::HasKey(SaveManager::SAVE_KEY)) return false;
  static const std::string kNotText = "\x01not a text";
  text = Prefs::GetString(SaveManager::SAVE_KEY, kNotText);
  if (text == kNotText) text.clear();
  return true;
}

// The stored record as parsed during the splash, with the text it was parsed from and the
// store's revision then (while it is the same, so is the text: no 5 MB copy and compare).
struct PreloadedRecord {
  bool ready = false;
  std::uint64_t revision = 0;
  std::string text;
  GameSaveData data;
  SaveText::ReadReport report;
};
// The single holder shared by PreloadStoredRecord, PreloadedStartLevel and LoadGame, created on
// first use.
PreloadedRecord& Preloaded() {
  static PreloadedRecord p;
  return p;
}

// Which level a start-up opens for a record (its highest reached level already at least its
// current one): the level-2 fix, a level reached but never entered, or the record's own.
// totalLevels < 0: no level manager, which never moves the player on.
enum class StartChoice { LevelTwoFix, HighestReached, Record };
// The order of the tests matters, as the fix wins over moving on. With the fix applied, current 3
// and highest 4 of 5 levels give HighestReached; a highest of 6 is beyond the last level and gives
// Record.
StartChoice ChooseStart(const GameSaveData& d, int totalLevels) {
  if (d.highestReachedLevel >= 2 && !d.fixApplied_Level2) return StartChoice::LevelTwoFix;
  if (totalLevels >= 0 && d.highestReachedLevel > d.currentLevelIndex && d.highestReachedLevel <= totalLevels)
    return StartChoice::HighestReached;
  return StartChoice::Record;
}
}  // namespace

// Foretells the level StartUp will open, by the same ChooseStart and the same raising of the
// highest level, without changing the preloaded record. It sees the values as parsed, before
// CheckRecord. With nothing preloaded it answers for a new game.
int SaveManager::PreloadedStartLevel(int totalLevels) {
  static const GameSaveData kNewGame;
  const PreloadedRecord& p = Preloaded();
  const GameSaveData& stored = p.ready ? p.data : kNewGame;
  GameSaveData d;  // the level fields alone: no copy of the saved leaves
  d.currentLevelIndex = stored.currentLevelIndex;
  d.highestReachedLevel = std::max(stored.highestReachedLevel, stored.currentLevelIndex);
  d.fixApplied_Level2 = stored.fixApplied_Level2;
  switch (ChooseStart(d, totalLevels)) {
    case StartChoice::LevelTwoFix: return 2;
    case StartChoice::HighestReached: return d.highestReachedLevel;
    case StartChoice::Record: break;
  }
  return d.currentLevelIndex;
}

// Only parses; CheckRecord waits for LoadGame, which takes the limits from the managers. The
// holder is reset first, so when nothing is stored `ready` stays false and an older result cannot
// linger.
void SaveManager::PreloadStoredRecord() {
  PreloadedRecord& p = Preloaded();
  p = PreloadedRecord{};
  if (!StoredRecordText(p.text)) return;
  p.revision = Prefs::Revision();
  p.data = SaveText::Parse(p.text, p.report);
  p.ready = true;
}

// What the content in play allows a record to hold, from the managers that are there.
RecordLimits SaveManager::CurrentLimits() {
  // A manager that is absent leaves the limits it would set at their defaults.
  RecordLimits l;
  l.totalLevels = LevelManager::Instance ? LevelManager::Instance->totalLevels : kUnknownTotalLevels;
  if (const BagManager* bag = BagManager::Instance; bag && bag->upgradesData && !bag->upgradesData->tiers.empty()) {
    // Levels count from 0, so 5 tiers allow levels 0 to 4. The test above keeps an empty list from
    // giving -1.
    l.maxBagLevel = static_cast<int>(bag->upgradesData->tiers.size()) - 1;
    for (const auto& t : bag->upgradesData->tiers) l.bagCapacity.push_back(t.newCapacity);
  }
  // `firstType` serves only to name the enum. Its values must run from 0 without gaps, as they are
  // made from the loop counter. `at` is where the tool's levels begin in maxUpgradeLevel: hand 0
  // to 4, rake 5 to 7, blower 8 to 10.
  auto paths = [&](const auto* manager, auto firstType, int count, size_t at) {
    using Type = decltype(firstType);
    if (!manager) return;
    for (int i = 0; i < count; ++i)
      if (const UpgradePath* p = manager->GetPath(static_cast<Type>(i))) l.maxUpgradeLevel[at + i] = p->TierCount() - 1;
  };
  paths(HandUpgradeManager::Instance, HandUpgradeManager::HandUpgradeType{}, 5, 0);
  paths(RakeUpgradeManager::Instance, RakeUpgradeManager::RakeUpgradeType{}, 3, 5);
  paths(BlowerUpgradeManager::Instance, BlowerUpgradeManager::BlowerUpgradeType{}, 3, 8);
  return l;
}

void SaveManager::OnCreate() { Instance = this; }

// StartUp may already have saved and failed; testing _saveProblem below keeps that failure from
// being counted and posted twice.
void SaveManager::OnStart() {
  StartUp();
  // A store that could not be read is kept as it is: say at once that this game is not saved.
  if (const std::string why = Prefs::SaveProblem(); !why.empty() && _saveProblem.empty()) SaveFailed(why);
  // The store was damaged and the one before it is in play: say so for a while.
  if (Prefs::RestoredFromBackup())
    if (HudNotice* notice = HudNotice::Instance) notice->Post("backup", "NoticeBackupRestored", {}, 12.f);
  // Closing the game or sending it to the background saves what changed since the last save.
  _quitSub = Application::Quitting().Add([this] { SaveGame(); });
  _backgroundSub = Application::EnteringBackground().Add([this] { SaveGame(); });
  // Tells OnDestroy that the two subscription ids are real; an object destroyed before OnStart has
  // none to remove.
  _subscribed = true;
}

void SaveManager::OnDestroy() {
  if (_subscribed) {
    Application::Quitting().Remove(_quitSub);
    Application::EnteringBackground().Remove(_backgroundSub);
    _subscribed = false;
  }
  // Cleared only if it still points here, so a manager created in the meantime stays reachable.
  if (Instance == this) Instance = nullptr;
}

void SaveManager::StartUp() {
  LoadGame();
  GameSaveData& d = Data;
  LevelManager* lm = LevelManager::Instance;
  // ChooseStart counts on this: a record with current 5 and highest 3 is treated as having reached
  // 5.
  if (d.highestReachedLevel < d.currentLevelIndex) d.highestReachedLevel = d.currentLevelIndex;
  bool isFromData;
  const StartChoice choice = ChooseStart(d, lm ? lm->totalLevels : -1);
  if (choice == StartChoice::LevelTwoFix) {
    // Set before the save below, so the next start finds it stored and does not replace the level
    // data again.
    d.fixApplied_Level2 = true;
    d.currentLevelIndex = 2;
    // Must come before SaveGame, which copies the level manager's number back into Data and would
    // otherwise undo the change.
    if (lm) lm->currentLevelIndex = 2;
    d.levelData = LevelSaveData{};
    d.levelData.levelIndex = 2;
    SaveGame();
    isFromData = true;
  } else if (choice == StartChoice::HighestReached) {
    d.currentLevelIndex = d.highestReachedLevel;
    // No null test is needed: without a level manager ChooseStart gets -1 and does not return
    // HighestReached.
    lm->currentLevelIndex = d.highestReachedLevel;
    d.levelData = LevelSaveData{};
    d.levelData.levelIndex = d.highestReachedLevel;
    SaveGame();
    isFromData = false;
  } else {
    isFromData = true;
  }
  if (RewardManager::Instance) RewardManager::Instance->RecalculatePastRewards(d.currentLevelIndex, d.highestReachedLevel);
  if (lm) lm->LoadLevel(d.currentLevelIndex, isFromData);
  // Started last, once loading the level has been asked for; the routine also waits a full
  // interval before its first save.
  StartRoutine(AutoSaveRoutine());
}

void SaveManager::LoadGame() {
  _storedText.clear();
  _storedTextFaulty = false;
  _savedSinceLoad = false;
  // Moved out and reset, so the preloaded record serves one load and a later call reads the store
  // again.
  PreloadedRecord preloaded = std::move(Preloaded());
  Preloaded() = PreloadedRecord{};
  const bool preloadHolds = preloaded.ready && preloaded.revision == Prefs::Revision();
  // When the preload holds, the right side is not evaluated and `text` is filled by the move below
  // instead of a second read.
  if (std::string text; preloadHolds || StoredRecordText(text)) {
    SaveText::ReadReport report;
    if (preloadHolds) {
      text = std::move(preloaded.text);
      Data = std::move(preloaded.data);
      report = std::move(preloaded.report);
    } else {
      Data = SaveText::Parse(text, report);
    }
    // CheckRecord can add faults of its own, so Sound is asked only afterwards.
    if (!report.discarded) CheckRecord(Data, CurrentLimits(), report);
    // Has to be set before KeepBadTextAside, which copies from this member.
    _storedText = std::move(text);
    if (!report.Sound()) {
      _storedTextFaulty = true;
      // Tried before the message is built, since the message names either the path of the copy or
      // the reason there is none.
      KeepBadTextAside();
      const size_t n = report.faults.size();
      std::cerr << "save record \"" << SAVE_KEY << "\": " << report.Summary()
                << (report.discarded ? "; a new game starts"
                    : n == 1      ? "; that value takes its default and every other one is kept"
                                  : "; those " + std::to_string(n) + " values take their defaults and every other one is kept")
                << (_badCopyPath.empty()
                        ? "; the stored text could not be kept aside (" + _copyProblem +
                              ") and is not written over until it is"
                        : "; the stored text is kept as " + _badCopyPath)
                << std::endl;
    }
  } else {
    Data = GameSaveData{};
  }

  if (MoneyManager* money = MoneyManager::Instance) money->currentCoins = Data.currentCoins;
  if (BagManager* bag = BagManager::Instance) {
    bag->currentLeaves = Data.bagCurrentLeaves;
    bag->currentUpgradeLevel = Data.bagUpgradeLevel;
    bag->SetUpBag();
    // Taken from the bag after SetUpBag, not from Data, so it matches what the bag holds at that
    // point.
    bag->leavesRestored = bag->currentLeaves;
  }
  if (ToolManager* tools = ToolManager::Instance) {
    tools->isRakeUnlocked = Data.isRakeUnlocked;
    tools->isBlowerUnlocked = Data.isBlowerUnlocked;
  }
  if (HandUpgradeManager* hand = HandUpgradeManager::Instance) {
    hand->autoClickLevel = Data.handAutoClickLvl;
    hand->leavesPerClickLevel = Data.handLeavesLvl;
    hand->cooldownLevel = Data.handCooldownLvl;
    hand->radiusLevel = Data.handRadiusLvl;
    hand->rangeLevel = Data.handRangeLvl;
    // Applied after all five levels are set; the rake and the blower below follow the same order.
    hand->ApplyAllStats();
  }
  if (RakeUpgradeManager* rake = RakeUpgradeManager::Instance) {
    rake->radiusLevel = Data.rakeRadiusLvl;
    rake->forceLevel = Data.rakeForceLvl;
    rake->distanceLevel = Data.rakeDistanceLvl;
    rake->ApplyAllStats();
  }
  if (BlowerUpgradeManager* blower = BlowerUpgradeManager::Instance) {
    blower->forceLevel = Data.blowerForceLvl;
    blower->radiusLevel = Data.blowerRadiusLvl;
    blower->angleLevel = Data.blowerAngleLvl;
    blower->ApplyAllStats();
  }
  if (MoneyManager* money = MoneyManager::Instance) {
    // Raised at the end, so listeners that look at the bag, the tools or the upgrades find them
    // already restored.
    money->OnMoneyChanged.Raise(money->currentCoins);
    if (MoneyUI* ui = money->moneyUI.Get()) ui->ForceUpdateTotal(Data.currentCoins);
  }
}

// Makes at most one copy per manager. A failed try leaves _badCopyPath empty, so SaveGame or
// ReportStoredRecordFault can try again.
void SaveManager::KeepBadTextAside() {
  if (!_badCopyPath.empty() || _storedText.empty()) return;
  if (Prefs::DataDir().empty()) return;  // an in-memory store: nothing on disk to lose
  // Seconds since the epoch, which keep copies made at different starts apart.
  const std::string stamp = std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string path, why;
  if (Prefs::KeepAside(std::string(SAVE_KEY) + ".bad-" + stamp, ".json", _storedText, path, why)) {
    _badCopyPath = path;
    _copyProblem.clear();
  } else {
    _copyProblem = why;
  }
}

void SaveManager::SaveFailed(const std::string& why) {
  ++_failedSaveCount;
  // Kept non-empty even without a reason, because OnStart reads an empty string as no problem so
  // far.
  _saveProblem = why.empty() ? "unknown error" : why;
  if (HudNotice* notice = HudNotice::Instance) notice->Post(kSaveNotice, "NoticeSaveFailed", {{"VALUE", _saveProblem}});
}

void SaveManager::ReportStoredRecordFault(const std::string& what) {
  // After a successful save the store holds this game's own text, and the loaded one has been
  // released, so there is nothing left to copy.
  if (!_savedSinceLoad && !_storedText.empty()) KeepBadTextAside();
  std::cerr << "save record \"" << SAVE_KEY << "\": " << what
            << (_badCopyPath.empty() ? std::string() : "; the stored text is kept as " + _badCopyPath)
            << std::endl;
}

Routine SaveManager::AutoSaveRoutine() {
  for (;;) {
    // The interval is read on each round, so a change takes effect from the next wait.
    co_await WaitSeconds(autoSaveInterval);
    SaveGame();
  }
}

void SaveManager::SaveGame() {
  // A held save returns before Data is touched and counts neither as done nor as failed.
  if (_savesHeld) return;
  GameSaveData& d = Data;
  // Here and below, a manager that is absent leaves its fields in Data as they were last loaded or
  // saved.
  if (LevelManager* lm = LevelManager::Instance) d.currentLevelIndex = lm->currentLevelIndex;
  if (MoneyManager* money = MoneyManager::Instance) d.currentCoins = money->currentCoins;
  if (BagManager* bag = BagManager::Instance) {
    d.bagCurrentLeaves = bag->currentLeaves;
    d.bagUpgradeLevel = bag->currentUpgradeLevel;
  }
  if (ToolManager* tools = ToolManager::Instance) {
    d.isRakeUnlocked = tools->isRakeUnlocked;
    d.isBlowerUnlocked = tools->isBlowerUnlocked;
  }
  if (const HandUpgradeManager* hand = HandUpgradeManager::Instance) {
    d.handAutoClickLvl = hand->autoClickLevel;
    d.handLeavesLvl = hand->leavesPerClickLevel;
    d.handCooldownLvl = hand->cooldownLevel;
    d.handRadiusLvl = hand->radiusLevel;
    d.handRangeLvl = hand->rangeLevel;
  }
  if (const RakeUpgradeManager* rake = RakeUpgradeManager::Instance) {
    d.rakeRadiusLvl = rake->radiusLevel;
    d.rakeForceLvl = rake->forceLevel;
    d.rakeDistanceLvl = rake->distanceLevel;
  }
  if (const BlowerUpgradeManager* blower = BlowerUpgradeManager::Instance) {
    d.blowerForceLvl = blower->forceLevel;
    d.blowerRadiusLvl = blower->radiusLevel;
    d.blowerAngleLvl = blower->angleLevel;
  }

  LevelDescriptor* level = LevelDescriptor::Current;
  // Without a live level the level data stays as it is. That keeps the fresh record StartUp has
  // just made, or the last one gathered, from being replaced by that of a level on its way out.
  if (level && level->Object().ActiveInHierarchy() && !level->Object().IsBeingDestroyed()) {
    LevelSaveData& l = d.levelData;
    l.levelIndex = d.currentLevelIndex;
    // Data lives on between saves, so without clearing, each save would append the same sectors
    // and bags again.
    l.sectors.clear();
    l.droppedBags.clear();
    if (BagManager* bag = BagManager::Instance) {
      for (const Ref<DroppedBag>& r : bag->activeDroppedBags) {
        DroppedBag* b = r.Get();
        // A bag already sold (being destroyed at the end of this frame) is not kept.
        if (!b || b->Object().IsBeingDestroyed()) continue;
        const Transform& t = b->GetTransform();
        l.droppedBags.push_back({t.Position(), t.Rotation(), b->leafCount});
      }
    }
    // Sized and set to false first, so a vacuum whose reference is empty still holds its place and
    // the later flags keep their index.
    l.vacuumsPurchased.assign(level->stationaryVacuums.size(), false);
    for (size_t i = 0; i < level->stationaryVacuums.size(); ++i)
      if (StationaryVacuum* v = level->stationaryVacuums[i].Get()) l.vacuumsPurchased[i] = v->isPurchased;
    for (const Ref<Sector>& s : level->sectors)
      if (Sector* sector = s.Get()) l.sectors.push_back(sector->GetSectorSaveData());
    l.playSeconds = SectorsManager::Instance ? SectorsManager::Instance->PlaySeconds() : 0;
    l.coinsEarned = LevelCompleteUI::Instance ? LevelCompleteUI::Instance->CoinsEarned() : 0;
  }

  // The faulty stored text stays in the store, untouched, until a full copy of it is on disk.
  if (_storedTextFaulty && _badCopyPath.empty() && !Prefs::DataDir().empty()) {
    KeepBadTextAside();
    if (_badCopyPath.empty()) {
      // Returning before SetString is what leaves the stored text in place; each later save tries
      // the copy again.
      SaveFailed(_copyProblem);
      return;
    }
    std::cerr << "save record \"" << SAVE_KEY << "\": the faulty stored text is now kept as " << _badCopyPath
              << std::endl;
  }
  Prefs::SetString(SAVE_KEY, SaveText::Write(d));
  if (!Prefs::Save()) {
    // The return skips the lines below, so the loaded text stays in memory and can still be copied
    // aside.
    SaveFailed(Prefs::SaveProblem());
    return;
  }
  _savedSinceLoad = true;
  _storedText.clear();
  // clear alone keeps the buffer, which for a large save is several megabytes.
  _storedText.shrink_to_fit();
  _saveProblem.clear();
  ++_saveCount;
  if (HudNotice* notice = HudNotice::Instance) notice->Clear(kSaveNotice);
}

}  // namespace ms
