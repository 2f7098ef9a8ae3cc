#pragma once
// A HUD slot button of one tool: a lock while the tool is not owned, a mark when something can
// be bought for it (the tool while locked, an upgrade once owned). A tap buys (opens the shop),
// selects, or opens the upgrade window of the tool already in hand.
#include <memory>

#include "Scripts/Tools/ToolData.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/UI/CoinWatch.h"
#include "platform/event.h"
#include "platform/scene.h"

namespace ms {

class ToolSlotUI : public Component {
 public:
  ToolType toolType = ToolType::Hand;
  std::shared_ptr<const ToolData> toolData;  // required
  Ref<GameObject> lockIcon;                  // may be absent
  Ref<GameObject> canBuyNotification;        // may be absent

  void OnSlotClicked();
  // The coin-change handler: sets the lock and the mark.
  void CheckAffordability(float currentCoins);

  void OnStart() override;
  void OnDestroy() override;

 private:
  CoinWatch _coinWatch;
};

}  // namespace ms
