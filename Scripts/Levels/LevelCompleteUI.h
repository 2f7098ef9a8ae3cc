#pragma once
// The level-complete panel (stay or go on, with an end-of-content message after the last
// level), the next-level button left on screen after staying, and the loading panel shown
// during the move to the next level. Every object may be unassigned and is then skipped.
#include "platform/scene.h"

namespace ms {

class LevelCompleteUI : public Component {
 public:
  static LevelCompleteUI* Instance;

  Ref<GameObject> endOfContentMessage;
  Ref<GameObject> completePanel;
  Ref<GameObject> persistentNextButton;
  Ref<GameObject> loadingPanel;

  void TriggerLevelComplete();
  // Waits 2 seconds, then shows the panel (and the end-of-content message after the last
  // level) and blocks the tools.
  Routine ShowPanelDelay();
  void OnStayClicked();
  void OnNextLevelClicked();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
};

}  // namespace ms
