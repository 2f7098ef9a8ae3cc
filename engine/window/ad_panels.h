#pragma once
// The window's stand-ins for what an ad network would show, installed on the world's ad
// service (engine/services/ads_service.h):
//   - the rewarded video: a full-screen panel "Ad" with a 5-second countdown
//     ("Ad/Countdown", "Ad/Bar") and "Ad/Close". Closing after the countdown reports the
//     reward earned, then closed; closing before it reports closed only.
//   - the consent question on the first start: a small panel "Consent" with "Consent/Accept"
//     (consent obtained) and "Consent/Decline" (denied); the ad service remembers the answer.
// Both panels are widget trees like the game's own, kept across scene loads, and go away
// once answered.
#include "engine/core/world.h"
#include "platform/ads.h"
#include "platform/scene.h"

namespace ms::engine {

class AdsService;

// Sets the ad service's video presenter and consent asker to the panels above.
void InstallAdPanels(AdsService& ads);

// The countdown of an open video panel (on the "Ad" root).
class AdVideoPanel : public Component {
 public:
  static constexpr float kSeconds = 5.f;
  int showId = 0;
  float elapsed = 0;
  bool Done() const { return elapsed >= kSeconds; }
  // Closes the panel: reward earned (when the countdown is over), then closed.
  void Close();
  void OnUpdate() override;
  void Refresh();
};

// Builds the panels (for tests; InstallAdPanels uses them).
GameObject* ShowAdVideoPanel(int showId);
GameObject* ShowConsentPanel(std::function<void(ads::ConsentStatus)> answer);

}  // namespace ms::engine
