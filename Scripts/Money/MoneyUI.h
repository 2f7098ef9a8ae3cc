#pragma once
// The balance display: the total, and a "+" figure that gathers recent earnings and joins the
// total `timeToMerge` seconds after the last one. Invariant after every operation:
// shown total + pending figure == MoneyManager::currentCoins. A purchase (ForceUpdateTotal)
// merges at once, so the shown total is never below what the player has.
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class MoneyUI : public Component {
 public:
  Ref<Text> totalCoinsText;  // "7.50$"
  Ref<Text> addedCoinsText;  // "+3.00$"; its object is hidden while nothing is pending
  float timeToMerge = 1;

  void UpdateTotalText(float amount);
  void ShowAddedCoins(float amount, float logicalTotal);
  void MergeCoins();
  void ForceUpdateTotal(float newLogicalTotal);

  float VisualTotalCoins() const { return visualTotalCoins; }
  float PendingCoins() const { return pendingCoins; }

  void OnStart() override;
  void OnUpdate() override;

 private:
  float visualTotalCoins = 0;
  float pendingCoins = 0;
  float timer = 0;
};

}  // namespace ms
