#pragma once
// What the renderer draws of the world: lit low-poly shapes on objects. Leaves (particle
// systems), world texts and outlines are drawn from their own components.
#include "platform/math.h"
#include "platform/scene.h"

namespace ms {

enum class ShapeKind { Box, Cylinder, Sphere, Cone, Plane, Leaf };

// A solid shape of size `size` (local units, before the object's scale) centred at `center`.
class ShapeRenderer : public Component {
 public:
  ShapeKind shape = ShapeKind::Box;
  Vec3 center{0};
  Vec3 size{1};
  Color color{0.8f, 0.8f, 0.8f, 1};
};

// The half sizes along the world's axes of the box that holds a shape whose local unit shape
// (-0.5..0.5 on each axis) the matrix `m` places (the object's transform, the shape's centre
// and size): tight for round shapes however they are turned.
inline Vec3 ShapeWorldHalfExtent(const Mat4& m, ShapeKind kind) {
  const Vec3 x(m[0]), y(m[1]), z(m[2]);
  switch (kind) {
    case ShapeKind::Sphere: return 0.5f * glm::sqrt(x * x + y * y + z * z);
    case ShapeKind::Cylinder: return 0.5f * (glm::sqrt(x * x + z * z) + glm::abs(y));
    default: return 0.5f * (glm::abs(x) + glm::abs(y) + glm::abs(z));
  }
}

// A soft round shadow on the ground under an object and its children: the footprint of their
// shapes (seen from above, grown by `spread`), darkest in the middle and fading to nothing at
// its rim. It lies at the lowest point of those shapes, or at the height of `ground` when that
// is set (a tool held in the hand casts onto the ground under the player's feet).
class ContactShadow : public Component {
 public:
  float strength = 0.45f;  // how much of the light the middle takes away, 0..1
  float spread = 1.15f;    // the shadow's size against the shapes' footprint
  Ref<Transform> ground;
};

// Sky and light of the scene (one per scene; defaults when absent).
class Environment : public Component {
 public:
  Color skyTop{0.45f, 0.66f, 0.9f, 1};
  Color skyHorizon{0.93f, 0.86f, 0.72f, 1};
  Vec3 sunDirection{0.4f, -1.f, 0.3f};
  Color sunColor{1.f, 0.95f, 0.85f, 1};
  Color ambient{0.45f, 0.42f, 0.4f, 1};
};

}  // namespace ms
