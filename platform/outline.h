#pragma once
// An outline highlight drawn around the meshes of its object and children while enabled.
#include "platform/math.h"
#include "platform/scene.h"

namespace ms {

class Outline : public Component {
 public:
  Color color{1.f, 0.85f, 0.2f, 1.f};
  float width = 0.04f;  // world units
};

}  // namespace ms
