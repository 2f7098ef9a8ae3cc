#include "Scripts/Services/AdsManager.h"

#include <utility>

#include "Scripts/Services/AnalyticsManager.h"
#include "Scripts/Services/Rewarded.h"

namespace ms {

AdsManager* AdsManager::Instance = nullptr;

void AdsManager::OnCreate() {
  if (Instance && Instance != this) {
    Destroy(&Object());
    return;
  }
  Instance = this;
}

void AdsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void AdsManager::WatchAd(std::function<void()> onSuccess, const std::string& adName) {
  Rewarded* rewarded = _rewarded.Get();
  if (!rewarded) return;
  // The outcome may run after this manager is gone (the ad answers on a later frame): it
  // reaches the analytics manager through a checked reference.
  Ref<AnalyticsManager> analytics = _analyticsManager;
  auto onReward = [analytics, adName, onSuccess = std::move(onSuccess)] {
    AnalyticsManager* a = analytics.Get();
    if (!a) a = AnalyticsManager::Instance;
    if (a) a->LogEvent(adName);
    if (onSuccess) onSuccess();
  };
  rewarded->ShowAd(std::move(onReward), [] {});  // a failure grants nothing
}

}  // namespace ms
