// The analytics stand-in.
#include "engine/services/analytics_service.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace ms::engine {
namespace {
// The service whose check runs on this thread (DefaultApp from the `done` continuation).
thread_local const AnalyticsService* tChecking = nullptr;
}  // namespace

// The data folder is copied here, so a later change to the world's options does not move the sink,
// and RunCheck on a worker needs nothing from the world.
AnalyticsService::AnalyticsService()
    : world_(&World::Current()), dataDir_(world_->Options().dataDir) {}

// The checks capture `this`, so each worker has to end before the members go. A `done` that blocks
// holds up the destruction.
AnalyticsService::~AnalyticsService() {
  for (std::thread& t : workers_)
    if (t.joinable()) t.join();
}

std::string AnalyticsService::SinkPath() const {
  return dataDir_.empty() ? std::string() : (std::filesystem::path(dataDir_) / "analytics.jsonl").string();
}

analytics::DependencyStatus AnalyticsService::RunCheck() const {
  // The local sink needs a data folder it can write to (none when kept in memory).
  if (dataDir_.empty()) return analytics::DependencyStatus::Available;
  // The non-throwing overloads matter because an exception leaving a worker thread would end the
  // process. A failed creation shows up in the folder test that follows.
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);
  if (!std::filesystem::is_directory(dataDir_, ec))
    return analytics::DependencyStatus::UnavailableMissing;
  if (::access(dataDir_.c_str(), W_OK) != 0) return analytics::DependencyStatus::UnavailableOther;
  return analytics::DependencyStatus::Available;
}

void AnalyticsService::CheckDependencies(std::function<void(analytics::DependencyStatus)> done) {
  auto check = [this, done = std::move(done)] {
    const analytics::DependencyStatus s = RunCheck();
    // Stored before `done` runs, so that Checked and Status already give this result inside the
    // continuation.
    status_.store(static_cast<int>(s));
    tChecking = this;
    if (done) done(s);
    tChecking = nullptr;
  };
#ifdef __EMSCRIPTEN__
  check();  // the browser build has no threads; the check is a few file-system calls
#else
  workers_.emplace_back(std::move(check));
#endif
}

// The event goes to memory first, so Events stays complete even when the sink cannot be opened.
void AnalyticsService::LogEvent(const std::string& name) {
  events_.push_back(name);
  if (dataDir_.empty() || sinkFailed_) return;
  if (!sink_.is_open()) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    sink_.open(SinkPath(), std::ios::app);
    if (!sink_) {
      // One failed open turns the sink off for good, so the message is printed once and not per
      // event.
      sinkFailed_ = true;
      std::fprintf(stderr, "%s: cannot open for appending; analytics events stay in memory\n",
                   SinkPath().c_str());
      return;
    }
  }
  // Game seconds to the millisecond: 12.5, not 12.500000223517418.
  const double t = std::round(world_->Time() * 1000.0) / 1000.0;
  // The name passes through the JSON writer so that quotes and line breaks in it are escaped and
  // each event stays on one line.
  sink_ << "{\"t\":" << nlohmann::json(t).dump() << ",\"event\":" << nlohmann::json(name).dump()
        << "}\n";
  sink_.flush();
}

}  // namespace ms::engine

namespace ms::analytics {
namespace {
engine::AnalyticsService& Service() {
  return engine::World::Current().Get<engine::AnalyticsService>();
}
}  // namespace

void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  Service().CheckDependencies(std::move(done));
}

const char* StatusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  return "Unknown";
}

App DefaultApp() {
  // Inside `done` the service comes from the thread's own pointer, elsewhere from the current
  // world. Checked is needed as well because Status gives 0 both before a check has finished and
  // for the enum value 0.
  const engine::AnalyticsService* s = engine::tChecking ? engine::tChecking : &Service();
  return App{s->Checked() && s->Status() == DependencyStatus::Available};
}

void LogEvent(const std::string& name) { Service().LogEvent(name); }

const std::vector<std::string>& LoggedEvents() { return Service().Events(); }

}  // namespace ms::analytics
