#pragma once
// Settles leaves onto the ground by ray casts: every leaf of a level shortly after it is
// loaded, and a sector's new leaves after a respawn. A settled leaf lies 0.01 to 0.02 above
// the surface under it, tilted to the surface, keeping its own spin.
//
// The settling height h: each leaf looks for ground with a ray from h above it to h below it.
// A leaf that would lie inside or under a solid on `solidLayer` is put on free ground of its
// own system's area instead.
//
// A level's leaves are settled in one frame, 0.5 s after the level is loaded; the ground under
// them is looked up ahead during that half second, a share each frame, so that the settling
// frame itself does not stall on a hundred thousand leaves. The settle takes a leaf's ground
// from that look only while the leaf lies exactly where it lay when it was looked up and the
// ground is where it was; any other leaf looks again then. The result is that of settling every
// leaf at once in that frame.
#include <cstdint>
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
  // How many leaves of the last level settle took their ground from the look ahead (the
  // others looked again as they settled); for tests and measurements.
  int SettledFromLookAhead() const { return _fromLookAhead; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  // One leaf's ground as looked up ahead of the settle (56 bytes a leaf, for half a second).
  struct Look {
    enum State : std::uint8_t { LookAgain, NoGround, Ground };
    Vec3 from{0}, rotationFrom{0};  // the leaf's position and rotation when looked up
    float groundY = 0;              // the ground straight under it (the hit's x and z are its own)
    Vec3 normal{0};
    Vec3 rotation{0};               // its rotation tilted to that ground
    State state = LookAgain;
  };
  struct SystemLooks {
    Ref<ParticleSystem> system;
    std::vector<Look> looks;  // by particle index; fewer while the look ahead runs
  };
  Routine LookAhead(int generation, float hight);
  void DropLeavesToGround(ParticleSystem* leafSystem, float hight, const std::vector<Look>* looks);
  bool GroundUnchanged();

  int _generation = 0;            // one per SetLeafDropper: an older look ahead stops
  float _lookHeight = 0;
  std::vector<SystemLooks> _ahead;
  std::vector<WorldBox> _groundThen, _groundNow, _solids;
  int _fromLookAhead = 0;
};

}  // namespace ms
