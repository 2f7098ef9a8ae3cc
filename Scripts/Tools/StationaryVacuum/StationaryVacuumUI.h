#pragma once
// The purchase panel of a stationary vacuum: its price, a pay button set on opening, and a
// rewarded-ad button. While it is open the tools are held.
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class StationaryVacuum;

class StationaryVacuumUI : public Component {
 public:
  static StationaryVacuumUI* Instance;

  Ref<GameObject> panel;
  Ref<Text> costText;
  Ref<Button> _buyButtom;
  Ref<StationaryVacuum> currentVacuum;

  void OpenPanel(StationaryVacuum* vacuum);
  // Closing is the same for either flag value.
  void ClosePanel(bool fromAd);
  void BuyVacuum();
  // The ad button: the vacuum for a rewarded ad ("ad_vac").
  void Unlock();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  Routine ActivateAfterAd(Ref<StationaryVacuum> vacuum);
};

}  // namespace ms
