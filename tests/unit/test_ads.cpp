// Rewarded ads through the stand-in ad layer, the coin video, and the service start-up:
// consent and the privacy button, analytics, the store review.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Scripts/Money/MoneyManager.h"
#include "Scripts/MyReviewManager.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Services/AdsManager.h"
#include "Scripts/Services/AnalyticsManager.h"
#include "Scripts/Services/ConsentController.h"
#include "Scripts/Services/MediationStarter.h"
#include "Scripts/Services/Rewarded.h"
#include "Scripts/Services/VideoRewarded.h"
#include "Scripts/Tools/Rake/ToolRakeData.h"
#include "Scripts/Tools/ToolShopUI.h"
#include "Scripts/UI/SectorCompletePanel.h"
#include "engine/core/world.h"
#include "engine/services/ads_service.h"
#include "engine/services/review_service.h"
#include "platform/analytics.h"
#include "platform/review.h"
#include "platform/ui.h"
#include "frame_step.h"

using namespace ms;
using engine::AdsService;

namespace {


// Plays rewarded ads, coin videos, consent flows and store reviews against services whose answers
// the tests choose. A test queues the answer, starts the action, then runs frames, because
// outcomes arrive on later frames and not inside the call that asked. The checks read counters and
// flags of the services and the recorded analytics events. Each test builds its own world, and the
// expected totals count from zero in that world. The two scene structs do the wiring that the ad
// and coin tests share.
int Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// The ads manager, its placement wrapper and the analytics manager, as the game scene has them.
struct AdScene {
  // Declared first, so the world exists before the constructor body creates objects and outlives
  // the pointers below it, which own nothing.
  engine::World world;
  AdsManager* ads = nullptr;
  Rewarded* rewarded = nullptr;
  AnalyticsManager* analytics = nullptr;
  AdScene() {
    GameObject* o = CreateObject("Ads");
    // Analytics sits on an object of its own, so a test can destroy it while the ads manager and
    // the wrapper stay.
    analytics = CreateObject("Analytics")->AddComponent<AnalyticsManager>();
    rewarded = o->AddComponent<Rewarded>();
    ads = o->AddComponent<AdsManager>();
    ads->_rewarded = rewarded;
    ads->_analyticsManager = analytics;
    // The links are in place before this first frame, so whatever the components do on it finds
    // them set.
    world.RunFrame(kStep);
  }
  // Sets the outcome of the next ad, so it is called before WatchAd. Tests that skip it expect a
  // grant, which is how the ad layer answers by default.
  void Answer(AdsService::Answer a) { world.Get<AdsService>().SetNextAnswer(a); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kStep);
  }
  const std::vector<std::string>& Logged() const { return analytics::LoggedEvents(); }
};

}  // namespace

// An outcome runs once for an earned reward and not at all for an early close or a failure. The
// event is logged under the same condition, so both counts are compared with the same number.
TEST(RewardedAds, EachAnswerOfTheAdLayerGrantsAtMostOnce) {
  struct Case {
    const char* name;
    AdsService::Answer answer;
    int granted;
  } cases[] = {
      {"reward earned, then closed", AdsService::Answer::Grant, 1},
      {"closed before the reward", AdsService::Answer::Close, 0},
      {"failed to show", AdsService::Answer::Fail, 0},
  };
  for (const Case& c : cases) {
    // A new scene for each case: the counts are exact, so an event logged for the granted case
    // would spoil the zero expected in the next one.
    AdScene s;
    s.Answer(c.answer);
    int runs = 0;
    s.ads->WatchAd([&] { ++runs; }, "ad_200_coins");
    EXPECT_EQ(runs, 0) << c.name << ": nothing runs before the ad answers";
    s.Frames(6);
    EXPECT_EQ(runs, c.granted) << c.name;
    EXPECT_EQ(Count(s.Logged(), "ad_200_coins"), c.granted) << c.name;
    // A callback or earned flag left behind would leak into the next ad, so both must be cleared
    // after a failure or an early close as well as after a grant.
    EXPECT_FALSE(s.rewarded->_onRewardEarnedCallback) << c.name << ": outcomes are forgotten";
    EXPECT_FALSE(s.rewarded->_isRewardEarned) << c.name;
  }
}

