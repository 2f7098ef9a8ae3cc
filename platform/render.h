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
