/*
 * Ties a button to the consent form. Each answer from the form goes both to the shared flag in
 * MediationStarter and to the button's interactable state, and the start step sets the button from
 * that same flag.
 */
#include "Scripts/Services/ConsentController.h"

#include "Scripts/Services/MediationStarter.h"

namespace ms {

void ConsentController::OnStart() {
  BindButton();
  if (Button* b = privacyButton.Get())
    b->interactable = !MediationStarter::instance || MediationStarter::instance->IsConsentObtained;
}

void ConsentController::OnDestroy() { Unbind(); }

void ConsentController::BindButton() {
  Button* b = privacyButton.Get();
  // A button that is already bound is left alone, so repeated calls can't make one click open the
  // form twice.
  if (!b || _boundButton == b) return;
  Unbind();
  _clickSub = b->onClick.Add([this] { ShowPrivacyOptionsForm(); });
  _boundButton = Ref<Button>(b);
}

void ConsentController::Unbind() {
  if (Button* old = _boundButton.Get()) old->onClick.Remove(_clickSub);
  _boundButton.Reset();
}

void ConsentController::ShowPrivacyOptionsForm() {
  // The answer may come after this component is gone, so the button is reached through a checked
  // reference.
  Ref<ConsentController> self(this);
  _flow = std::make_shared<ads::ConsentFlow>(true, [self](ads::ConsentStatus s) {
    const bool obtained = s == ads::ConsentStatus::Obtained;
    if (MediationStarter::instance) MediationStarter::instance->IsConsentObtained = obtained;
    if (ConsentController* c = self.Get())
      if (Button* b = c->privacyButton.Get()) b->interactable = obtained;
  });
  ads::ShowConsentForm(_flow);
}

}  // namespace ms