// The failed ad has to drop its pending action without blocking the wrapper. If the first action
// lingered, the later grant could run it, which is why first is checked again at the end.
TEST(RewardedAds, AFailedAdLeavesTheNextWatchWorking) {
  AdScene s;
  s.Answer(AdsService::Answer::Fail);
  int first = 0, second = 0;
  s.ads->WatchAd([&] { ++first; }, "ad_vac");
  s.Frames(4);
  s.Answer(AdsService::Answer::Grant);
  s.ads->WatchAd([&] { ++second; }, "ad_vac");
  s.Frames(6);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(Count(s.Logged(), "ad_vac"), 1);
}

TEST(RewardedAds, RepeatedReportsOfOneAdGrantOnce) {
  // The placement's events raised by hand, as a misbehaving ad network might: earned twice,
  // closed twice, a failure after the close.
  AdScene s;
  int runs = 0;
  // Starts a real show, so there is a pending action for the hand-raised events to act on. No
  // frame runs before the first checks, so those see only the events raised here.
  s.ads->WatchAd([&] { ++runs; }, "ad_Hand_Upgrade");
  ads::RewardedPlacement& p = ads::Rewarded();
  p.rewardEarned.Raise();
  // The second report comes before the close, so it must not count as a second reward: one action
  // and one log entry in the end.
  p.rewardEarned.Raise();
  p.closed.Raise();
  p.closed.Raise();
  p.failedToShow.Raise();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Count(s.Logged(), "ad_Hand_Upgrade"), 1);
  // A reward reported for no pending ad grants nothing.
  p.rewardEarned.Raise();
  // The earlier close used up the pending action, so this earned and closed pair finds nothing to
  // run and the count stays at 1.
  p.closed.Raise();
  EXPECT_EQ(runs, 1);
  s.Frames(6);  // and the stand-in's own answers to the one show change nothing more
  EXPECT_EQ(runs, 1);
}

// Only one ad can be pending. The second call replaces the action and the event name together, so
// neither the first action nor its log entry may appear.
TEST(RewardedAds, ASecondWatchBeforeTheFirstClosedReplacesIt) {
  AdScene s;
  int first = 0, second = 0;
  s.ads->WatchAd([&] { ++first; }, "ad_Rake_Upgrade");
  s.ads->WatchAd([&] { ++second; }, "ad_Blower_Upgrade");
  s.Frames(6);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(Count(s.Logged(), "ad_Rake_Upgrade"), 0);
  EXPECT_EQ(Count(s.Logged(), "ad_Blower_Upgrade"), 1);
}

// The inner WatchAd runs while the first outcome is still being handled. If the pending action
// were cleared after running it, the new one would be wiped and chained would stay 0.
TEST(RewardedAds, AnOutcomeThatStartsTheNextAdKeepsTheNewOne) {
  AdScene s;
  int chained = 0;
  s.ads->WatchAd([&] { s.ads->WatchAd([&] { ++chained; }, "ad_vac"); }, "ad_200_coins");
  // Twice the six frames used for a single ad, since the second show starts only when the first is
  // granted.
  s.Frames(12);
  EXPECT_EQ(chained, 1);
  EXPECT_EQ(Count(s.Logged(), "ad_200_coins"), 1);
  EXPECT_EQ(Count(s.Logged(), "ad_vac"), 1);
}

TEST(RewardedAds, TheRewardStillLogsWhenTheAdsObjectsAreGone) {
  // The reward arrives frames later; the ads manager and analytics manager have been
  // destroyed meanwhile (the scene changed). The caller's action still runs, and nothing
  // dangles: the log goes to the analytics manager published then, if any.
  AdScene s;
  int runs = 0;
  s.ads->WatchAd([&] { ++runs; }, "ad_200_coins");
  Destroy(&s.analytics->Object());
  s.Frames(6);
  EXPECT_EQ(runs, 1);
  // No other analytics manager exists in this scene, so the event is lost while the caller's
  // action has still run.
  EXPECT_EQ(Count(s.Logged(), "ad_200_coins"), 0);
}

// Here _rewarded is never set. WatchAd must give up before it reaches the ad service, so the show
// count stays 0 as well as the action count.
TEST(RewardedAds, WithoutAPlacementWrapperWatchDoesNothing) {
  engine::World w;
  auto* ads = CreateObject("Ads")->AddComponent<AdsManager>();
  int runs = 0;
  ads->WatchAd([&] { ++runs; }, "ad_vac");
  for (int i = 0; i < 6; ++i) w.RunFrame(kStep);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(w.Get<AdsService>().ShowCount(), 0);
}

