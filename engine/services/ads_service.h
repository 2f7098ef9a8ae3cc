#pragma once
// The ad layer stand-in of a world (platform/ads.h).
//
// Consent: a stored answer (preferences key "AdsConsent", the status as int) is used without
// asking; else the front end's consent asker asks the player and the answer is stored; with no
// asker (headless) the configured status (default Obtained) is used and not stored. The
// manager's consent flow, then its initialisation listener, are answered in the input phase of
// a later frame.
//
// Rewarded ads: each Show has an id. Headless, the placement answers as SetNextAnswer says
// (grant: reward earned, then closed on a later frame; close: closed; fail: failed to show).
// A front end that sets a video presenter shows the ad itself and reports through Report*.
// Every report reaches the placement's events in the input phase of a later frame; a report
// for a show that is not the latest open one is dropped.
#include <functional>
#include <memory>

#include "engine/core/world.h"
#include "engine/services/later_frames.h"
#include "platform/ads.h"

namespace ms::engine {

class AdsService : public Service {
 public:
  enum class Answer { Grant, Close, Fail };
  static constexpr const char* kConsentKey = "AdsConsent";

  AdsService();
  ~AdsService() override;

  // How the headless placement answers this and the following ads (default Grant).
  void SetNextAnswer(Answer a) { answer_ = a; }
  Answer NextAnswer() const { return answer_; }
  // The status a headless consent flow ends with when no answer is stored (default Obtained).
  void SetHeadlessConsent(ads::ConsentStatus s) { headlessConsent_ = s; }

  // Front end hook: asks the player for consent and calls `answer` once with the choice.
  using ConsentAsker = std::function<void(std::function<void(ads::ConsentStatus)> answer)>;
  void SetConsentAsker(ConsentAsker asker) { asker_ = std::move(asker); }
  // Front end hook: presents the rewarded video of show `showId` (reports go to Report*).
  using VideoPresenter = std::function<void(int showId)>;
  void SetVideoPresenter(VideoPresenter presenter) { presenter_ = std::move(presenter); }
  void ReportEarned(int showId);
  void ReportClosed(int showId);
  void ReportFailed(int showId);

  // What platform/ads.h calls.
  void StartManager(std::shared_ptr<ads::ConsentFlow> flow, std::function<void()> onInit);
  // Answers `flow` on a later frame (a stored answer first when `useStored`), then runs `then`.
  void RunConsent(std::shared_ptr<ads::ConsentFlow> flow, bool useStored,
                  std::function<void()> then);
  int Show();
  ads::RewardedPlacement& Placement() { return placement_; }

  int ShowCount() const { return lastShow_; }
  int OpenShow() const { return open_; }  // 0 when no ad is open
  int ManagersStarted() const { return managers_; }

  void OnInput() override { later_.RunDue(); }

 private:
  enum class Report { Earned, Closed, Failed };
  void Deliver(Report r, int showId);
  void Complete(std::shared_ptr<ads::ConsentFlow> flow, ads::ConsentStatus s,
                std::function<void()> then);

  World* world_;
  LaterFrames later_;
  ads::RewardedPlacement placement_;
  Answer answer_ = Answer::Grant;
  ads::ConsentStatus headlessConsent_ = ads::ConsentStatus::Obtained;
  ConsentAsker asker_;
  VideoPresenter presenter_;
  int lastShow_ = 0;
  int open_ = 0;
  bool earned_ = false;
  int managers_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers after destruction drop
};

}  // namespace ms::engine
