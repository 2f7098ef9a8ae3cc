#pragma once
// Settles leaves onto the ground by ray casts: every leaf of a level shortly after it is
// loaded, and a sector's new leaves after a respawn. A settled leaf lies 0.01 to 0.02 above
// the surface under it, tilted to the surface, keeping its own spin.
//
// The settling height h: each leaf looks for ground with a ray from h above it to h below it.
// A leaf that would lie inside or under a solid on `solidLayer` is put on free ground of its
// own system's area instead.
#include <vector>

#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace ms {

class LeafDropper : public Component {
 public:
  static LeafDropper* Instance;

  float raycastBase = 2;        // used when a level gives no drop height (0)
  float raycastFromData = 0.2f;  // used for a level restored from the save record
  LayerMask groundLayer = LayerMask::All();
  LayerMask solidLayer = LayerMask::None();  // none: no leaf is moved off a solid
  std::vector<Ref<ParticleSystem>> leafsSystem;
  float raycastTemp = 0;

  // Chooses the settling height, keeps the systems and starts the settle routine.
  void SetLeafDropper(const std::vector<Ref<ParticleSystem>>& particleSystems, float height,
                      bool isFromData);
  // The settle routine: end of this frame, 0.5 s more, then every held system.
  Routine Drop(float hight);
  // Settles every live particle (marked or not) of one system at once.
  void DropLeavesToGround(ParticleSystem* leafSystem, float hight);

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace ms
