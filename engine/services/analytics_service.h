#pragma once
// The analytics stand-in of a world (platform/analytics.h): events kept in memory for the
// state dump and appended to <data-dir>/analytics.jsonl as {"t":<game seconds>,"event":"..."}
// (the file is opened on the first event; none when the data folder is ""). The dependency
// check runs on a worker thread, joined when the world goes; only the dependency status is
// shared with that thread.
#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "platform/analytics.h"

namespace ms::engine {

class AnalyticsService : public Service {
 public:
  AnalyticsService();
  ~AnalyticsService() override;  // waits for the dependency checks

  // Starts a dependency check; `done` runs on the worker thread.
  void CheckDependencies(std::function<void(analytics::DependencyStatus)> done);
  // Whether a check has finished, and with which status (safe from any thread).
  bool Checked() const { return status_.load() >= 0; }
  analytics::DependencyStatus Status() const {
    return static_cast<analytics::DependencyStatus>(status_.load() < 0 ? 0 : status_.load());
  }

  void LogEvent(const std::string& name);
  const std::vector<std::string>& Events() const { return events_; }
  // The sink file ("" when events are kept in memory only).
  std::string SinkPath() const;

 private:
  analytics::DependencyStatus RunCheck() const;

  World* world_;
  std::string dataDir_;
  std::atomic<int> status_{-1};
  std::vector<std::thread> workers_;
  std::vector<std::string> events_;
  std::ofstream sink_;
  bool sinkFailed_ = false;
};

}  // namespace ms::engine
