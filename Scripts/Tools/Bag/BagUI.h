#pragma once
// The bag's HUD: fill bar with the leaf count, the tie-bag button and the affordable-upgrade
// mark.
#include "platform/event.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class BagUI : public Component {
 public:
  Ref<Slider> progressBar;
  Ref<GameObject> tieBagButton;
  Ref<Text> _leafCount;
  Ref<GameObject> canUpgradeNotification;

  void UpdateBagUI(int current, int max);
  void CheckUpgradeAffordability(float currentCoins);

  void OnStart() override;
  void OnDestroy() override;

 private:
  SubscriptionId _moneySub = 0;
  bool _subscribed = false;
};

}  // namespace ms