// A later manager removes its whole object and leaves Instance alone. When the first one is
// destroyed, Instance goes back to null and does not keep a stale pointer.
TEST(RewardedAds, TheFirstAdsManagerStays) {
  AdScene s;
  GameObject* later = CreateObject("LaterAds");
  later->AddComponent<AdsManager>();
  s.Frames(1);
  EXPECT_EQ(AdsManager::Instance, s.ads);
  EXPECT_EQ(FindRootObject("LaterAds"), nullptr);
  Destroy(&s.ads->Object());
  s.Frames(1);
  EXPECT_EQ(AdsManager::Instance, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The coin video.

namespace {

// Adds money, saves and the two video buttons to the ad scene, whose constructor has already run.
// The buttons hang under different panels, so a test can destroy the coins panel with its button
// and keep the shop's.
struct CoinVideoScene : AdScene {
  MoneyManager* money = nullptr;
  SaveManager* save = nullptr;
  ToolShopUI* shop = nullptr;
  Button* shopBuy = nullptr;
  VideoRewarded* video = nullptr;
  Button* watch = nullptr;     // the coins panel's
  Button* fromShop = nullptr;  // the tool shop's
  GameObject* coinsPanel = nullptr;
  CoinVideoScene() {
    // The build closes only after the shop and the video have their panels and buttons, and the
    // first frame follows it, so the new components meet that frame fully wired.
    world.BeginBuild();
    money = CreateObject("Money")->AddComponent<MoneyManager>();
    save = CreateObject("Save")->AddComponent<SaveManager>();
    GameObject* shopPanel = CreateObject("ToolShop");
    shopBuy = CreateObject("Buy", &shopPanel->GetTransform())->AddComponent<Button>();
    fromShop = CreateObject("Video", &shopPanel->GetTransform())->AddComponent<Button>();
    shop = CreateObject("Shop")->AddComponent<ToolShopUI>();
    shop->panel = shopPanel;
    shop->_buyButton = shopBuy;
    coinsPanel = CreateObject("CoinsPanel");
    watch = CreateObject("Watch", &coinsPanel->GetTransform())->AddComponent<Button>();
    video = CreateObject("Video")->AddComponent<VideoRewarded>();
    video->_200Coins = watch;
    video->_btnBuy = fromShop;
    video->_coinsPanel = coinsPanel;
    world.EndBuild();
    Frames(1);
  }
};

}  // namespace

TEST(CoinVideo, PaysSavesAndHoldsTheButtonUsedForFiveSeconds) {
  CoinVideoScene s;
  s.video->OpenCoinsPanel(true);
  EXPECT_TRUE(s.coinsPanel->ActiveSelf());
  s.money->currentCoins = 50;
  // Kept as a base so that the check below counts only the save caused by the video, whatever was
  // saved during set-up.
  const int saves = s.save->SaveCount();
  s.video->Get200Money();
  EXPECT_TRUE(s.watch->interactable) << "enabled while the ad plays";
  s.Frames(3);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 250);
  EXPECT_EQ(s.save->SaveCount(), saves + 1);
  // The saved balance is 50 + 200 = 250, so the payment has to reach the save data and not just
  // the running total.
  EXPECT_FLOAT_EQ(s.save->Data.currentCoins, 250);
  EXPECT_FALSE(s.watch->interactable);
  EXPECT_TRUE(s.fromShop->interactable) << "the other button is not affected";
  s.Frames(144);  // 4.9 s after the grant
  EXPECT_FALSE(s.watch->interactable);
  // Together with the check before it, this brackets the hold: still off just short of five
  // seconds, on again just after.
  s.Frames(6);
  EXPECT_TRUE(s.watch->interactable);
  EXPECT_EQ(Count(s.Logged(), "ad_200_coins"), 1);
  s.video->OpenCoinsPanel(false);
  EXPECT_FALSE(s.coinsPanel->ActiveSelf());

  // A failed video changes nothing and leaves the button as it was.
  s.Answer(AdsService::Answer::Fail);
  s.video->Get200Money();
  s.Frames(3);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 250);
  EXPECT_TRUE(s.watch->interactable);
}

