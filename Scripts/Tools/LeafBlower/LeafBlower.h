#pragma once
// The leaf blower: while the button is held, every leaf in a cone ahead of the nozzle that is
// not shielded by an obstacle gets a horizontal push away from the nozzle and a lift, both
// fading with the squared distance to nothing at blowRadius. The Blow sound runs while
// blowing and is stopped at once when blowing ends or the blower is put away.
//
// Shielding costs a ray only where it can happen: once a frame the blower asks which
// obstacles lie within its reach (their boxes), and a leaf in the cone gets its ray only when
// the line from the nozzle to it crosses one of those boxes; on an open lawn no ray is cast.
#include <vector>

#include "platform/math.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace ms {

class LeafBlower : public Component {
 public:
  Ref<Transform> nozzle;
  float blowForce = 50;
  float blowRadius = 10;
  float blowAngle = 35;  // half-angle, degrees
  float liftForce = 15;
  LayerMask obstacleLayer = LayerMask::All();
  std::vector<Ref<ParticleSystem>> leafSystems;  // read in place; changed leaves written back

  void SetLeafBlower(const std::vector<Ref<ParticleSystem>>& systems);
  void SetLeafBlower(const std::vector<ParticleSystem*>& systems);
  // One frame of blowing.
  void BlowLeaves();
  bool IsBlowing() const { return _isBlowing; }

  void OnUpdate() override;
  void OnDisable() override;

 private:
  struct Gust;
  int PushFours(const Gust& g, ParticleSystem& ps);

  bool _isBlowing = false;
  std::vector<WorldBox> _obstacles;  // this frame's obstacles within reach
  std::vector<WorldBox> _padded;     // the same, grown by the shielding test's pad
  std::vector<int> _near;            // one system's leaves within reach, this frame (without SSE)
};

}  // namespace ms
