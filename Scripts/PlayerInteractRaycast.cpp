/*
 * Casts one ray per frame, judges the hit by its layer name and the state of the bag or vacuum,
 * and leaves the answer false on a miss, which clears the icon when the player looks away.
 */
#include "Scripts/PlayerInteractRaycast.h"

#include "Scripts/InteractIconController.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"

namespace ms {

void PlayerInteractRaycast::OnUpdate() {
  const Transform* origin = rayOrigin.Get();
  if (!origin) return;  // the interactable state stays as it was
  RaycastHit hit;
  bool interactable = false;
  if (Physics::Raycast(origin->Position(), origin->Forward(), hit, interactDistance,
                       interactableLayers)) {
    const std::string& layer = Layers::LayerName(hit.layer);
    if (layer == "Trash") {
      BagManager* bag = BagManager::Instance;
      interactable = bag && bag->currentLeaves >= 1;
    } else if (layer == "Bag") {
      interactable = true;
    } else if (layer == "VacuumCleaner") {
      // A stationary vacuum still for sale.
      const GameObject* o = hit.collider ? &hit.collider->Object() : hit.object;
      // The ray may hit a child part, so the vacuum is looked for up the parents; a hit without
      // one is not interactable.
      const StationaryVacuum* vac = o ? o->GetComponentInParent<StationaryVacuum>() : nullptr;
      interactable = vac && !vac->isPurchased;
    }
  }
  InteractIconController* icon = InteractIconController::Instance;
  if (icon && interactable != icon->IsLookingAtInteractable()) icon->SetInteractableState(interactable);
}

}  // namespace ms
