#pragma once
// Starts the ad layer with its privacy-consent flow and, once the ad layer is up, checks the
// analytics service's dependencies. Records whether consent was obtained. The game never waits
// for either.
#include <memory>
#include <mutex>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/scene.h"

namespace ms {

class MediationStarter : public Component {
 public:
  static MediationStarter* instance;  // the first one created
  static std::shared_ptr<ads::Manager> _manager;

  bool IsConsentObtained = true;

  void InitializeAds();
  void SetUpAnalytics();
  // The analytics handle once the dependency check said ready (invalid before).
  analytics::App App() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  // Written by the dependency check's worker thread, read on the main thread.
  struct AnalyticsState {
    std::mutex mutex;
    analytics::App app;
  };
  std::shared_ptr<AnalyticsState> app = std::make_shared<AnalyticsState>();
  std::shared_ptr<ads::ConsentFlow> _consentFlow;
};

}  // namespace ms
