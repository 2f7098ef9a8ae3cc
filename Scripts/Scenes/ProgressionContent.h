#pragma once
// What tool progression adds to the content system, registered once per world before the
// first scene (RegisterGame): the "TrashZone" component type of level templates
//   {"type": "TrashZone", "suckPoint": "SuckPoint"}   (suckPoint: a path from the template's
//   root; when left out, a child of the zone named "SuckPoint", else the zone itself)
// the price of one stationary vacuum placed from the shared vacuum template
//   {"template": "Prefabs/StationaryVacuum", "components": [{"type": "VacuumPrice",
//    "activationCost": 900}]}   (sets the StationaryVacuum on the same object; adds nothing)
// and the tied-bag template "Prefabs/DroppedBag" (a bag model, a rigid body and a box collider
// on the layer "Bag", and the DroppedBag component).
namespace ms {

void RegisterProgressionContent();

// The "vacuums" dump section: [{purchased, outline, position}] in the level's order.
void RegisterVacuumDump();

}  // namespace ms
