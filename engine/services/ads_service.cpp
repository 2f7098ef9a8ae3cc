// The ad layer stand-in: consent, the manager's start and the rewarded placement.
#include "engine/services/ads_service.h"

#include "platform/prefs.h"

namespace ms::engine {

// later_ is built from *world_, so world_ must stay declared before it: members are initialised in
// declaration order.
AdsService::AdsService() : world_(&World::Current()), later_(*world_) {}
AdsService::~AdsService() = default;

// With an enabled flow, onInit waits until consent is complete; otherwise it is posted alone.
// Either way it goes through later_ and is not called directly from here.
void AdsService::StartManager(std::shared_ptr<ads::ConsentFlow> flow,
                              std::function<void()> onInit) {
  ++managers_;
  if (flow && flow->Enabled()) {
    RunConsent(std::move(flow), true, std::move(onInit));
  } else if (onInit) {
    later_.Post(std::move(onInit));
  }
}

// Looks for an answer in order: the stored one if allowed, the headless one when there is no
// asker, then the asker. Only an asker's answer is saved.
void AdsService::RunConsent(std::shared_ptr<ads::ConsentFlow> flow, bool useStored,
                            std::function<void()> then) {
  later_.Post([this, flow = std::move(flow), useStored, then = std::move(then)] {
    if (useStored && Prefs::HasKey(kConsentKey)) {
      const int stored = Prefs::GetInt(kConsentKey);
      // A stored number outside the enum's range is ignored, and the search goes on as if nothing
      // were stored.
      if (stored >= static_cast<int>(ads::ConsentStatus::Obtained) &&
          stored <= static_cast<int>(ads::ConsentStatus::Error)) {
        Complete(flow, static_cast<ads::ConsentStatus>(stored), then);
        return;
      }
    }
    if (!asker_) {
      Complete(flow, headlessConsent_, then);
      return;
    }
    // Held by pointer because std::function may copy the callback; all copies must see the same
    // flag.
    auto answered = std::make_shared<bool>(false);
    std::weak_ptr<int> alive = alive_;
    asker_([this, flow, then, answered, alive](ads::ConsentStatus s) {
      if (alive.expired() || *answered) return;  // one answer per question
      *answered = true;
      Prefs::SetInt(kConsentKey, static_cast<int>(s));
      Prefs::Save();
      later_.Post([this, flow, s, then] { Complete(flow, s, then); });
    });
  });
}

// The flow learns the status before `then` runs, so the continuation can rely on it.
void AdsService::Complete(std::shared_ptr<ads::ConsentFlow> flow, ads::ConsentStatus s,
                          std::function<void()> then) {
  if (flow) flow->Complete(s);
  if (then) then();
}

// A new show replaces the open id, so late reports for the previous one are dropped by Deliver.
int AdsService::Show() {
  const int id = ++lastShow_;
  open_ = id;
  earned_ = false;
  if (presenter_) {
    presenter_(id);
    return id;
  }
  switch (answer_) {
    case Answer::Grant:
      // Closed is posted only after Earned was delivered, since closing clears open_ and a later
      // reward would be ignored.
      later_.Post([this, id] {
        Deliver(Report::Earned, id);
        later_.Post([this, id] { Deliver(Report::Closed, id); });
      });
      break;
    case Answer::Close:
      later_.Post([this, id] { Deliver(Report::Closed, id); });
      break;
    case Answer::Fail:
      later_.Post([this, id] { Deliver(Report::Failed, id); });
      break;
  }
  return id;
}

void AdsService::ReportEarned(int showId) {
  later_.Post([this, showId] { Deliver(Report::Earned, showId); });
}
void AdsService::ReportClosed(int showId) {
  later_.Post([this, showId] { Deliver(Report::Closed, showId); });
}
void AdsService::ReportFailed(int showId) {
  later_.Post([this, showId] { Deliver(Report::Failed, showId); });
}

// After show 7 closes, open_ is 0 and a second report for 7 does nothing. A reward leaves the show
// open, so earned_ guards against paying it twice.
void AdsService::Deliver(Report r, int showId) {
  if (showId == 0 || showId != open_) return;  // a stale or repeated answer
  switch (r) {
    case Report::Earned:
      if (earned_) return;
      earned_ = true;
      placement_.rewardEarned.Raise();
      break;
    case Report::Closed:
      // Cleared before the event, so that a handler that calls Show again keeps its new id.
      open_ = 0;
      placement_.closed.Raise();
      break;
    case Report::Failed:
      open_ = 0;
      placement_.failedToShow.Raise();
      break;
  }
}

}  // namespace ms::engine

namespace ms::ads {
namespace {
engine::AdsService& Service() { return engine::World::Current().Get<engine::AdsService>(); }
class StandInManager final : public Manager {};
}  // namespace

std::shared_ptr<Manager> ManagerBuilder::Build() {
  Service().StartManager(flow_, onInit_);
  return std::make_shared<StandInManager>();
}

ManagerBuilder CreateManagerBuilder() { return ManagerBuilder{}; }

void ShowConsentForm(std::shared_ptr<ConsentFlow> flow) {
  // Passing false skips the stored answer, so the player is asked again when there is an asker.
  if (flow && flow->Enabled()) Service().RunConsent(std::move(flow), false, nullptr);
}

void RewardedPlacement::Show() { Service().Show(); }

RewardedPlacement& Rewarded() { return Service().Placement(); }

}  // namespace ms::ads
