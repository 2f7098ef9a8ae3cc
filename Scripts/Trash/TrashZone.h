#pragma once
// A trash zone: a tied bag that enters its trigger volume, thrown or carried, is priced at
// once (leaves x price per leaf) and sucked in; the coins come when the animation ends.
#include "platform/physics.h"
#include "platform/scene.h"

namespace ms {

class BagCarryController;

class TrashZone : public Component {
 public:
  Ref<Transform> suckPoint;  // the zone's own transform when absent

  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  Ref<BagCarryController> playerCarryController;
};

}  // namespace ms
