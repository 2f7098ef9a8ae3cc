#pragma once
// Logs named events (no parameters) to the analytics service for the rest of the game.
#include <string>

#include "platform/scene.h"

namespace ms {

class AnalyticsManager : public Component {
 public:
  static AnalyticsManager* Instance;

  void LogEvent(const std::string& name);

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace ms
