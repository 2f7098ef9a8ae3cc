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
  // Every leaf that came into the game since it started: each level's leaves (counted on the
  // level's first frame, once its systems have emitted them, or as they are restored from
  // the saved game) and the leaves of tied bags restored with a level. The leaves lying in a
  // level when the next one replaces it are leavesLeftBehind. At every frame boundary:
  //   lying + bag + tied bags + sold + eaten + left behind == spawned + the bag's restored
  // (MoneyManager counts the sold and eaten ones, BagManager the bag's restored leaves).
  long long leavesSpawned = 0;
  long long leavesLeftBehind = 0;

  void SetupSectors(const std::vector<Ref<Sector>>& newSectors, float heigh);
  void CombineAllParticles();
  // A new array on every call: every set system of every set sector, in level order.
  std::vector<Ref<ParticleSystem>> GetAllParticles() const { return _allParticles; }
  // Removes every leaf of the level at the next particle update (a debug operation).
  void TestCompleteLevel();
  // The completion test of one frame of dt seconds (the per-frame step).
  void UpdateCompletion(float dt);

  // Seconds played on this level until it was found clean, earlier runs of the game included.
  float PlaySeconds() const { return _playSeconds; }
  // The seconds played on this level in earlier runs (from the save record), after SetupSectors.
  // A level that the first completion test finds clean was finished in those runs: its time
  // stays theirs, without the test's wait.
  void RestorePlaySeconds(float seconds);

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  float _playSeconds = 0;
  float _playedBefore = 0;
  bool _tested = false;  // the completion test has run on this level
};

}  // namespace ms
