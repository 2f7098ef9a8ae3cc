#pragma once
// The player options of the menu: look sensitivity and field of view on sliders, inverted
// look, the 30 / 60 frame rate and the colour-blind crosshair on toggle buttons. The widgets
// show the stored options when the menu starts and write every change back to the
// preferences store at once (the front end reads them every frame); Save() flushes the store,
// which the menu does when it closes.
#include "platform/localization.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class PlayerOptionsUI : public Component {
 public:
  Ref<Slider> lookSensitivity;       // Options' range, 0.2 .. 3
  Ref<Text> lookSensitivityValue;    // "1.00"
  Ref<Slider> fieldOfView;           // 50 .. 90 degrees
  Ref<Text> fieldOfViewValue;        // "60"
  Ref<Button> invertLook;
  Ref<Localize> invertLookCaption;   // "On" / "Off"
  Ref<Button> frameRate;
  Ref<Text> frameRateCaption;        // "30" / "60"
  Ref<Button> colorBlindCrosshair;
  Ref<Localize> colorBlindCaption;   // "On" / "Off"

  // Shows the stored options on the widgets (writes nothing back).
  void Refresh();
  void SetLookSensitivity(float v);
  void SetFieldOfView(float degrees);
  void ToggleInvertLook();
  void ToggleFrameRate();
  void ToggleColorBlindCrosshair();
  // Flushes the preferences store.
  static void Save();

  void OnStart() override;
  void OnDestroy() override;

 private:
  SubscriptionId lookSub_ = 0, fovSub_ = 0;
  Ref<Slider> lookBound_, fovBound_;  // the sliders subscribed to
};

}  // namespace ms
