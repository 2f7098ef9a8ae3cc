#pragma once
// Player options kept in the preferences store, for the menu to show and change. The front end
// reads them every frame, so a change takes effect at once; Prefs::Save() keeps it.
//
//   key                   type   default  range / meaning
//   "LookSensitivity"     float  1        0.2 .. 3, multiplies mouse, touch and stick look
//   "InvertLookY"         int    0        1: moving up looks down
//   "FieldOfView"         float  60       50 .. 90 degrees (vertical), the game's view at 60
//   "FrameRate"           int    30       30 or 60 frames per second (the window's pacing)
//   "ColorBlindCrosshair" int    0        1: the crosshair also changes shape (ring: on target,
//                                          cross: not) and uses blue / orange
#include "platform/prefs.h"

namespace ms::Options {

inline constexpr const char* kLookSensitivityKey = "LookSensitivity";
inline constexpr const char* kInvertLookYKey = "InvertLookY";
inline constexpr const char* kFieldOfViewKey = "FieldOfView";
inline constexpr const char* kFrameRateKey = "FrameRate";
inline constexpr const char* kColorBlindCrosshairKey = "ColorBlindCrosshair";

inline constexpr float kDefaultLookSensitivity = 1.f, kMinLookSensitivity = 0.2f, kMaxLookSensitivity = 3.f;
inline constexpr float kDefaultFieldOfView = 60.f, kMinFieldOfView = 50.f, kMaxFieldOfView = 90.f;
inline constexpr int kDefaultFrameRate = 30;

// Stored values, clamped into their ranges (a stored value out of range reads clamped).
float LookSensitivity();
bool InvertLookY();
float FieldOfView();
int FrameRate();            // 30 or 60 (anything else stored reads as the nearer one)
bool ColorBlindCrosshair();

void SetLookSensitivity(float v);
void SetInvertLookY(bool on);
void SetFieldOfView(float degrees);
void SetFrameRate(int fps);
void SetColorBlindCrosshair(bool on);

}  // namespace ms::Options
