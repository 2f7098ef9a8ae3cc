// The upgrade rows of the three tools: one implementation, instantiated per tool.
#include "Scripts/UI/UpgradeSlotBase.h"

#include <string>

#include "Scripts/Money/MoneyManager.h"
#include "Scripts/UI/BlowerUpgradeSlotUI.h"
#include "Scripts/UI/RakeUpgradeSlotUI.h"
#include "Scripts/UI/TextFormat.h"
#include "Scripts/UI/UpgradeSlotUI.h"

namespace ms {

namespace {
// Without a MoneyManager the balance counts as 0.
float Balance() { return MoneyManager::Instance ? MoneyManager::Instance->currentCoins : 0.f; }
}  // namespace

// Follows the coin balance, so the buy button changes as coins come and go, without redrawing the
// whole row.
template <class Traits>
void UpgradeSlotBase<Traits>::OnStart() {
  _coinWatch.Watch([this](float coins) { UpdateButtonState(coins); });
}

template <class Traits>
void UpgradeSlotBase<Traits>::OnDestroy() {
  // The watcher's callback holds a bare this, so it is dropped before the row goes.
  _coinWatch.Reset();
}

template <class Traits>
void UpgradeSlotBase<Traits>::Setup(Type type) {
  myType = type;
  RefreshUI();
}

// Redraws the row from the manager's current level. If the manager or the path is missing it
// returns before touching any widget, so the old texts remain.
template <class Traits>
void UpgradeSlotBase<Traits>::RefreshUI() {
  Manager* m = Manager::Instance;
  const UpgradePath* p = m ? m->GetPath(myType) : nullptr;
  if (!p) return;
  const int level = m->GetCurrentLevel(myType);
  // Guards each tiers[l + 1] read below: a maxed path has no next tier to show.
  const bool hasNext = !p->IsMaxed(level);
  if (Localize* n = nameTextLoc.Get()) n->SetTerm(p->upgradeNameLS.term);
  if (Localize* d = descTextLoc.Get()) d->SetTerm(p->descriptionLS.term);

  const auto& tiers = p->tiers;
  // A negative level is shown as tier 0.
  const size_t l = static_cast<size_t>(level < 0 ? 0 : level);
  bool valueByTerm = false;
  // Decided at compile time, so a tool without a term row does not need valueChangeTextLoc in its
  // Row type.
  if constexpr (Traits::kHasTermRow) {
    if (myType == Traits::kTermRow) {
      valueByTerm = true;
      auto& row = static_cast<typename Traits::Row&>(*this);
      if (Localize* v = row.valueChangeTextLoc.Get()) v->SetTerm(hasNext ? "LockedUnlocked" : "Unlocked");
    }
  }
  if (!valueByTerm) {
    // With a next tier the text reads like "0.5 -> 0.75"; at the maximum only the current value is
    // left.
    if (Text* v = valueChangeText.Get())
      v->text = hasNext ? fmt::Shortest(tiers[l].value) + " -> " + fmt::Shortest(tiers[l + 1].value)
                        : fmt::Shortest(tiers[l].value);
  }
  if (Text* c = costText.Get()) {
    // "MAX" is a term (it follows the language); a price is plain text.
    Localize* loc = c->Object().GetComponent<Localize>();
    if (hasNext) {
      if (loc) loc->SetTerm("");
      // The price belongs to the tier being bought: at level 0 it is the cost of tiers[1].
      c->text = std::to_string(tiers[l + 1].cost) + Traits::kCostSuffix;
    } else if (loc) {
      loc->SetTerm("MAX");
    } else {
      c->text = Localization::TextOr("MAX", "MAX");
    }
  }
  // A new level changes the next price, so the button is checked again here without waiting for a
  // coin change.
  UpdateButtonState(Balance());
}

template <class Traits>
void UpgradeSlotBase<Traits>::UpdateButtonState(float currentCoins) {
  Button* b = buyButton.Get();
  if (!b) return;
  Manager* m = Manager::Instance;
  b->interactable = m && m->CanAfford(myType, currentCoins);
}

template <class Traits>
void UpgradeSlotBase<Traits>::OnBuyClicked() {
  Manager* m = Manager::Instance;
  // The row is redrawn only after a successful purchase; a refused one changes nothing on it.
  if (m && m->TryBuyUpgrade(myType)) RefreshUI();
}

// One instantiation per tool, because the template bodies are defined in this .cpp.
template class UpgradeSlotBase<HandUpgradeUITraits>;
template class UpgradeSlotBase<RakeUpgradeUITraits>;
template class UpgradeSlotBase<BlowerUpgradeUITraits>;

}  // namespace ms
