/*
 * Carries a vacuum from being for sale to working. Until purchase, money changes drive
 * CheckAffordability, which switches the outline; IsAtiveVac(true) then sets isPurchased, ending
 * those checks and letting Suck run from OnUpdate. Suck pulls or consumes leaves in the systems
 * given to SetUpVacuum and pays for the frame's catch in one sum.
 */
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "Scripts/Sectors/LeafParticles.h"
#include "platform/particle_scan.h"

#include <algorithm>

#include "Scripts/Money/MoneyManager.h"

namespace ms {

namespace {
using leaves::kCollectedAlpha;
}

void StationaryVacuum::SetUpVacuum(const std::vector<Ref<ParticleSystem>>& systems) {
  leafSystems = systems;
}

void StationaryVacuum::OnStart() {
  if (MoneyManager* money = MoneyManager::Instance) {
    _moneySub = money->OnMoneyChanged.Add([this](float coins) { CheckAffordability(coins); });
    _subscribed = true;
    // The event reports only changes, so the present balance is checked once by hand.
    CheckAffordability(money->currentCoins);
  }
}

void StationaryVacuum::OnDestroy() {
  // The flag tells whether OnStart found a money manager to subscribe to.
  if (_subscribed && MoneyManager::Instance) MoneyManager::Instance->OnMoneyChanged.Remove(_moneySub);
  _subscribed = false;
  if (_breathTween.IsActive()) _breathTween.Kill();
}

void StationaryVacuum::CheckAffordability(float currentCoins) {
  if (isPurchased) return;
  const bool affordable = static_cast<float>(activationCost) <= currentCoins;
  // The outline is touched only when the answer changes. The first check goes through regardless,
  // so the outline gets a definite state even when the answer equals the initial false.
  if (_isFirstCheck || affordable != _wasAffordable) {
    if (Outline* o = outline.Get()) o->SetEnabled(affordable);
    _wasAffordable = affordable;
    _isFirstCheck = false;
  }
}

void StationaryVacuum::IsAtiveVac(bool isActive) {
  isPurchased = isActive;
  if (!isActive) return;
  // Taken before StartBreathing, which multiplies this scale to get the size it swells to.
  if (Transform* model = visualModel.Get()) _originalScale = model->LocalScale();
  if (Outline* o = outline.Get()) o->SetEnabled(false);
  StartBreathing();
  if (AudioSource* a = _audioSource.Get()) a->Play();
}

void StationaryVacuum::StartBreathing() {
  Transform* model = visualModel.Get();
  if (!model) return;
  // A second activation keeps the running tween instead of stacking another on the same model.
  if (_breathTween.IsActive()) return;
  _breathTween = Tweens::Scale(*model, _originalScale * scaleMultiplier, breathDuration);
  _breathTween.SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).SetTarget(&model->Object());
}

void StationaryVacuum::OnUpdate() { Suck(Time::DeltaTime()); }

int StationaryVacuum::Suck(float dt) {
  if (!isPurchased || leafSystems.empty()) return 0;
  Transform* mouth = suctionPoint.Get();
  const Vec3 c = mouth ? mouth->Position() : GetTransform().Position();
  const float consume2 = consumeRadius * consumeRadius;
  const float suction2 = suctionRadius * suctionRadius;
  // The larger of the two reaches (a reach that is not a number reaches nothing).
  float reach2 = 0;
  if (consume2 > reach2) reach2 = consume2;
  if (suction2 > reach2) reach2 = suction2;
  int eaten = 0;
  for (size_t s = 0; s < leafSystems.size(); ++s) {
    ParticleSystem* ps = leafSystems[s].Get();
    if (!ps) continue;
    const Particle* live = ps->Live().data();
    // Only the leaves within the larger of the two reaches can be drawn or sold; the rest of
    // the level is sifted out four leaves at a time.
    ForEachParticleWithin(live, ps->ParticleCount(), c, reach2, [&](int i) {
      const Particle& p = live[i];
      if (p.startColor.a == kCollectedAlpha) return;
      const Vec3 toMouth = c - p.position;
      const float d2 = math::SqrMagnitude(toMouth);
      // Consuming is tested first, as it normally lies inside the suction range. With radii 0.5
      // and 5, a leaf 0.4 away (0.16 < 0.25) is sold, and one 3 away (9 < 25) is pulled.
      if (d2 < consume2) {
        Particle rec = p;
        rec.remainingLifetime = -1;  // sold: gone at the frame step
        ps->SetParticle(i, rec);
        ++eaten;
      } else if (d2 < suction2) {
        // The pull has the same strength anywhere in range: with suckForce 15 a leaf gains 15 per
        // second toward the mouth.
        ps->SetParticleVelocity(i, p.velocity + math::Normalized(toMouth) * (suckForce * dt));
      }
    });
  }
  if (eaten > 0 && MoneyManager::Instance) {
    MoneyManager::Instance->AddCoins(MoneyManager::Instance->pricePerLeaf * static_cast<float>(eaten), true);
    MoneyManager::Instance->leavesEaten += eaten;
  }
  return eaten;
}

}  // namespace ms