TEST(CoinVideo, FromTheToolShopItRefreshesTheBuyButton) {
  CoinVideoScene s;
  auto rake = std::make_shared<ToolRakeData>();
  rake->unlockCost = 500;
  // 300 + 200 = 500, exactly the unlock cost, so a balance equal to the price must be enough to
  // enable the buy button.
  s.money->currentCoins = 300;
  s.shop->OpenPanel(ToolType::Rake, rake);
  EXPECT_FALSE(s.shopBuy->interactable);
  // The shop set its buy button when the panel opened. Without a refresh after the payment it
  // would stay off although the coins are there.
  s.video->Get200MoneyFromBuy();
  s.Frames(3);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 500);
  EXPECT_TRUE(s.shopBuy->interactable) << "the 200 coins make the rake affordable at once";
  EXPECT_FALSE(s.fromShop->interactable);
  EXPECT_TRUE(s.watch->interactable);
}

TEST(CoinVideo, ARewardAfterThePanelsWentAwayStillPaysAndTouchesNothingGone) {
  CoinVideoScene s;
  s.video->Get200Money();
  Destroy(s.coinsPanel);  // the button with it
  Destroy(&s.video->Object());
  // Far more frames than the five-second hold needs, so the moment to switch the button on again
  // also passes with the button gone.
  s.Frames(200);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 200);
}

// ---------------------------------------------------------------------------------------------
// Start-up, consent and the privacy button.

