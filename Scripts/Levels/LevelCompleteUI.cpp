#include "Scripts/Levels/LevelCompleteUI.h"

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Levels/LevelManager.h"
#include "Scripts/Tools/ToolManager.h"

namespace ms {

LevelCompleteUI* LevelCompleteUI::Instance = nullptr;

namespace {
void Show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.Get()) g->SetActive(on);
}
void PlayButtonSound() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySound(SoundType::UIbutton);
}
}  // namespace

void LevelCompleteUI::OnCreate() { Instance = this; }
void LevelCompleteUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LevelCompleteUI::OnStart() {
  Show(completePanel, false);
  Show(persistentNextButton, false);
  Show(loadingPanel, false);
  Show(endOfContentMessage, false);
}

void LevelCompleteUI::TriggerLevelComplete() { StartRoutine(ShowPanelDelay()); }

Routine LevelCompleteUI::ShowPanelDelay() {
  co_await WaitSeconds(2.0);
  Show(completePanel, true);
  const LevelManager* lm = LevelManager::Instance;
  Show(endOfContentMessage, lm && lm->currentLevelIndex >= lm->totalLevels);
  if (ToolManager::Instance) ToolManager::Instance->isBusy = true;
}

void LevelCompleteUI::OnStayClicked() {
  Show(completePanel, false);
  Show(persistentNextButton, true);
  PlayButtonSound();
  if (ToolManager::Instance) ToolManager::Instance->isBusy = false;
}

void LevelCompleteUI::OnNextLevelClicked() {
  Show(completePanel, false);
  Show(persistentNextButton, false);
  if (ToolManager::Instance) ToolManager::Instance->isBusy = true;
  PlayButtonSound();
  if (LevelManager::Instance) LevelManager::Instance->StartNextLevelTransition();
}

}  // namespace ms
