#pragma once
// The component types of level templates and the tied-bag template, as JSON template readers
// (platform/content.h):
//
//   {"type": "LevelDescriptor", "sectors": ["Sectors/Front", ...],
//    "stationaryVacuums": ["Vacuums/Vac1"], "playerSpawnPoint": "SpawnPoint",
//    "HeightForDrop": 3, "trashCans": ["TrashCan"], "trashZones": ["TrashZone"]}
//   {"type": "Sector", "sectorData": "L1_FrontLawn", "particles": ["Sectors/Front/Leaves"]}
//   {"type": "LeafCustomPhysics", "leafSystem": "Sectors/Front/Leaves", "gravity": 15,
//    "drag": 4, "groundLayers": ["Ground", "Wall"]}       (leafSystem: default this object)
//   {"type": "StationaryVacuum", "suctionPoint": "...", "outline": "...", "visualModel": "...",
//    "audioSource": "...", "activationCost": 500, "suctionRadius": 5, "consumeRadius": 0.5,
//    "suckForce": 15, "scaleMultiplier": 1.1, "breathDuration": 0.8}
//   {"type": "DroppedBag", "leafCount": 0}
// Paths name objects from the template's root.
namespace ms {

void RegisterFlowContentTypes();

}  // namespace ms
