#pragma once
// One sector of a level: its leaf systems, how much of its leaves has been collected, the
// rewards its progress has reached, whether the player stands in it (its trigger volume),
// the save and restore of its leaf positions, and the respawn of its remaining leaves.
//
// Progress = max(initialLeafCount - lying, 0) / initialLeafCount, where lying counts the live
// particles without the collected mark, and initialLeafCount is the sector data's leaf count
// when above 0, else the systems' capacity. Checked ten times a second from 1.5 s on.
#include <memory>
#include <vector>

#include "Scripts/Save/SaveData.h"
#include "Scripts/Sectors/Sectors/SectorData.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace ms {

class Sector : public Component {
 public:
  std::vector<Ref<ParticleSystem>> _particles;
  std::shared_ptr<const SectorData> _sectorData;
  int initialLeafCount = 0;
  float _lastReportedProgress = 0;
  float _checkTimer = 0;
  float _lifeTime = 0;
  std::vector<const SectorReward*> _claimedRewards;  // by identity
  int _playerCollisions = 0;
  bool _isFirstCheck = true;

  const SectorData* GetSectorData() const { return _sectorData.get(); }
  // One key for the whole game ("IsSectorFirstCompleted", an int; absent reads as true).
  static bool IsSectorFirstCompleted();
  static void SetIsSectorFirstCompleted(bool v);
  static constexpr const char* kFirstCompletedKey = "IsSectorFirstCompleted";

  float GetCollectionProgress();
  // The progress the sector would have with `lying` leaves lying (for a pass that has just
  // counted them itself).
  float ProgressWithLying(int lying) const;
  const std::vector<Ref<ParticleSystem>>& GetParticles() const { return _particles; }
  SectorSaveData GetSectorSaveData();
  void LoadSectorState(const SectorSaveData& data);
  void RespawnRemainingLeaves();
  // Live leaves without the collected mark, over the sector's systems.
  int LyingLeafCount() const;
  // Leaves of the sector's systems that came into the game and are not yet counted as such
  // (SectorsManager::leavesSpawned): the leaves each system emitted when it started, except
  // for systems whose leaves were restored from the saved game (counted as they were).
  // Returns them once; later calls return 0.
  long long TakeUncountedLeaves();
  // Systems restored from the saved game by LoadSectorState (their leaves already counted).
  size_t restoredSystems = 0;
  bool leavesCounted = false;

  // Runs one progress check now (the per-frame step calls it every 0.1 s).
  void CheckProgress();

  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerLeave(Collider& other) override;
};

}  // namespace ms
