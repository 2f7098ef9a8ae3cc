/*
 * Hands a loaded level to the systems that work on it. InitializeLevel sets up the sectors first,
 * because the later steps ask SectorsManager for the resulting particle systems and pass them to
 * the leaf dropper, the tools and the vacuums. A manager that does not exist is passed over, so
 * the remaining steps still run.
 */
#include "Scripts/GameController.h"

#include "Scripts/LeafPhysics/LeafDropper.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Sectors/SectorsManager.h"
#include "Scripts/Tools/Hand/LeafVacuum.h"
#include "Scripts/Tools/LeafBlower/LeafBlower.h"
#include "Scripts/Tools/Rake/LeafRakeRaycast.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "Scripts/Tools/ToolManager.h"

namespace ms {

GameController* GameController::Instance = nullptr;

void GameController::OnCreate() { Instance = this; }
void GameController::OnDestroy() {
  // A newer controller may have taken Instance over in OnCreate; it must not be cleared then.
  if (Instance == this) Instance = nullptr;
}

void GameController::InitializeLevel(LevelDescriptor& levelData, bool isFromData) {
  if (SectorsManager::Instance)
    SectorsManager::Instance->SetupSectors(levelData.sectors, levelData.HeightForDrop);
  // Replaces the previous level's list, which SetStationaryVacuum walks below.
  _currentVacuums = levelData.stationaryVacuums;
  SetAllParticles(isFromData);
  SetTools();
  SetStationaryVacuum();
}

// With isFromData set, the dropper casts from its own raycastFromData height and ignores the
// sectors' Height.
void GameController::SetAllParticles(bool isFromData) {
  if (!LeafDropper::Instance || !SectorsManager::Instance) return;
  LeafDropper::Instance->SetLeafDropper(SectorsManager::Instance->GetAllParticles(),
                                        SectorsManager::Instance->Height, isFromData);
}

void GameController::SetTools() {
  ToolManager* tools = ToolManager::Instance;
  if (!tools) return;
  // Without a sector manager the tools are still set up, with an empty list.
  const std::vector<Ref<ParticleSystem>> systems =
      SectorsManager::Instance ? SectorsManager::Instance->GetAllParticles()
                               : std::vector<Ref<ParticleSystem>>{};
  if (ms::LeafVacuum* hand = tools->handScript.Get()) hand->SetUpLeafVacuum(systems);
  if (ms::LeafRakeRaycast* rake = tools->rakeScript.Get()) rake->SetLeafRakeRaycast(systems);
  if (ms::LeafBlower* blower = tools->blowerScript.Get()) blower->SetLeafBlower(systems);
  tools->SelectHand();
}

void GameController::SetStationaryVacuum() {
  for (const Ref<StationaryVacuum>& v : _currentVacuums) {
    StationaryVacuum* vac = v.Get();
    if (!vac) continue;
    vac->SetUpVacuum(SectorsManager::Instance ? SectorsManager::Instance->GetAllParticles()
                                              : std::vector<Ref<ParticleSystem>>{});
  }
}

}  // namespace ms
