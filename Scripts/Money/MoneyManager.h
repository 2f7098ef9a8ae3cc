#pragma once
// The coin balance, the price of one leaf, and the coin-change event every affordability
// display listens to. Coins are earned with AddCoins and spent only through SpendCoins.
#include "platform/event.h"
#include "platform/scene.h"

namespace ms {

class MoneyUI;

class MoneyManager : public Component {
 public:
  static MoneyManager* Instance;

  // Raised with the new balance after every coin change (and after changes of what is
  // affordable); handlers run in subscription order before AddCoins/SpendCoins return.
  Event<float> OnMoneyChanged;
  float currentCoins = 0;
  float pricePerLeaf = 1;
  Ref<MoneyUI> moneyUI;
  // Leaves turned into coins since the game started: sold from the bag or from tied bags,
  // and eaten by the stationary vacuums. With the leaves that came into the game they keep
  // every leaf accounted for (see SectorsManager::leavesSpawned).
  long long leavesSold = 0;
  long long leavesEaten = 0;

  // Adds `amount` (no check of sign or size), plays CoinCollect when needSound, grows the
  // display's "+" figure and raises OnMoneyChanged.
  void AddCoins(float amount, bool needSound);
  // Pays `amount` when the balance covers it: plays UpgradeButton, updates the shown total
  // (keeping the "+" figure), raises OnMoneyChanged and returns true. Otherwise nothing
  // happens and it returns false.
  bool SpendCoins(int amount);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
};

}  // namespace ms
