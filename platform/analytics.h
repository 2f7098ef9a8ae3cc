#pragma once
// The analytics service (a local stand-in): named events go to <data-dir>/analytics.jsonl,
// one line each: {"t":12.5,"event":"NewLevel_2"} (t = game seconds since start).
#include <functional>
#include <string>
#include <vector>

namespace ms::analytics {

enum class DependencyStatus { Available, UnavailableMissing, UnavailableOther };

// Checks the service's dependencies on a worker thread; `done` runs on that thread.
void CheckAndFixDependencies(std::function<void(DependencyStatus)> done);
const char* StatusName(DependencyStatus s);
// A handle to the default application, valid once the dependencies were checked.
struct App {
  bool valid = false;
};
App DefaultApp();
// Logs one event by name.
void LogEvent(const std::string& name);
// Every event logged in this run, in order (for the state dump).
const std::vector<std::string>& LoggedEvents();

}  // namespace ms::analytics
