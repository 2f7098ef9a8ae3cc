#pragma once
// Where something lies from the player: the distance on the ground and an arrow of eight
// directions relative to the way the player faces, and where a world point falls on the screen
// (clamped to the screen's edge when it is off screen or behind). Free functions, no state.
#include <string>

#include "platform/math.h"

namespace ms {

class Sector;

namespace wayfinding {

// One of "↑ ↗ → ↘ ↓ ↙ ← ↖" for a direction on the screen (x right, y up); "↑" for a zero one.
const char* ArrowFor(Vec2 dir);

struct Bearing {
  float distance = 0;    // metres on the ground plane to the target (0 inside a sector)
  const char* arrow = "";  // the direction from the player's facing ("↑" straight ahead)
  bool inside = false;   // the player stands in the sector
};
// From a body at `from` facing `forward` (its height ignored) to a point.
Bearing BearingTo(Vec3 from, Vec3 forward, Vec3 target);
// To a sector: the nearest point of its trigger box, or its origin without one.
Bearing BearingToSector(Vec3 from, Vec3 forward, const Sector& sector);

struct ScreenPoint {
  Vec2 offset{0};       // reference-canvas units from the screen's centre (y up)
  bool onScreen = false;  // in front of the camera and inside the screen's edge margin
  Vec2 direction{0, 1};   // from the centre towards the point (unit length)
};
// Where `target` appears through the main camera on a canvas of `canvasSize` (reference units),
// kept `margin` units inside the screen's edge. Without a camera: the centre, off screen.
ScreenPoint ProjectToScreen(Vec3 target, Vec2 canvasSize, float margin);

}  // namespace wayfinding
}  // namespace ms
