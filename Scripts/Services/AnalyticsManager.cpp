/*
 * Forwards event names unchanged to the platform's analytics call, and on destruction clears the
 * shared instance only if it still points here.
 */
#include "Scripts/Services/AnalyticsManager.h"

#include "platform/analytics.h"

namespace ms {

AnalyticsManager* AnalyticsManager::Instance = nullptr;

void AnalyticsManager::OnCreate() { Instance = this; }

void AnalyticsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void AnalyticsManager::LogEvent(const std::string& name) { analytics::LogEvent(name); }

}  // namespace ms
