// The outside-service stand-ins: the ad layer (consent, start-up, rewarded ads), analytics and
// the store review flow. Their answers come in the input phase of a later frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/services/ads_service.h"
#include "engine/services/analytics_service.h"
#include "engine/services/review_service.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/prefs.h"
#include "platform/review.h"
#include "platform/scene.h"
#include "frame_step.h"

using namespace ms;
namespace fs = std::filesystem;
using engine::AdsService;

namespace {


// Each instance gets its own folder and deletes it with everything inside on destruction. Tests
// declare it before the World, so the World, destroyed first, is done with its files before the
// folder goes.
struct ScratchDir {
  fs::path path;
  ScratchDir() {
    // mkdtemp writes the unique name over the six X characters in place, so the template has to be
    // a mutable string.
    std::string tmpl = (fs::temp_directory_path() / "ms_services_XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    // With an error_code remove_all reports failure instead of throwing; an exception leaving a
    // destructor would end the whole test run.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Everything the ad layer reports, as "<what>@<frame>".
struct AdLog {
  std::vector<std::string> lines;
  // The callbacks capture this, so a log must stay at one address for as long as it is subscribed.
  std::vector<Subscription<>> subs;
  AdLog() {
    ads::RewardedPlacement& p = ads::Rewarded();
    subs.emplace_back(p.rewardEarned, [this] { Add("earned"); });
    subs.emplace_back(p.closed, [this] { Add("closed"); });
    subs.emplace_back(p.failedToShow, [this] { Add("failed"); });
  }
  // The frame is read when the event arrives, not when the ad was requested, so an entry pins the
  // exact frame of delivery. Frames run before the first RunFrame count as 0, and the first one
  // run is 1.
  void Add(const std::string& what) { lines.push_back(what + "@" + std::to_string(Time::FrameCount())); }
};

// Steps are fixed, which makes frame numbers and times exact: 15 steps come to 0.5 s in the
// analytics test below.
void RunFrames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.RunFrame(kStep);
}

using Lines = std::vector<std::string>;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rewarded ads.

TEST(RewardedAd, HeadlessAnswersAsConfiguredOnLaterFrames) {
  struct Case {
    AdsService::Answer answer;
    Lines expected;
  };
  // A granted ad takes two frames, the reward first and the closing one frame later. The other two
  // answers are a single event on frame 1.
  for (const Case& c : {Case{AdsService::Answer::Grant, {"earned@1", "closed@2"}},
                        Case{AdsService::Answer::Close, {"closed@1"}},
                        Case{AdsService::Answer::Fail, {"failed@1"}}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // A fresh world for each case restarts the frame count, so every expected list can begin at
    // frame 1.
    engine::World w;
    AdLog log;
    w.Get<AdsService>().SetNextAnswer(c.answer);
    ads::Rewarded().Show();
    EXPECT_TRUE(log.lines.empty()) << "nothing is answered inside Show";
    // Four frames are more than the longest answer needs, so a surplus event would show up in the
    // log.
    RunFrames(w, 4);
    EXPECT_EQ(log.lines, c.expected);
    EXPECT_EQ(w.Get<AdsService>().OpenShow(), 0);
  }
}

// The configured answer is not used up by a show. With three frames after each Show, the default
// grant lands on frames 1 and 2; after the switch to Close, the shows made after frames 3 and 6
// both close, on frames 4 and 7.
TEST(RewardedAd, AnswerStaysInForceAndDefaultsToGrant) {
  engine::World w;
  AdLog log;
  ads::Rewarded().Show();
  RunFrames(w, 3);
  w.Get<AdsService>().SetNextAnswer(AdsService::Answer::Close);
  ads::Rewarded().Show();
  RunFrames(w, 3);
  ads::Rewarded().Show();
  RunFrames(w, 3);
  EXPECT_EQ(log.lines, (Lines{"earned@1", "closed@2", "closed@4", "closed@7"}));
}

TEST(RewardedAd, ShownDuringAFrameIsAnsweredInTheNextFramesInputPhase) {
  engine::World w;
  AdLog log;
  struct Watcher : Component {
    void OnUpdate() override {
      // By the time updates run, the input phase of frame 3 has passed, so the reward comes on
      // frame 4 and the closing on frame 5.
      if (Time::FrameCount() == 3) ads::Rewarded().Show();
    }
  };
  CreateObject("watcher")->AddComponent<Watcher>();
  RunFrames(w, 6);
  EXPECT_EQ(log.lines, (Lines{"earned@4", "closed@5"}));
}

TEST(RewardedAd, NewShowMakesTheEarlierOnesAnswersStale) {
  engine::World w;
  AdLog log;
  // This local does not hide the namespace in ads::Rewarded(): a name before :: is looked up among
  // namespaces and types only.
  AdsService& ads = w.Get<AdsService>();
  ads.SetNextAnswer(AdsService::Answer::Fail);
  ads::Rewarded().Show();
  ads.SetNextAnswer(AdsService::Answer::Grant);
  // The second Show comes before any frame has run, so the pending failure of the first is dropped
  // and never logged, though ShowCount still counts both.
  ads::Rewarded().Show();
  RunFrames(w, 4);
  EXPECT_EQ(log.lines, (Lines{"earned@1", "closed@2"}));
  EXPECT_EQ(ads.ShowCount(), 2);
}

TEST(RewardedAd, FrontEndPresenterReportsAndRepeatedOrStaleReportsAreDropped) {
  engine::World w;
  AdLog log;
  AdsService& ads = w.Get<AdsService>();
  std::vector<int> presented;
  // With a presenter set, no answer is produced by itself: the presenter gets the id of the show,
  // and the outcome has to come back through the Report calls with that same id.
  ads.SetVideoPresenter([&](int id) { presented.push_back(id); });
  ads::Rewarded().Show();
  ads::Rewarded().Show();
  ASSERT_EQ(presented.size(), 2u);
  const int stale = presented[0], current = presented[1];
  ASSERT_NE(stale, current);
  RunFrames(w, 3);
  EXPECT_TRUE(log.lines.empty()) << "a presented ad waits for the front end";

  // Only the current id counts, and each outcome once. Three frames have run, so the first valid
  // earned report is delivered on frame 4; the closing, reported after that, comes on frame 5. The
  // stale pair, the repeats and the failure after closing leave no entry.
  ads.ReportEarned(stale);
  ads.ReportClosed(stale);
  ads.ReportEarned(current);
  ads.ReportEarned(current);
  RunFrames(w, 1);
  ads.ReportClosed(current);
  ads.ReportClosed(current);
  ads.ReportFailed(current);
  RunFrames(w, 2);
  EXPECT_EQ(log.lines, (Lines{"earned@4", "closed@5"}));
}

// ---------------------------------------------------------------------------------------------
// Ad layer start-up and consent.

namespace {

// Records the consent and initialization callbacks in one list, so their relative order is tested
// too. Both lambdas capture this, so the object must stay in place while an answer is pending.
struct StartUp {
  Lines lines;
  std::shared_ptr<ads::ConsentFlow> flow;
  std::shared_ptr<ads::Manager> manager;
  explicit StartUp(bool consentEnabled = true) {
    flow = std::make_shared<ads::ConsentFlow>(consentEnabled, [this](ads::ConsentStatus s) {
      lines.push_back("consent " + std::to_string(static_cast<int>(s)) + "@" +
                      std::to_string(Time::FrameCount()));
    });
  }
  // Kept apart from the constructor so that a test can use the flow alone, as the consent form
  // test does, without starting initialization.
  void Build() {
    manager = ads::CreateManagerBuilder()
                  .WithConsentFlow(flow)
                  .WithInitializationListener(
                      [this] { lines.push_back("init@" + std::to_string(Time::FrameCount())); })
                  .Build();
  }
};

const std::string kObtained = std::to_string(static_cast<int>(ads::ConsentStatus::Obtained));
const std::string kDenied = std::to_string(static_cast<int>(ads::ConsentStatus::Denied));

}  // namespace

TEST(AdStartUp, HeadlessConsentIsObtainedOnALaterFrameThenInitFollows) {
  engine::World w;
  StartUp s;
  s.Build();
  ASSERT_NE(s.manager, nullptr);
  EXPECT_TRUE(s.lines.empty());
  RunFrames(w, 3);
  EXPECT_EQ(s.lines, (Lines{"consent " + kObtained + "@1", "init@1"}));
  EXPECT_FALSE(Prefs::HasKey(AdsService::kConsentKey)) << "nobody was asked: nothing to keep";
}

// With the flow disabled its callback never runs, yet initialization is not held up and still
// comes on frame 1.
TEST(AdStartUp, WithoutAConsentFlowOnlyInitIsAnswered) {
  engine::World w;
  StartUp s(false);
  s.Build();
  RunFrames(w, 3);
  EXPECT_EQ(s.lines, (Lines{"init@1"}));
}

TEST(AdStartUp, StoredAnswerIsUsedWithoutAsking) {
  engine::World w;
  Prefs::SetInt(AdsService::kConsentKey, static_cast<int>(ads::ConsentStatus::Denied));
  int asked = 0;
  // This asker never answers, so if it were called the count would rise and start-up would stay
  // waiting, leaving the list empty.
  w.Get<AdsService>().SetConsentAsker([&](auto) { ++asked; });
  StartUp s;
  s.Build();
  RunFrames(w, 2);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(s.lines, (Lines{"consent " + kDenied + "@1", "init@1"}));
}

TEST(AdStartUp, PlayersAnswerIsStoredAndCountsOnce) {
  engine::World w;
  std::function<void(ads::ConsentStatus)> answer;
  w.Get<AdsService>().SetConsentAsker([&](std::function<void(ads::ConsentStatus)> a) {
    // Keeping the callback lets the test answer later, outside any frame, as a click on a panel
    // would.
    answer = std::move(a);
  });
  StartUp s;
  s.Build();
  RunFrames(w, 1);
  ASSERT_TRUE(answer) << "the front end is asked on the first frame";
  RunFrames(w, 2);
  EXPECT_TRUE(s.lines.empty()) << "start-up waits for the player";
  answer(ads::ConsentStatus::Denied);
  answer(ads::ConsentStatus::Obtained);  // a second click on the panel
  // The answer is stored at once, while the callbacks wait for the next frame, which is frame 4
  // after the three already run. The second call changes neither the stored value nor the list.
  EXPECT_EQ(Prefs::GetInt(AdsService::kConsentKey), static_cast<int>(ads::ConsentStatus::Denied));
  RunFrames(w, 2);
  EXPECT_EQ(s.lines, (Lines{"consent " + kDenied + "@4", "init@4"}));
}

TEST(AdStartUp, ConsentFormAsksAgainDespiteAStoredAnswer) {
  engine::World w;
  Prefs::SetInt(AdsService::kConsentKey, static_cast<int>(ads::ConsentStatus::Denied));
  AdsService& ads = w.Get<AdsService>();
  StartUp s;
  ads::ShowConsentForm(s.flow);  // headless: the configured status, not the stored one
  RunFrames(w, 1);
  ads.SetHeadlessConsent(ads::ConsentStatus::Error);
  ads::ShowConsentForm(s.flow);
  RunFrames(w, 1);
  EXPECT_EQ(s.lines, (Lines{"consent " + kObtained + "@1",
                            "consent " + std::to_string(static_cast<int>(ads::ConsentStatus::Error)) + "@2"}));
}

// ---------------------------------------------------------------------------------------------
// Analytics.

TEST(Analytics, EventsGoToMemoryAndOneJsonLineEachInTheDataFolder) {
  ScratchDir dir;
  engine::WorldOptions opts;
  opts.dataDir = (dir.path / "data").string();  // made on first use
  {
    // The inner scope destroys this world before the next one opens the same folder, as two
    // separate runs of the game would.
    engine::World w(opts);
    RunFrames(w, 15);
    analytics::LogEvent("NewLevel_2");
    RunFrames(w, 15);
    analytics::LogEvent("say \"hi\"");
    EXPECT_EQ(analytics::LoggedEvents(), (std::vector<std::string>{"NewLevel_2", "say \"hi\""}));
  }
  {
    engine::World again(opts);  // a later run appends
    analytics::LogEvent("EndTutor");
  }
  std::ifstream in(dir.path / "data" / "analytics.jsonl");
  std::vector<std::string> raw;
  for (std::string line; std::getline(in, line);) raw.push_back(line);
  // Two lines from the first run and one from the second; a log truncated on opening would hold
  // only one.
  ASSERT_EQ(raw.size(), 3u);
  // Comparing the raw text also fixes the key order and the compact form. The second line is
  // parsed instead, to show that the quotes survive escaping.
  EXPECT_EQ(raw[0], R"({"t":0.5,"event":"NewLevel_2"})");
  const auto second = nlohmann::json::parse(raw[1]);
  EXPECT_DOUBLE_EQ(second["t"].get<double>(), 1.0);
  EXPECT_EQ(second["event"], "say \"hi\"");
  EXPECT_EQ(nlohmann::json::parse(raw[2])["event"], "EndTutor");
}

TEST(Analytics, WithoutADataFolderNothingIsWritten) {
  ScratchDir dir;
  const fs::path cwd = fs::current_path();
  // A log written to a relative path would land in the scratch folder, where the emptiness check
  // finds it.
  fs::current_path(dir.path);
  {
    engine::World w;  // dataDir ""
    analytics::LogEvent("WallDisable");
    EXPECT_EQ(analytics::LoggedEvents(), (std::vector<std::string>{"WallDisable"}));
  }
  // The working directory belongs to the whole process, so it is put back for later tests and
  // before the scratch folder is removed.
  fs::current_path(cwd);
  EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(Analytics, DependencyCheckEndsOnAWorkerThread) {
  ScratchDir dir;
  engine::WorldOptions opts;
  opts.dataDir = dir.path.string();
  engine::World w(opts);
  EXPECT_FALSE(analytics::DefaultApp().valid) << "not valid before the check";
  // The promise carries the thread id and the validity seen inside the callback back to the test,
  // and get() blocks until the callback has run. The app must already be valid at that point, not
  // just afterwards.
  std::promise<std::pair<std::thread::id, bool>> result;
  analytics::CheckAndFixDependencies([&](analytics::DependencyStatus s) {
    EXPECT_EQ(s, analytics::DependencyStatus::Available);
    result.set_value({std::this_thread::get_id(), analytics::DefaultApp().valid});
  });
  auto [thread, validThere] = result.get_future().get();
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_TRUE(validThere);
  EXPECT_TRUE(analytics::DefaultApp().valid);
}

TEST(Analytics, UnusableDataFolderFailsTheCheckButEventsStayInMemory) {
  ScratchDir dir;
  // The temporary stream closes at the end of the statement, so the file exists before the world
  // is made.
  std::ofstream(dir.path / "file") << "x";
  engine::WorldOptions opts;
  opts.dataDir = (dir.path / "file").string();  // a file where the folder should be
  engine::World w(opts);
  std::promise<analytics::DependencyStatus> status;
  analytics::CheckAndFixDependencies([&](analytics::DependencyStatus s) { status.set_value(s); });
  EXPECT_EQ(status.get_future().get(), analytics::DependencyStatus::UnavailableMissing);
  EXPECT_FALSE(analytics::DefaultApp().valid);
  EXPECT_STREQ(analytics::StatusName(analytics::DependencyStatus::UnavailableMissing),
               "UnavailableMissing");
  testing::internal::CaptureStderr();
  analytics::LogEvent("a");
  analytics::LogEvent("b");
  const std::string err = testing::internal::GetCapturedStderr();
  // Two events fail to be written but only one line reaches stderr: the problem is reported once,
  // not for each event.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(analytics::LoggedEvents(), (std::vector<std::string>{"a", "b"}));
}

TEST(Analytics, WorldWaitsForARunningCheck) {
  // Declared outside the world's scope because the worker writes to it while the world is being
  // destroyed, and atomic because two threads use it.
  std::atomic<bool> finished{false};
  {
    engine::World w;
    analytics::CheckAndFixDependencies([&](analytics::DependencyStatus) {
      // The delay makes the scope end while the callback is still running, so the flag is set in
      // time only if the world's destructor waits for it.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      finished = true;
    });
  }
  EXPECT_TRUE(finished);
}

// ---------------------------------------------------------------------------------------------
// Store review.

TEST(Review, RequestThenLaunchCompleteOnLaterFramesAndAreCounted) {
  engine::World w;
  auto client = review::CreateClient();
  auto request = client->RequestReviewFlow();
  EXPECT_FALSE(request->IsDone());
  RunFrames(w, 1);
  ASSERT_TRUE(request->IsDone());
  EXPECT_FALSE(request->error);
  auto launch = client->LaunchReviewFlow(request->info);
  EXPECT_FALSE(launch->IsDone());
  RunFrames(w, 1);
  EXPECT_TRUE(launch->IsDone());
  EXPECT_FALSE(launch->error);

  // No frame runs after this request, yet it is counted: requests count when made, not when
  // completed.
  review::CreateClient()->RequestReviewFlow();  // each request with its own client
  EXPECT_EQ(review::RequestCount(), 2);
  EXPECT_EQ(review::LaunchCount(), 1);
}

TEST(Review, FailuresEndWithAnError) {
  engine::World w;
  auto client = review::CreateClient();
  auto bogus = client->LaunchReviewFlow(review::ReviewInfo{});  // no request gave it
  // Set after the bogus launch, so that launch fails because of its empty info, while the request
  // below fails because of this switch. Both still finish on the next frame, with the error set.
  w.Get<engine::ReviewService>().SetRequestsFail(true);
  auto refused = client->RequestReviewFlow();
  RunFrames(w, 1);
  EXPECT_TRUE(bogus->IsDone() && bogus->error);
  EXPECT_TRUE(refused->IsDone() && refused->error);
}

TEST(Review, CountsArePerWorld) {
  {
    engine::World w;
    review::CreateClient()->RequestReviewFlow();
    EXPECT_EQ(review::RequestCount(), 1);
  }
  engine::World fresh;
  EXPECT_EQ(review::RequestCount(), 0);
}
