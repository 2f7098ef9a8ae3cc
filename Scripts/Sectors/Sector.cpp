/*
 * Turns the leaf particles still lying into a collected fraction, and that fraction into rewards
 * and HUD updates. OnStart fixes the total; OnUpdate then runs CheckProgress at intervals, which
 * counts the particles, grants each reached reward once and reports rises to SectorUIManager. The
 * first check differs: it grants what a loaded sector has already earned, without the completion
 * panel. Counting, saving and respawning share one collected mark, kept in a particle's start
 * alpha, so a leaf on its way to the bag is already gone for all three.
 */
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/LeafParticles.h"

#include <algorithm>
#include <cstdio>

#include "Scripts/LeafPhysics/LeafDropper.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Sectors/RewardManager.h"
#include "Scripts/Sectors/SectorUIManager.h"
#include "Scripts/Sectors/SectorsManager.h"
#include "Scripts/UI/ScrollSectorsController.h"
#include "Scripts/UI/SectorCompletePanel.h"
#include "platform/prefs.h"

namespace ms {

namespace {
using leaves::kCollectedAlpha;
constexpr float kFirstCheckAfter = 1.5f;
constexpr float kCheckInterval = 0.1f;
}  // namespace

bool Sector::IsSectorFirstCompleted() { return Prefs::GetInt(kFirstCompletedKey, 1) == 1; }
void Sector::SetIsSectorFirstCompleted(bool v) { Prefs::SetInt(kFirstCompletedKey, v ? 1 : 0); }

void Sector::OnStart() {
  int total = 0;
  for (const auto& r : _particles)
    if (ParticleSystem* ps = r.Get()) total += std::max(ps->MaxParticles(), 0);
  // An authored count above 0 replaces the summed capacity. With 600 authored and 150 lying,
  // progress is (600 - 150) / 600 = 0.75.
  if (_sectorData && _sectorData->CountOfLeafs() > 0) total = _sectorData->CountOfLeafs();
  initialLeafCount = total;
  _lastReportedProgress = 0;
}

int Sector::LyingLeafCount() const {
  // Reads the live records in place.
  int lying = 0;
  for (const auto& r : _particles) {
    const ParticleSystem* ps = r.Get();
    // A destroyed system adds nothing to the count, so losing one raises progress as if its leaves
    // had been collected.
    if (!ps) continue;
    for (const Particle& p : ps->Live()) lying += p.startColor.a != kCollectedAlpha ? 1 : 0;
  }
  return lying;
}

float Sector::GetCollectionProgress() {
  // A sector without leaves counts as complete, which also keeps the division in ProgressWithLying
  // away from zero.
  if (initialLeafCount == 0) return 1.f;
  return ProgressWithLying(LyingLeafCount());
}

float Sector::ProgressWithLying(int lying) const {
  if (initialLeafCount == 0) return 1.f;
  // More leaves lying than the total, say 620 against an authored 600, gives 0 rather than a
  // negative progress.
  return static_cast<float>(std::max(initialLeafCount - lying, 0)) /
         static_cast<float>(initialLeafCount);
}

void Sector::OnUpdate() {
  const float dt = Time::DeltaTime();
  _lifeTime += dt;
  if (_lifeTime < kFirstCheckAfter) return;
  _checkTimer += dt;
  if (_checkTimer < kCheckInterval) return;
  // The overshoot is dropped, not carried over, so checks are at least 0.1 s apart and a long
  // frame runs just one.
  _checkTimer = 0;
  CheckProgress();
}

void Sector::CheckProgress() {
  const float progress = GetCollectionProgress();
  const SectorReward* completedWith = nullptr;  // the last reward granted by this check
  bool anyCompleteOnFirst = false;
  if (_sectorData) {
    for (const SectorReward& reward : _sectorData->rewards) {
      // Skips instead of stopping, so the rewards need not be sorted by threshold.
      if (progress < reward.progressThreshold) continue;
      // Claims are compared by address, so the reward list must stay in place, neither replaced
      // nor reallocated, once one has been claimed.
      if (std::find(_claimedRewards.begin(), _claimedRewards.end(), &reward) !=
          _claimedRewards.end())
        continue;
      _claimedRewards.push_back(&reward);
      if (RewardManager::Instance)
        RewardManager::Instance->GiveReward(*_sectorData, static_cast<size_t>(&reward - _sectorData->rewards.data()),
                                            _isFirstCheck);
      if (reward.progressThreshold >= 1.f && _isFirstCheck) anyCompleteOnFirst = true;
      // Tests the progress, not this reward's threshold: when one check jumps from 0.4 to 1.0, a
      // reward at 0.5 qualifies too, and the last one granted goes to the panel.
      if (progress >= 1.f && !_isFirstCheck) completedWith = &reward;
    }
  }
  // A completed sector counts once, however many of its rewards one check grants.
  if (anyCompleteOnFirst && ScrollSectorsController::Inctance)
    ScrollSectorsController::Inctance->UpdateSectorsCompletedCount();
  if (completedWith) {
    if (SectorCompletePanel::Instance)
      SectorCompletePanel::Instance->SetSectorPanel(*_sectorData, *completedWith, IsSectorFirstCompleted());
    if (ScrollSectorsController::Inctance) ScrollSectorsController::Inctance->UpdateSectorsCompletedCount();
    // Cleared only after the panel has been given the flag; clearing it earlier would hide the
    // very first completion from the panel.
    SetIsSectorFirstCompleted(false);
  }
  // The first check only sets the baseline for later reports. It also shows the panel for a player
  // who was already inside, which OnTriggerEnter holds back until now.
  if (_isFirstCheck) {
    _isFirstCheck = false;
    _lastReportedProgress = progress;
    if (_playerCollisions >= 1 && SectorUIManager::Instance) SectorUIManager::Instance->SetPhysicalSector(this);
  }
  // Gains too small to pass the margin are not lost: the last reported value stays put, so they
  // add up until they do. A drop in progress is not reported.
  if (progress > _lastReportedProgress + 0.0001f) {
    _lastReportedProgress = progress;
    if (SectorUIManager::Instance) SectorUIManager::Instance->NotifyProgressChanged(this, progress);
  }
}

void Sector::OnTriggerEnter(Collider& other) {
  if (!other.Object().CompareTag("Player")) return;
  const int c = _playerCollisions;
  _playerCollisions = c + 1;
  // The count covers several player colliders overlapping the volume: the first one in makes the
  // sector current, and only the last one out clears it.
  if (c == 0 && !_isFirstCheck && SectorUIManager::Instance) SectorUIManager::Instance->SetPhysicalSector(this);
}

void Sector::OnTriggerLeave(Collider& other) {
  if (!other.Object().CompareTag("Player")) return;
  _playerCollisions -= 1;
  if (_playerCollisions <= 0) {
    _playerCollisions = 0;
    if (SectorUIManager::Instance) SectorUIManager::Instance->ClearPhysicalSector(this);
  }
}

SectorSaveData Sector::GetSectorSaveData() {
  SectorSaveData data;
  // One entry per system, left empty for a destroyed one, because LoadSectorState matches saved
  // lists to systems by index.
  data.particleSystems.resize(_particles.size());
  for (size_t i = 0; i < _particles.size(); ++i) {
    const ParticleSystem* ps = _particles[i].Get();
    if (!ps) continue;
    auto& positions = data.particleSystems[i].positions;
    positions.reserve(ps->Live().size());
    for (const Particle& p : ps->Live())
      if (p.startColor.a != kCollectedAlpha) positions.push_back(p.position);
  }
  return data;
}

void Sector::LoadSectorState(const SectorSaveData& data) {
  for (size_t i = 0; i < _particles.size() && i < data.particleSystems.size(); ++i) {
    ParticleSystem* ps = _particles[i].Get();
    if (!ps) continue;
    // Switched off before Play below, so that the system's own emission adds no fresh leaves to
    // the restored ones.
    ps->SetEmissionEnabled(false);
    const std::vector<Vec3>& positions = data.particleSystems[i].positions;
    int n = static_cast<int>(positions.size());
    const int capacity = std::max(ps->MaxParticles(), 0);
    if (n > capacity) {
      // More leaves than the system holds: the record cannot be for this level's systems.
      // Keep the first ones that fit and say so once.
      char what[200];
      std::snprintf(what, sizeof what,
                    "sector \"%s\" leaf system %zu: %d saved leaf positions for a system of %d; "
                    "the first %d restored",
                    Object().Name().c_str(), i, n, capacity, capacity);
      if (SaveManager::Instance) SaveManager::Instance->ReportStoredRecordFault(what);
      else std::fprintf(stderr, "save record: %s\n", what);
      n = capacity;
    }
    ps->Clear();
    // Each leaf is emitted where it lay: its colour, spin and size are drawn as a fresh
    // emission draws them.
    ps->EmitAt(positions.data(), n);
    if (SectorsManager::Instance) SectorsManager::Instance->leavesSpawned += ps->ParticleCount();
    // These leaves were just added to leavesSpawned, so TakeUncountedLeaves starts after this
    // system and does not count them twice.
    restoredSystems = std::max(restoredSystems, i + 1);
    ps->Play();
  }
}

long long Sector::TakeUncountedLeaves() {
  if (leavesCounted) return 0;
  leavesCounted = true;
  long long n = 0;
  for (size_t i = restoredSystems; i < _particles.size(); ++i)
    if (const ParticleSystem* ps = _particles[i].Get()) n += ps->ParticleCount();
  return n;
}

void Sector::RespawnRemainingLeaves() {
  for (const auto& r : _particles) {
    ParticleSystem* ps = r.Get();
    if (!ps) continue;
    // Only the leaves still lying come back: those on their way to the bag are in it already.
    int n = 0;
    for (const Particle& p : ps->Live()) n += p.startColor.a != kCollectedAlpha && p.remainingLifetime > 0 ? 1 : 0;
    if (n <= 0) continue;
    // Clearing also removes marked leaves still in the system, so the number to emit has to be
    // taken beforehand.
    ps->Clear();
    ps->Emit(n);
    if (LeafDropper::Instance)
      LeafDropper::Instance->DropLeavesToGround(
          ps, SectorsManager::Instance ? SectorsManager::Instance->Height : 0.f);
  }
  if (SaveManager::Instance) SaveManager::Instance->SaveGame();
}

}  // namespace ms
