#include "Scripts/Services/MediationStarter.h"

#include <cstdio>

namespace ms {

MediationStarter* MediationStarter::instance = nullptr;
std::shared_ptr<ads::Manager> MediationStarter::_manager;

void MediationStarter::OnCreate() {
  if (!instance) instance = this;
  if (!Object().ParentObject()) Object().KeepAcrossSceneLoads();
  InitializeAds();
}

void MediationStarter::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void MediationStarter::InitializeAds() {
  ads::ManagerBuilder builder = ads::CreateManagerBuilder();
  // The listeners may answer after this component is gone: they go through a checked handle.
  Ref<MediationStarter> self(this);
  _consentFlow = std::make_shared<ads::ConsentFlow>(true, [self](ads::ConsentStatus s) {
    if (MediationStarter* m = self.Get()) m->IsConsentObtained = s == ads::ConsentStatus::Obtained;
  });
  builder.WithConsentFlow(_consentFlow).WithInitializationListener([self] {
    if (MediationStarter* m = self.Get()) m->SetUpAnalytics();
  });
  _manager = builder.Build();
}

void MediationStarter::SetUpAnalytics() {
  // The check finishes on a worker thread: it only touches the shared state it was given.
  std::shared_ptr<AnalyticsState> state = app;
  analytics::CheckAndFixDependencies([state](analytics::DependencyStatus status) {
    if (status == analytics::DependencyStatus::Available) {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->app = analytics::DefaultApp();
    } else {
      std::fprintf(stderr, "analytics: could not resolve all dependencies: %s\n",
                   analytics::StatusName(status));
    }
  });
}

analytics::App MediationStarter::App() const {
  std::lock_guard<std::mutex> lock(app->mutex);
  return app->app;
}

}  // namespace ms
