/*
 * Starts two routines that don't wait for each other: one preloads, the other switches scene.
 */
#include "Scripts/Services/Init.h"

#include "Scripts/Save/SaveManager.h"
#include "Scripts/Scenes/MainScene.h"

namespace ms {

void Init::OnStart() {
  StartRoutine(ReadTheSaveAfterTheFirstFrame());
  StartRoutine(LoadMainAfterDelay());
}

Routine Init::ReadTheSaveAfterTheFirstFrame() {
  co_await NextFrame();  // the splash is on screen
  // The record goes first because it decides which level file is needed.
  SaveManager::PreloadStoredRecord();
  PreloadStartLevel();
}

Routine Init::LoadMainAfterDelay() {
  co_await WaitSeconds(kDelaySeconds);
  LoadScene("Main");
}

}  // namespace ms
