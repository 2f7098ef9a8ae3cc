#pragma once
// The one way to offer a reward for a rewarded ad: WatchAd(onSuccess, adName) plays the ad and,
// once it closed with its reward earned, logs the ad name as an analytics event and runs
// onSuccess. Nothing runs on failure or an early close. The first manager stays; a later one
// destroys its own object.
#include <functional>
#include <string>

#include "platform/scene.h"

namespace ms {

class Rewarded;
class AnalyticsManager;

class AdsManager : public Component {
 public:
  static AdsManager* Instance;

  Ref<Rewarded> _rewarded;
  Ref<AnalyticsManager> _analyticsManager;  // AnalyticsManager::Instance when not set

  void WatchAd(std::function<void()> onSuccess, const std::string& adName);

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace ms
