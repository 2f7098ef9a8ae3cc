#pragma once
// Two small helpers on 3-vectors used by the player and the rake.
#include <cmath>

#include "platform/math.h"

namespace ms {

struct Vector3Extensions {
  // Each component rounded down to a multiple of 0.1: floor(10 c) / 10 (-0.05 gives -0.1).
  static Vec3 FloorToTenth(Vec3 v) {
    return Vec3(std::floor(v.x * 10.f) / 10.f, std::floor(v.y * 10.f) / 10.f,
                std::floor(v.z * 10.f) / 10.f);
  }
  // The horizontal part (x, 0, z).
  static Vec3 Flatten(Vec3 v) { return Vec3(v.x, 0.f, v.z); }
};

}  // namespace ms
