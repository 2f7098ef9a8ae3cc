#pragma once
// The sectors of the level in play: the combined list of their leaf systems that every leaf
// consumer uses, and the level-completion test (every sector at 0.9999 or more, tested every
// frame from 2 s after the level was set up, once per level).
#include <vector>

#include "platform/particles.h"
#include "platform/scene.h"

namespace ms {

class Sector;
class ScrollSectorsController;

class SectorsManager : public Component {
 public:
  static SectorsManager* Instance;

  std::vector<Ref<Sector>> _sectors;
  std::vector<Ref<ParticleSystem>> _allParticles;
  Ref<ScrollSectorsController> sectorsController;
  bool _isLevelCompleted = false;
  float _lifeTime = 0;
  float Height = 0;

  void SetupSectors(const std::vector<Ref<Sector>>& newSectors, float heigh);
  void CombineAllParticles();
  // A new array on every call: every set system of every set sector, in level order.
  std::vector<Ref<ParticleSystem>> GetAllParticles() const { return _allParticles; }
  // Removes every leaf of the level at the next particle update (a debug operation).
  void TestCompleteLevel();
  // The completion test of one frame of dt seconds (the per-frame step).
  void UpdateCompletion(float dt);

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;
};

}  // namespace ms
