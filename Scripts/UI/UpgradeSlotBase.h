#pragma once
// The shape shared by the three kinds of upgrade row (hand, rake, blower): one path's name,
// description, current and next value and next price, and a buy button that follows the
// balance. UpgradeSlotBase<Traits> is the row; Traits (one per tool, see UpgradeSlotUI.h,
// RakeUpgradeSlotUI.h, BlowerUpgradeSlotUI.h) names the manager, the row and window classes and
// the differences between the tools: the rows' order, the cost text's suffix, the path whose
// value is shown by localization terms, the ad name and when the window's close sound plays.
//
// Row texts change when the row is created, after a buy through it and after a granted bonus;
// the buy button also follows every coin change (subscribed on start when the coin manager
// exists).
#include <string>

#include "Scripts/UI/CoinWatch.h"
#include "platform/event.h"
#include "platform/localization.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

template <class Traits>
class UpgradeSlotBase : public Component {
 public:
  using Manager = typename Traits::Manager;
  using Type = typename Traits::Type;

  Ref<Localize> nameTextLoc;
  Ref<Localize> descTextLoc;
  Ref<Text> valueChangeText;
  Ref<Text> costText;
  Ref<Button> buyButton;

  // Sets the row's path and refreshes it.
  void Setup(Type type);
  // Rewrites every text and the buy button's state.
  void RefreshUI();
  // The coin-change handler: the buy button is usable exactly when a next level exists and
  // `currentCoins` covers its price.
  void UpdateButtonState(float currentCoins);
  void OnBuyClicked();

  Type MyType() const { return myType; }

  void OnStart() override;
  void OnDestroy() override;

 private:
  Type myType{};
  CoinWatch _coinWatch;
};

}  // namespace ms
