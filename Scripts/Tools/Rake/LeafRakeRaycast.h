#pragma once
// The rake: while the view rests on walkable floor within reach the head sits on the aimed
// point; a press drags it `scrapeDistance` toward the player over `pullTime` and back over
// `returnTime`, flinging the leaves near the head toward the player during the drag. The
// scrape is laid out in the body's frame, so it turns and moves with the player.
#include <vector>

#include "platform/math.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace ms {

class LeafRakeRaycast : public Component {
 public:
  Ref<Transform> playerCamera;
  Ref<Transform> playerRoot;
  Ref<Transform> rakeVisual;
  Ref<Transform> rakeRestingPos;
  float rakeMaxAimDistance = 5;
  LayerMask groundLayer = LayerMask::All();
  float scrapeDistance = 2;
  float pullTime = 0.4f;
  float returnTime = 0.3f;
  float rakeRadius = 1;
  float pullForce = 35;
  std::vector<Ref<ParticleSystem>> leafSystems;  // read in place; changed leaves written back
  bool isScraping = false;
  bool canRake = false;
  Vec3 lastHitPointOnFloor{0};
  RaycastHit aimingHit;

  void SetLeafRakeRaycast(const std::vector<Ref<ParticleSystem>>& systems);
  void SetLeafRakeRaycast(const std::vector<ParticleSystem*>& systems);
  void HandleAimingAndTransitions();
  Routine RakeScrapeRoutine();
  // Puts the head on the floor under `targetWorldPos` with the body's rotation × `localRot`.
  void UpdateRakeTransformOnFloor(Vec3 targetWorldPos, Quat localRot);
  // One frame of pulling the leaves within rakeRadius of the head along `pullDir`.
  void SuckLeavesToActiveRake(Vec3 currentRakeFloorPoint, Vec3 pullDir);

  // Walkable for the rake: the normal's dot product with world up is above 0.7 (the surface
  // tilts less than about 45.6 degrees); exactly 0.7 is not floor.
  static bool IsFloorNormal(Vec3 normal);

  void OnUpdate() override;
  void OnDisable() override;

 private:
  RoutineId scrapeId_ = 0;
};

}  // namespace ms
