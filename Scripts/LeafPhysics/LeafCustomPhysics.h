#pragma once
// Moves the leaves of one leaf system that tools have set in motion: gravity, horizontal
// drag, bounces off walls and landing on the ground. Leaves at rest or taken by a tool cost a
// colour test and a velocity read; only moving leaves cast rays (two at most each frame).
// A moving leaf outside the level's playable bounds is put back on the ground (the "Ground"
// layer) of its system's area, where no solid of groundLayer covers it.
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace ms {

class LeafCustomPhysics : public Component {
 public:
  Ref<ParticleSystem> leafSystem;
  float gravity = 15;
  float drag = 4;
  LayerMask groundLayer = LayerMask::All();
  int leavesPutBack = 0;  // leaves brought back onto the level so far

  void OnAfterUpdate() override;

  // One pass over the system's leaves with frame time dt (the after-frame step).
  void Step(float dt);
};

}  // namespace ms
