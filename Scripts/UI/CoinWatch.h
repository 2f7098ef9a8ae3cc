#pragma once
// A subscription to MoneyManager::OnMoneyChanged that is safe whichever goes first: it
// remembers the manager it subscribed to by a checked handle and unsubscribes only while that
// manager still exists.
#include <functional>
#include <utility>

#include "Scripts/Money/MoneyManager.h"

namespace ms {

class CoinWatch {
 public:
  CoinWatch() = default;
  CoinWatch(const CoinWatch&) = delete;
  CoinWatch& operator=(const CoinWatch&) = delete;
  ~CoinWatch() { Reset(); }

  // Subscribes to the published coin manager; false (and nothing done) when there is none.
  bool Watch(std::function<void(float)> handler) {
    Reset();
    MoneyManager* m = MoneyManager::Instance;
    if (!m) return false;
    _id = m->OnMoneyChanged.Add(std::move(handler));
    _manager = Ref<MoneyManager>(m);
    return true;
  }
  void Reset() {
    if (MoneyManager* m = _manager.Get()) m->OnMoneyChanged.Remove(_id);
    _manager.Reset();
  }
  bool Active() const { return static_cast<bool>(_manager); }

 private:
  Ref<MoneyManager> _manager;
  SubscriptionId _id = 0;
};

}  // namespace ms
