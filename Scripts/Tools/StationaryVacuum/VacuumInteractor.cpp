/*
 * Checks the ToolManager's state before anything else, so a ray is cast only in a frame with a
 * fresh press and free hands.
 */
#include "Scripts/Tools/StationaryVacuum/VacuumInteractor.h"

#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuumUI.h"
#include "Scripts/Tools/ToolManager.h"

namespace ms {

void VacuumInteractor::OnUpdate() {
  ToolManager* tools = ToolManager::Instance;
  if (!tools || tools->isBusy || tools->isHoldingBag || !tools->isActionDown) return;
  Transform* cam = playerCamera.Get();
  if (!cam) return;
  RaycastHit hit;
  if (!Physics::Raycast(cam->Position(), math::Normalized(cam->Forward()), hit, interactRange,
                        interactLayer))
    return;
  if (!hit.object) return;
  // The search climbs from the object hit, so a collider on a child part still finds its vacuum.
  StationaryVacuum* v = hit.object->GetComponentInParent<StationaryVacuum>();
  if (v && !v->isPurchased && StationaryVacuumUI::Instance)
    StationaryVacuumUI::Instance->OpenPanel(v);
}

}  // namespace ms
