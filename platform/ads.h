#pragma once
// The ad layer (a local stand-in behind the calls a mediation service offers): a manager built
// with a consent flow and an initialisation listener, and a rewarded placement that presents a
// video and reports reward earned, closed and failed to show. Every report arrives on the main
// thread, in the input phase of a later frame.
//
// Headless, the placement answers as the scenario script's `ad grant|close|fail` says
// (default grant: reward earned, then closed). In the window it shows the full-screen panel
// `Ad` with a countdown; closing it after the countdown earns the reward.
#include <functional>
#include <memory>

#include "platform/event.h"

namespace ms::ads {

enum class ConsentStatus { Unknown, Obtained, NotRequired, Denied, Error };

class ConsentFlow {
 public:
  ConsentFlow(bool enabled, std::function<void(ConsentStatus)> onComplete)
      : enabled_(enabled), onComplete_(std::move(onComplete)) {}
  bool Enabled() const { return enabled_; }
  void Complete(ConsentStatus s) const {
    if (onComplete_) onComplete_(s);
  }

 private:
  bool enabled_;
  std::function<void(ConsentStatus)> onComplete_;
};

class Manager {
 public:
  virtual ~Manager() = default;
};

class ManagerBuilder {
 public:
  ManagerBuilder& WithConsentFlow(std::shared_ptr<ConsentFlow> flow) {
    flow_ = std::move(flow);
    return *this;
  }
  ManagerBuilder& WithInitializationListener(std::function<void()> fn) {
    onInit_ = std::move(fn);
    return *this;
  }
  // Starts the ad layer; the consent flow and the listener are answered on later frames.
  std::shared_ptr<Manager> Build();

 private:
  std::shared_ptr<ConsentFlow> flow_;
  std::function<void()> onInit_;
};
ManagerBuilder CreateManagerBuilder();
// Shows the consent form of a flow again (the privacy options).
void ShowConsentForm(std::shared_ptr<ConsentFlow> flow);

// The rewarded placement.
class RewardedPlacement {
 public:
  Event<> rewardEarned;
  Event<> closed;
  Event<> failedToShow;
  // Presents a rewarded video; its events follow on later frames.
  void Show();
};
RewardedPlacement& Rewarded();

}  // namespace ms::ads
