/*
 * Ties the option widgets to the stored Options values. A slider event or a button call goes
 * through a setter that writes the option, then Refresh() reads the options back and redraws the
 * widgets. Starting sets the slider ranges, shows the values and only then subscribes; destruction
 * undoes the subscriptions.
 */
#include "Scripts/UI/PlayerOptionsUI.h"

#include <cmath>
#include <string>

#include "Scripts/UI/TextFormat.h"
#include "platform/options.h"
#include "platform/prefs.h"

namespace ms {

namespace {
const char* OnOff(bool on) { return on ? "On" : "Off"; }
}  // namespace

void PlayerOptionsUI::OnStart() {
  // The range goes in before Refresh(), so the stored value is placed on the slider's final scale.
  if (Slider* s = lookSensitivity.Get()) {
    s->minValue = Options::kMinLookSensitivity;
    s->maxValue = Options::kMaxLookSensitivity;
  }
  if (Slider* s = fieldOfView.Get()) {
    s->minValue = Options::kMinFieldOfView;
    s->maxValue = Options::kMaxFieldOfView;
  }
  Refresh();
  // Subscribed after the values are shown, so showing them writes nothing back.
  if (Slider* s = lookSensitivity.Get(); s && !lookBound_) {
    // The callback holds a bare this, so OnDestroy() has to remove it before the component goes.
    lookSub_ = s->onValueChanged.Add([this](float v) { SetLookSensitivity(v); });
    lookBound_ = s;
  }
  if (Slider* s = fieldOfView.Get(); s && !fovBound_) {
    fovSub_ = s->onValueChanged.Add([this](float v) { SetFieldOfView(v); });
    fovBound_ = s;
  }
}

void PlayerOptionsUI::OnDestroy() {
  // Unsubscribes from the slider recorded at subscription, not from the public field, which may
  // have been reassigned since.
  if (Slider* s = lookBound_.Get()) s->onValueChanged.Remove(lookSub_);
  if (Slider* s = fovBound_.Get()) s->onValueChanged.Remove(fovSub_);
  lookBound_.Reset();
  fovBound_.Reset();
}

void PlayerOptionsUI::Refresh() {
  const float look = Options::LookSensitivity();
  const float fov = Options::FieldOfView();
  // A notifying set would call SetLookSensitivity() again, which calls Refresh(), and so on in a
  // loop.
  if (lookSensitivity) lookSensitivity->SetValueWithoutNotify(look);
  if (lookSensitivityValue) lookSensitivityValue->text = fmt::F2(look);
  if (fieldOfView) fieldOfView->SetValueWithoutNotify(fov);
  // Rounds to the nearest degree rather than cutting off: 59.6 reads "60".
  if (fieldOfViewValue) fieldOfViewValue->text = std::to_string(static_cast<int>(std::lround(fov)));
  if (invertLookCaption) invertLookCaption->SetTerm(OnOff(Options::InvertLookY()));
  if (frameRateCaption) frameRateCaption->text = std::to_string(Options::FrameRate());
  if (colorBlindCaption) colorBlindCaption->SetTerm(OnOff(Options::ColorBlindCrosshair()));
}

void PlayerOptionsUI::SetLookSensitivity(float v) {
  Options::SetLookSensitivity(v);
  Refresh();
}

void PlayerOptionsUI::SetFieldOfView(float degrees) {
  Options::SetFieldOfView(degrees);
  Refresh();
}

void PlayerOptionsUI::ToggleInvertLook() {
  Options::SetInvertLookY(!Options::InvertLookY());
  Refresh();
}

void PlayerOptionsUI::ToggleFrameRate() {
  // Any stored rate other than 60 becomes 60.
  Options::SetFrameRate(Options::FrameRate() == 60 ? 30 : 60);
  Refresh();
}

void PlayerOptionsUI::ToggleColorBlindCrosshair() {
  Options::SetColorBlindCrosshair(!Options::ColorBlindCrosshair());
  Refresh();
}

void PlayerOptionsUI::Save() { Prefs::Save(); }

}  // namespace ms
