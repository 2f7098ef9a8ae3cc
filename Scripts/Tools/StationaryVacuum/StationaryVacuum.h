#pragma once
// A stationary vacuum placed in a level: for sale (outline on while affordable) until bought,
// then it draws every leaf within suctionRadius toward its mouth and sells each leaf that
// reaches consumeRadius at once, breathing and sounding while it works.
#include <vector>

#include "platform/audio.h"
#include "platform/event.h"
#include "platform/outline.h"
#include "platform/particles.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace ms {

class StationaryVacuum : public Component {
 public:
  Ref<Transform> suctionPoint;
  Ref<Outline> outline;
  float suctionRadius = 5;
  float consumeRadius = 0.5f;
  float suckForce = 15;
  std::vector<Ref<ParticleSystem>> leafSystems;  // read in place; changed leaves written back
  bool isPurchased = false;
  int activationCost = 500;
  bool _wasAffordable = false;
  bool _isFirstCheck = true;
  Ref<Transform> visualModel;
  float scaleMultiplier = 1.1f;
  float breathDuration = 0.8f;
  Ref<AudioSource> _audioSource;
  Tween _breathTween;
  Vec3 _originalScale{1};

  void SetUpVacuum(const std::vector<Ref<ParticleSystem>>& systems);
  void CheckAffordability(float currentCoins);
  void IsAtiveVac(bool isActive);
  void StartBreathing();
  // One frame of suction (the per-frame step); returns the leaves consumed.
  int Suck(float dt);

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  SubscriptionId _moneySub = 0;
  bool _subscribed = false;
};

}  // namespace ms
