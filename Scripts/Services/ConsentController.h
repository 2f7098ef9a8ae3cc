#pragma once
// The privacy button: reopens the consent form; usable only while consent is obtained.
#include <memory>

#include "platform/ads.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class ConsentController : public Component {
 public:
  Ref<Button> privacyButton;  // Menu/Privacy

  void ShowPrivacyOptionsForm();
  // Binds privacyButton (a later assignment can call it again; it binds once per button).
  void BindButton();

  void OnStart() override;
  void OnDestroy() override;

 private:
  void Unbind();
  std::shared_ptr<ads::ConsentFlow> _flow;
  Ref<Button> _boundButton;
  SubscriptionId _clickSub = 0;
};

}  // namespace ms
