/*
 * Follows the sectors of the level in play: it tallies leaves that appear or are left behind,
 * keeps the play time and detects completion. SetupSectors begins each level by closing the old
 * one's tally and resetting the clocks. OnUpdate then takes in new leaf counts and tests the
 * sectors; the first test that finds all of them clean starts LevelCompleteUI, once per level.
 */
#include "Scripts/Sectors/SectorsManager.h"

#include "Scripts/Levels/LevelCompleteUI.h"
#include "Scripts/Sectors/LeafParticles.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/UI/ScrollSectorsController.h"

namespace ms {

SectorsManager* SectorsManager::Instance = nullptr;

namespace {
constexpr float kCompletionTestAfter = 2.f;
constexpr float kCleanProgress = 0.9999f;
}  // namespace

void SectorsManager::OnCreate() { Instance = this; }
void SectorsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void SectorsManager::SetupSectors(const std::vector<Ref<Sector>>& newSectors, float heigh) {
  // The level going away is still there (destruction waits for the end of the frame).
  for (const Ref<Sector>& s : _sectors)
    if (Sector* old = s.Get()) {
      for (const Ref<ParticleSystem>& r : old->GetParticles())
        if (const ParticleSystem* ps = r.Get())
          for (const Particle& p : ps->Live())
            leavesLeftBehind += !leaves::IsCollected(p) && p.remainingLifetime > 0 ? 1 : 0;
      old->leavesCounted = true;
    }
  _sectors = newSectors;
  Height = heigh;
  // CombineAllParticles only appends, so the old level's systems have to be removed first.
  _allParticles.clear();
  if (ScrollSectorsController* list = sectorsController.Get()) list->SetSectors(newSectors);
  _isLevelCompleted = false;
  _lifeTime = 0;
  _playSeconds = 0;
  _playedBefore = 0;
  _tested = false;
  CombineAllParticles();
  if (LevelCompleteUI* ui = LevelCompleteUI::Instance) ui->OnLevelStarted();
}

void SectorsManager::CombineAllParticles() {
  for (const Ref<Sector>& s : _sectors) {
    Sector* sector = s.Get();
    if (!sector) continue;
    for (const Ref<ParticleSystem>& ps : sector->GetParticles())
      if (ps) _allParticles.push_back(ps);
  }
}

void SectorsManager::RestorePlaySeconds(float seconds) {
  _playedBefore = seconds > 0 ? seconds : 0;
  // Adds the time this level has already run: 120 s restored at 1.5 s gives 121.5. It must follow
  // SetupSectors, which zeroes both parts.
  _playSeconds = _playedBefore + _lifeTime;
}

void SectorsManager::OnUpdate() {
  // Per-frame handlers run after the starts of the frame: a new level's systems have emitted.
  for (const Ref<Sector>& s : _sectors)
    if (Sector* sector = s.Get()) leavesSpawned += sector->TakeUncountedLeaves();
  UpdateCompletion(Time::DeltaTime());
}

void SectorsManager::UpdateCompletion(float dt) {
  // An empty list would pass the loop below unopposed and count as a finished level.
  if (_isLevelCompleted || _sectors.empty()) return;
  _lifeTime += dt;
  _playSeconds += dt;
  // A sector that has not started yet has a leaf total of 0 and reports progress 1, so testing at
  // once could end the level.
  if (_lifeTime < kCompletionTestAfter) return;
  const bool firstTest = !_tested;
  _tested = true;
  for (const Ref<Sector>& s : _sectors) {
    Sector* sector = s.Get();
    // A sector gone with its level is not a clean one: wait for the next SetupSectors.
    if (!sector || sector->GetCollectionProgress() < kCleanProgress) return;
  }
  _isLevelCompleted = true;
  // A restored level found clean at its first test was already finished, so the waiting time is
  // taken off again: 120 s stays 120, not 122.
  if (firstTest && _playedBefore > 0) _playSeconds = _playedBefore;
  if (LevelCompleteUI* ui = LevelCompleteUI::Instance) ui->StartRoutine(ui->ShowPanelDelay());
}

void SectorsManager::TestCompleteLevel() {
  for (const Ref<ParticleSystem>& ref : _allParticles) {
    ParticleSystem* ps = ref.Get();
    if (!ps) continue;
    for (int k = 0; k < ps->ParticleCount(); ++k) {
      Particle p = ps->Live()[static_cast<size_t>(k)];
      // The leaves get no collected mark, so progress rises only once their systems drop them from
      // the live list.
      p.remainingLifetime = -1;
      ps->SetParticle(k, p);
    }
  }
}

}  // namespace ms
