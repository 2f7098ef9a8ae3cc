// Player options over the preferences store (platform/options.h).
#include "platform/options.h"

#include <cmath>

#include "platform/math.h"

namespace ms::Options {

namespace {
// Swaps NaN and both infinities for the default. It runs before the clamp, so an infinite value
// becomes the default and not the nearest limit.
float Finite(float v, float def) { return std::isfinite(v) ? v : def; }
// Snaps to 30 or 60 with 45 as the lowest rate that goes up: 44 gives 30, 45 gives 60, zero or
// less gives 30.
int NearestRate(int fps) { return fps >= 45 ? 60 : 30; }
}  // namespace

// Checked on reading as well as on writing, since the store can hold a number the setter never
// saw, such as one from an imported progress file.
float LookSensitivity() {
  float v = Finite(Prefs::GetFloat(kLookSensitivityKey, kDefaultLookSensitivity), kDefaultLookSensitivity);
  return math::Clamp(v, kMinLookSensitivity, kMaxLookSensitivity);
}
bool InvertLookY() { return Prefs::GetInt(kInvertLookYKey, 0) != 0; }
float FieldOfView() {
  float v = Finite(Prefs::GetFloat(kFieldOfViewKey, kDefaultFieldOfView), kDefaultFieldOfView);
  return math::Clamp(v, kMinFieldOfView, kMaxFieldOfView);
}
int FrameRate() { return NearestRate(Prefs::GetInt(kFrameRateKey, kDefaultFrameRate)); }
bool ColorBlindCrosshair() { return Prefs::GetInt(kColorBlindCrosshairKey, 0) != 0; }

void SetLookSensitivity(float v) {
  Prefs::SetFloat(kLookSensitivityKey,
                  math::Clamp(Finite(v, kDefaultLookSensitivity), kMinLookSensitivity, kMaxLookSensitivity));
}
void SetInvertLookY(bool on) { Prefs::SetInt(kInvertLookYKey, on ? 1 : 0); }
void SetFieldOfView(float degrees) {
  Prefs::SetFloat(kFieldOfViewKey,
                  math::Clamp(Finite(degrees, kDefaultFieldOfView), kMinFieldOfView, kMaxFieldOfView));
}
void SetFrameRate(int fps) { Prefs::SetInt(kFrameRateKey, NearestRate(fps)); }
void SetColorBlindCrosshair(bool on) { Prefs::SetInt(kColorBlindCrosshairKey, on ? 1 : 0); }

}  // namespace ms::Options
