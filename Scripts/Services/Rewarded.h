#pragma once
// The rewarded placement wrapper: at most one pending pair of outcomes, from ShowAd until the
// placement reports closed or failed. The reward outcome runs only when the ad closes after the
// reward was reported; every other ending runs the failure outcome. Either runs at most once.
#include <functional>

#include "platform/ads.h"
#include "platform/event.h"
#include "platform/scene.h"

namespace ms {

class Rewarded : public Component {
 public:
  ads::RewardedPlacement* _rewardedAdObject = nullptr;  // the ad layer's placement (world-long)
  std::function<void()> _onRewardEarnedCallback;
  std::function<void()> _onAdFailedCallback;
  bool _isRewardEarned = false;

  void ShowAd(std::function<void()> onRewardEarned, std::function<void()> onAdFailed);
  void OnRewardedCompleted();
  void OnRewardedClosed();
  void OnRewardedFailed();
  void ClearCallbacks();

  // Binds the placement's three events (the ad layer's placement when none is set).
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Subscription<> earnedSub_, closedSub_, failedSub_;
};

}  // namespace ms
