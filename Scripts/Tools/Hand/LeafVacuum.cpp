#include "Scripts/Tools/Hand/LeafVacuum.h"
#include "platform/particle_scan.h"
#include "Scripts/Sectors/LeafParticles.h"

#include <algorithm>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/Trash/TrashInteraction.h"
#include "Scripts/Tutorial/TutorialManager.h"
#include "Scripts/UI/CursorColorManager.h"

namespace ms {

namespace {
using leaves::kCollectedAlpha;

template <class Sys>
void SetUp(LeafVacuum& v, const std::vector<Sys>& systems) {
  v.leafSystems.assign(systems.begin(), systems.end());
}

void PlaySound(SoundType t) {
  if (AudioManager* a = AudioManager::Instance) a->PlaySound(t);
}
}  // namespace

void LeafVacuum::SetUpLeafVacuum(const std::vector<Ref<ParticleSystem>>& systems) {
  SetUp(*this, systems);
}
void LeafVacuum::SetUpLeafVacuum(const std::vector<ParticleSystem*>& systems) {
  SetUp(*this, systems);
}

bool LeafVacuum::AimRay(RaycastHit& hit) const {
  const Transform* cam = playerCamera.Get();
  if (!cam) return false;
  return Physics::Raycast(cam->Position(), math::Normalized(cam->Forward()), hit, vacuumRange,
                          groundLayer);
}

void LeafVacuum::OnUpdate() {
  // The trash can's step comes first: from here on isBusy says whether a disposal runs.
  if (TrashInteraction* trash = _trashInteraction.Get()) trash->TrashUpdate();
  _cooldownTimer += Time::DeltaTime();

  ToolManager* tm = ToolManager::Instance;
  if (tm && (tm->currentTool != ToolType::Hand || tm->isBusy || tm->isHoldingBag)) return;

  CheckCursorColor();

  // A press in this frame always counts, even when it was released before the frame (a quick
  // tap); with Auto-click a held button keeps picking up as well.
  const bool trigger = tm && (tm->isActionDown || (isAutoClickUnlocked && tm->isActionHeld));
  if (trigger && _cooldownTimer >= pickupCooldown) {
    TrySuckClosestLeaves();
    _cooldownTimer = 0;
  }

  UpdateFlyingLeaves();
}

void LeafVacuum::OnDisable() {
  // Putting the hand away (another tool, a carried bag) ends a disposal at the can.
  if (TrashInteraction* trash = _trashInteraction.Get()) trash->EndDisposal();
}

void LeafVacuum::CheckCursorColor() {
  CursorColorManager* cursor = CursorColorManager::Instance;
  if (!cursor) return;
  RaycastHit hit;
  if (AimRay(hit))
    cursor->SetGreenColor();
  else
    cursor->SetRedColor();
}

int LeafVacuum::TrySuckClosestLeaves() {
  if (ToolManager* tm = ToolManager::Instance; tm && (tm->isBusy || tm->isHoldingBag)) return 0;
  RaycastHit hit;
  if (!AimRay(hit)) return 0;
  // Without a bag there is nowhere to put leaves: the attempt does nothing.
  BagManager* bag = BagManager::Instance;
  if (!bag) return 0;

  const int free = bag->GetRemainingCapacity();
  if (free <= 0) {
    bag->ShakeBagUI();
    PlaySound(SoundType::BagFull);
    if (CursorColorManager* cursor = CursorColorManager::Instance) cursor->SetRedColor();
    return 0;
  }

  const int n = std::min(leavesPerClick, free);
  if (n < 1) return 0;
  slots_.assign(static_cast<size_t>(n), LeafTarget{});
  const Vec3 aim = hit.point;
  const float r2 = suckRadius * suckRadius;

  // Replace-the-worst over n slots: the worst slot is the first one holding the largest
  // distance; a leaf displaces it only when strictly nearer, so among equal distances the one
  // met first (lower system, then lower particle index) stays.
  int worst = 0;
  float worstD = math::kMaxFloat;
  for (size_t s = 0; s < leafSystems.size(); ++s) {
    const ParticleSystem* ps = leafSystems[s].Get();
    if (!ps) continue;
    const Particle* p = ps->Live().data();
    // Only the leaves within the suck radius of the aimed point can be taken; the rest of
    // the level is sifted out four leaves at a time (in index order, so ties fall as before).
    ForEachParticleWithin(p, ps->ParticleCount(), aim, r2, [&](int i) {
      if (p[i].startColor.a == kCollectedAlpha) return;
      const float d2 = math::SqrMagnitude(p[i].position - aim);
      if (!(d2 < r2) || !(d2 < worstD)) return;
      slots_[static_cast<size_t>(worst)] = LeafTarget{static_cast<int>(s), i, d2};
      worst = 0;
      worstD = slots_[0].sqrDist;
      for (int k = 1; k < n; ++k)
        if (slots_[static_cast<size_t>(k)].sqrDist > worstD) {
          worst = k;
          worstD = slots_[static_cast<size_t>(k)].sqrDist;
        }
    });
  }

  // Mark the chosen leaves and write back those records alone.
  int taken = 0;
  for (const LeafTarget& t : slots_) {
    if (!(t.sqrDist < math::kMaxFloat)) continue;
    ParticleSystem* ps = leafSystems[static_cast<size_t>(t.sysIndex)].Get();
    if (!ps) continue;
    Particle rec = ps->Live()[static_cast<size_t>(t.partIndex)];
    rec.startColor.a = kCollectedAlpha;
    rec.remainingLifetime = timeToDisappear;
    ps->SetParticle(t.partIndex, rec);
    ++taken;
  }

  if (taken >= 1) {
    bag->AddLeaves(taken);
    PlaySound(SoundType::LeafCollect);
    TutorCheck();
  }
  return taken;
}

void LeafVacuum::UpdateFlyingLeaves() {
  const Transform* target = targetPoint.Get();
  if (!target) return;
  const Vec3 goal = target->Position();
  for (size_t s = 0; s < leafSystems.size(); ++s) {
    ParticleSystem* ps = leafSystems[s].Get();
    if (!ps) continue;
    const Particle* p = ps->Live().data();
    const int count = ps->ParticleCount();
    for (int i = 0; i < count; ++i) {
      if (p[i].startColor.a != kCollectedAlpha) continue;
      ps->SetParticleVelocity(i, math::Normalized(goal - p[i].position) * flySpeed);
    }
  }
}

void LeafVacuum::TutorCheck() {
  // The tutorial counts pick-ups until it has ended.
  if (TutorialManager* tutor = TutorialManager::Instance; tutor && !tutor->IsTutorEnd)
    tutor->AddLeaf();
}

}  // namespace ms
