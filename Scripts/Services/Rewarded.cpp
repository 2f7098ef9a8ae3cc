/*
 * Turns the placement's three events into one outcome per ShowAd. The earned event only sets a
 * flag; the closed event then picks reward or failure by that flag, while a failed show goes
 * straight to failure. Closing, failing and destruction each empty the pair and the flag.
 */
#include "Scripts/Services/Rewarded.h"

#include <utility>

namespace ms {

void Rewarded::OnCreate() {
  if (!_rewardedAdObject) _rewardedAdObject = &ads::Rewarded();
  earnedSub_ = Subscription<>(_rewardedAdObject->rewardEarned, [this] { OnRewardedCompleted(); });
  closedSub_ = Subscription<>(_rewardedAdObject->closed, [this] { OnRewardedClosed(); });
  failedSub_ = Subscription<>(_rewardedAdObject->failedToShow, [this] { OnRewardedFailed(); });
}

void Rewarded::OnDestroy() {
  earnedSub_.Reset();
  closedSub_.Reset();
  failedSub_.Reset();
  ClearCallbacks();
}

void Rewarded::ShowAd(std::function<void()> onRewardEarned, std::function<void()> onAdFailed) {
  // The pair and the flag are set before Show, so even a report made during that call finds the
  // new state. A pair still pending is replaced without being run.
  _onRewardEarnedCallback = std::move(onRewardEarned);
  _onAdFailedCallback = std::move(onAdFailed);
  _isRewardEarned = false;
  if (_rewardedAdObject) _rewardedAdObject->Show();
}

void Rewarded::OnRewardedCompleted() { _isRewardEarned = true; }

void Rewarded::OnRewardedClosed() {
  // Take the outcomes out before running one, so an outcome that starts another ad keeps the
  // new pair, and a second report finds nothing to run.
  auto reward = std::exchange(_onRewardEarnedCallback, nullptr);
  auto failed = std::exchange(_onAdFailedCallback, nullptr);
  const bool earned = std::exchange(_isRewardEarned, false);
  if (earned) {
    if (reward) reward();
  } else if (failed) {
    failed();
  }
}

void Rewarded::OnRewardedFailed() {
  // Emptied before the call, so a failure outcome that shows another ad doesn't have its new pair
  // wiped.
  auto failed = std::exchange(_onAdFailedCallback, nullptr);
  _onRewardEarnedCallback = nullptr;
  _isRewardEarned = false;
  if (failed) failed();
}

void Rewarded::ClearCallbacks() {
  _onRewardEarnedCallback = nullptr;
  _onAdFailedCallback = nullptr;
  _isRewardEarned = false;
}

}  // namespace ms
