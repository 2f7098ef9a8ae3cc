#pragma once
// The bag upgrade panel: current and next capacity, the price, buy with coins or for a
// rewarded ad.
#include "platform/localization.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class BagUpgradeUI : public Component {
 public:
  static BagUpgradeUI* Instance;

  Ref<GameObject> upgradePanel;
  Ref<LocalizationParams> infoTextLPM;
  Ref<Text> costText;
  Ref<Button> upgradeButton;
  Ref<Button> _videoUpgrade;

  void OpenPanel();
  void RefreshUI();
  void ClosePanel();
  void OnUpgradeClicked();
  void WatchForUpgrade();
  void RewardBag();

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace ms
