#include "Scripts/Trash/TrashZone.h"

#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Tools/Bag/BagCarryController.h"
#include "Scripts/Tools/Bag/DroppedBag.h"

namespace ms {

void TrashZone::OnStart() { playerCarryController = Ref<BagCarryController>(BagCarryController::Instance); }

void TrashZone::OnTriggerEnter(Collider& other) {
  GameObject& obj = other.Object();
  DroppedBag* bag = obj.GetComponent<DroppedBag>();
  if (!bag) return;
  if (bag->IsBeingSucked()) return;  // already on its way into a zone: priced once
  if (BagCarryController* carry = playerCarryController.Get(); carry && carry->IsHoldingThisBag(&obj))
    carry->ForceRemoveBag();
  // Priced now, at the price in force on entering; paid when the animation ends.
  const float price = MoneyManager::Instance ? MoneyManager::Instance->pricePerLeaf : 0.f;
  const float coins = price * static_cast<float>(bag->leafCount);
  Transform* target = suckPoint ? suckPoint.Get() : &GetTransform();
  const int leaves = bag->leafCount;
  bag->SuckIntoTrash(target, [coins, leaves] {
    if (MoneyManager* m = MoneyManager::Instance) {
      m->AddCoins(coins, true);
      m->leavesSold += leaves;
    }
  });
}

}  // namespace ms
