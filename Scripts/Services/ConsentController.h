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

 private:
  std::shared_ptr<ads::ConsentFlow> _flow;
  Subscription<> _clickSub;
  Button* _boundButton = nullptr;  // identity only, compared with privacyButton
};

}  // namespace ms
