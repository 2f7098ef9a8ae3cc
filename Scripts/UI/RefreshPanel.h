#pragma once
// The respawn confirmation: respawns the remaining leaves of the sector it was opened for,
// then blocks every further respawn for one shared cooldown (shown as "00:30" on the confirm
// button, never as 00:00), which runs whether the panel is shown or not.
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class Sector;

class RefreshPanel : public Component {
 public:
  static RefreshPanel* Instance;

  Ref<GameObject> panelObject;   // hidden on creation; may be unassigned
  float cooldownTime = 30;
  Ref<Button> confirmButton;     // may be unassigned
  Ref<GameObject> buttonTextObj; // the confirm caption; may be unassigned
  Ref<Text> timerText;           // may be unassigned
  Ref<Sector> _targetSector;
  Ref<GameObject> _sourceButton;
  float _currentCooldown = 0;

  void ShowPanel(Sector* sector, GameObject* sourceButton);
  void ConfirmRefresh();
  void HidePanel();
  void UpdateButtonUI();
  void UpdateTimerText();
  // The cooldown text: seconds rounded up, "{0:00}:{1:00}" (30 -> "00:30", 0.4 -> "00:01").
  static std::string CooldownText(float cooldown);

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;
};

}  // namespace ms