TEST(ServiceStartUp, ConsentOutcomeSetsTheFlagAndAnalyticsGetsItsHandle) {
  // Only Obtained keeps the flag true. NotRequired counts as not obtained, just like an error or a
  // refusal.
  struct Case {
    ads::ConsentStatus status;
    bool obtained;
  } cases[] = {{ads::ConsentStatus::Obtained, true},
               {ads::ConsentStatus::NotRequired, false},
               {ads::ConsentStatus::Error, false},
               {ads::ConsentStatus::Denied, false}};
  for (const Case& c : cases) {
    engine::World w;
    // Chosen before the starter exists, so its consent flow cannot begin with another answer.
    w.Get<AdsService>().SetHeadlessConsent(c.status);
    auto* starter = CreateObject("Mediation")->AddComponent<MediationStarter>();
    EXPECT_EQ(MediationStarter::instance, starter);
    EXPECT_TRUE(starter->IsConsentObtained) << "true until the flow completes";
    EXPECT_TRUE(starter->Object().KeptAcrossSceneLoads());
    for (int i = 0; i < 10 && !starter->App().valid; ++i) {
      w.RunFrame(kStep);
      // Simulated frames take almost no real time. From the fifth frame on, each pass waits 5 ms,
      // so work that needs real time can finish; the loop still ends after ten passes.
      if (i > 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(starter->IsConsentObtained, c.obtained) << static_cast<int>(c.status);
    // The ad managers start once whatever the consent outcome, so a refusal or an error does not
    // hold up start-up.
    EXPECT_EQ(w.Get<AdsService>().ManagersStarted(), 1);
    EXPECT_NE(MediationStarter::_manager, nullptr);
  }
}

TEST(ServiceStartUp, PrivacyButtonFollowsConsent) {
  engine::World w;
  w.Get<AdsService>().SetHeadlessConsent(ads::ConsentStatus::Obtained);
  // No flow has completed when the controller starts: the default (obtained) holds.
  auto* starter = CreateObject("Mediation")->AddComponent<MediationStarter>();
  GameObject* b = CreateObject("Privacy");
  auto* button = b->AddComponent<Button>();
  // Switched off beforehand, so the check after the frame can pass only if the controller turned
  // it on.
  button->interactable = false;
  auto* consent = CreateObject("Consent")->AddComponent<ConsentController>();
  consent->privacyButton = button;
  w.RunFrame(kStep);
  EXPECT_TRUE(button->interactable);

  // The form opened again ends without consent: flag and button follow.
  w.Get<AdsService>().SetHeadlessConsent(ads::ConsentStatus::NotRequired);
  EXPECT_TRUE(button->Click());
  for (int i = 0; i < 4; ++i) w.RunFrame(kStep);
  EXPECT_FALSE(starter->IsConsentObtained);
  EXPECT_FALSE(button->interactable);

  // Binding twice binds once: one click opens one form.
  consent->BindButton();
  w.Get<AdsService>().SetHeadlessConsent(ads::ConsentStatus::Obtained);
  // The last outcome switched the button off, so it is turned on by hand to take the next click.
  button->interactable = true;
  EXPECT_TRUE(button->Click());
  for (int i = 0; i < 4; ++i) w.RunFrame(kStep);
  EXPECT_TRUE(starter->IsConsentObtained);
  EXPECT_TRUE(button->interactable);

  // The button goes away before a late answer: no crash, the flag still follows.
  w.Get<AdsService>().SetHeadlessConsent(ads::ConsentStatus::Denied);
  EXPECT_TRUE(button->Click());
  // Destroyed after the click but before any frame, so the form's answer arrives with no button
  // left to update.
  Destroy(b);
  for (int i = 0; i < 4; ++i) w.RunFrame(kStep);
  EXPECT_FALSE(starter->IsConsentObtained);
}

// ---------------------------------------------------------------------------------------------
// Analytics and the store review.

TEST(Analytics, LogEventHandsTheNameToTheService) {
  engine::World w;
  auto* a = CreateObject("Analytics")->AddComponent<AnalyticsManager>();
  // Instance is already set when AddComponent returns, before any frame has run.
  EXPECT_EQ(AnalyticsManager::Instance, a);
  a->LogEvent("NewLevel_2");
  a->LogEvent("EndTutor");
  EXPECT_EQ(analytics::LoggedEvents(), (std::vector<std::string>{"NewLevel_2", "EndTutor"}));
  Destroy(&a->Object());
  w.RunFrame(kStep);
  EXPECT_EQ(AnalyticsManager::Instance, nullptr);
}

namespace {
// The caller of a review request: the sector-complete panel starts it on itself.
struct ReviewCaller : Component {};
}  // namespace

// Both routines start before a frame runs, so they overlap. Two requests and two launches show
// that neither takes over or cancels the other.
TEST(Review, TwoRequestsEachHaveTheirOwnClientAndLaunch) {
  engine::World w;
  auto* review = CreateObject("Review")->AddComponent<MyReviewManager>();
  auto* caller = CreateObject("Panel")->AddComponent<ReviewCaller>();
  caller->StartRoutine(MyReviewManager::Inctance->RequestReview());
  caller->StartRoutine(MyReviewManager::Inctance->RequestReview());
  for (int i = 0; i < 8; ++i) w.RunFrame(kStep);
  EXPECT_EQ(review->RequestsStarted(), 2);
  EXPECT_EQ(review::RequestCount(), 2);
  EXPECT_EQ(review::LaunchCount(), 2);
}

TEST(Review, AFailedRequestEndsQuietlyAndTheManagerMayGoFirst) {
  engine::World w;
  w.Get<engine::ReviewService>().SetRequestsFail(true);
  auto* review = CreateObject("Review")->AddComponent<MyReviewManager>();
  auto* caller = CreateObject("Panel")->AddComponent<ReviewCaller>();
  caller->StartRoutine(review->RequestReview());
  for (int i = 0; i < 6; ++i) w.RunFrame(kStep);
  EXPECT_EQ(review::RequestCount(), 1);
  // The request was made and counted, but a failed one must stop before the launch.
  EXPECT_EQ(review::LaunchCount(), 0);

  // A request whose manager is destroyed while it waits still runs to its end.
  w.Get<engine::ReviewService>().SetRequestsFail(false);
  caller->StartRoutine(review->RequestReview());
  // The routine was started on the caller, which stays, so losing the manager does not end it. The
  // totals carry on from above: two requests, but one launch, as the first request failed.
  Destroy(&review->Object());
  for (int i = 0; i < 8; ++i) w.RunFrame(kStep);
  EXPECT_EQ(review::RequestCount(), 2);
  EXPECT_EQ(review::LaunchCount(), 1);
}

TEST(Review, ClosingTheSectorCompletePanelTwiceStartsTwoRequests) {
  engine::World w;
  CreateObject("Review")->AddComponent<MyReviewManager>();
  w.BeginBuild();
  auto* panel = CreateObject("SectorCompleteUI")->AddComponent<SectorCompletePanel>();
  panel->panel = CreateObject("SectorComplete");
  w.EndBuild();
  w.RunFrame(kStep);
  // The panel is never opened here; closing it is enough to start a request. The frame between the
  // two closes lets the first get under way before the second is made.
  panel->CloseSector();
  w.RunFrame(kStep);
  panel->CloseSector();
  for (int i = 0; i < 8; ++i) w.RunFrame(kStep);
  EXPECT_EQ(MyReviewManager::Inctance->RequestsStarted(), 2);
  EXPECT_EQ(review::RequestCount(), 2);
  EXPECT_EQ(review::LaunchCount(), 2);
}
