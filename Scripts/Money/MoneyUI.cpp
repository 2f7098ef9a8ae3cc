#include "Scripts/Money/MoneyUI.h"

#include "Scripts/UI/TextFormat.h"

namespace ms {

void MoneyUI::OnStart() {
  if (Text* t = addedCoinsText.Get()) t->Object().SetActive(false);
}

void MoneyUI::UpdateTotalText(float amount) {
  visualTotalCoins = amount;
  if (Text* t = totalCoinsText.Get()) t->text = fmt::F2(amount) + "$";
}

void MoneyUI::ShowAddedCoins(float amount, float /*logicalTotal*/) {
  pendingCoins += amount;
  timer = 0;
  if (Text* t = addedCoinsText.Get()) {
    t->Object().SetActive(true);
    t->text = "+" + fmt::F2(pendingCoins) + "$";
  }
}

void MoneyUI::OnUpdate() {
  if (pendingCoins <= 0) return;
  timer += Time::DeltaTime();
  if (timer >= timeToMerge) MergeCoins();
}

void MoneyUI::MergeCoins() {
  visualTotalCoins += pendingCoins;
  pendingCoins = 0;
  if (Text* t = addedCoinsText.Get()) t->Object().SetActive(false);
  UpdateTotalText(visualTotalCoins);
}

void MoneyUI::ForceUpdateTotal(float newLogicalTotal) {
  // A purchase while earnings are still on their way to the total finishes the merge: the
  // counter shows what the player has now, never the old balance minus the price.
  pendingCoins = 0;
  timer = 0;
  if (Text* t = addedCoinsText.Get()) t->Object().SetActive(false);
  UpdateTotalText(newLogicalTotal);
}

}  // namespace ms
