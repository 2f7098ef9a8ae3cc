#pragma once
// The save manager: the one record of the player's progress, read at start-up and pushed into
// the managers, the choice of the level to start on, and every write of the record to the
// preferences store ("MyGameSaveData"): on events, every autoSaveInterval seconds, and when
// the game is closed or sent to the background. Never per frame.
//
// A stored record with faults is never lost: before anything is written over it, a full copy
// of its text (read back to check) is kept beside prefs.json as
// MyGameSaveData.bad-<unix time>.json, with one line on standard error; the sound fields are
// kept and the faulty ones take the defaults of a new record. Until that copy is on disk no
// save writes the record.
//
// A save that does not reach the disk is a failure: nothing is marked saved, the record stays
// in memory and the next save tries again, and the HUD notice says "Progress could not be
// saved: <why>" until a save succeeds.
#include <string>

#include "Scripts/Save/SaveData.h"
#include "platform/event.h"
#include "platform/scene.h"

namespace ms {

struct RecordLimits;

class SaveManager : public Component {
 public:
  static SaveManager* Instance;

  GameSaveData Data;
  float autoSaveInterval = 60;
  static constexpr const char* SAVE_KEY = "MyGameSaveData";

  // Writes the record now (the managers' values, the level in play) and flushes the store.
  void SaveGame();
  // Reads the stored record (defaults when there is none) and pushes it into the managers.
  void LoadGame();
  // Reads and parses the stored record ahead of the game scene (the splash calls it), so that
  // the game's first frame does not wait for it. LoadGame takes that parse while the store is
  // unchanged since (its revision is the same), and reads and parses the text it finds
  // otherwise.
  static void PreloadStoredRecord();
  // The level a start-up on the preloaded record opens (level 1 when none was stored), by the
  // start-up's own rules with `totalLevels` levels; the record's checks at load time (which may
  // set a faulty level back to 1) are not applied.
  static int PreloadedStartLevel(int totalLevels);
  Routine AutoSaveRoutine();

  // A fault found in the stored record after LoadGame (a restore that did not fit the level):
  // one line on standard error, and the stored text is kept aside if nothing was saved yet.
  void ReportStoredRecordFault(const std::string& what);
  // Where the faulty stored text was kept ("" when it was sound or could not be written).
  const std::string& BadRecordCopy() const { return _badCopyPath; }
  // Number of writes of the record since start that reached the disk, and of those that did
  // not (for tests and the dump).
  int SaveCount() const { return _saveCount; }
  int FailedSaveCount() const { return _failedSaveCount; }
  // Why the last save failed ("" after a good one).
  const std::string& SaveProblem() const { return _saveProblem; }

  // From now on this game writes no record (the store has just been replaced by imported
  // progress and the game scene starts again on it).
  void HoldSaves() { _savesHeld = true; }

  // What the content in play allows a stored record to hold (SaveRules.h).
  static RecordLimits CurrentLimits();
  // The game in play has been past the first level (its record reached level 2 or beyond):
  // the player knows the first loop of the game. False without a save manager.
  static bool PlayedPastFirstLevel() { return Instance && Instance->Data.highestReachedLevel > 1; }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  bool _savesHeld = false;
  // The start-up choice of the level, then the load of that level.
  void StartUp();
  void KeepBadTextAside();
  void SaveFailed(const std::string& why);
  std::string _storedText;        // the text read at start-up, until the first save
  bool _storedTextFaulty = false;
  bool _savedSinceLoad = false;
  std::string _badCopyPath;
  std::string _copyProblem;  // why the faulty text could not be kept aside yet
  std::string _saveProblem;
  int _saveCount = 0;
  int _failedSaveCount = 0;
  SubscriptionId _quitSub = 0, _backgroundSub = 0;
  bool _subscribed = false;
};

}  // namespace ms
