#pragma once
// Emptying the bag at a trash can: while the player looks at a can within reach and holds the
// action button, the bag drains at its tier's rate and each drained leaf is paid. Stepped by
// the hand vacuum (TrashUpdate), so it works only while the hand is the active tool.
#include <vector>

#include "platform/math.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace ms {

class VisualFlyingLeaf;

class TrashInteraction : public Component {
 public:
  float interactionRange = 4;
  LayerMask trashCanLayer = LayerMask::None();
  std::vector<const Template*> leafPrefabs;  // each carries a VisualFlyingLeaf
  Ref<Transform> leafSpawnPoint;
  Ref<Transform> _cameraTr;
  int poolSize = 30;
  float spawnRate = 0.05f;
  Vec3 _yOffset{0, 0.8f, 0};

  void TrashUpdate();
  // Stops a running disposal and frees the tools it held (the hand was put away).
  void EndDisposal();
  bool Disposing() const { return disposing_; }
  void ProcessDisposal(Vec3 targetTrashPos);
  void SpawnVisualLeaf(Vec3 targetPos);

  float DrainAccumulator() const { return drainAccumulator; }
  const std::vector<Ref<VisualFlyingLeaf>>& LeafPool() const { return leafPool; }

  void OnStart() override;

 private:
  std::vector<Ref<VisualFlyingLeaf>> leafPool;
  float visualSpawnTimer = 0;
  float drainAccumulator = 0;
  bool disposing_ = false;
};

}  // namespace ms
