/*
 * Pairs each GameLayer number with a name spelled like its constant, so a lookup by name gives the
 * same layer that SolidLayers() puts in its mask.
 */
#include "Scripts/GameLayers.h"

#include "platform/physics.h"

namespace ms {

void RegisterGameLayers() {
  Layers::SetName(GameLayer::Default, "Default");
  Layers::SetName(GameLayer::Ground, "Ground");
  Layers::SetName(GameLayer::Wall, "Wall");
  Layers::SetName(GameLayer::Trash, "Trash");
  Layers::SetName(GameLayer::Bag, "Bag");
  Layers::SetName(GameLayer::VacuumCleaner, "VacuumCleaner");
  Layers::SetName(GameLayer::Player, "Player");
  Layers::SetName(GameLayer::Leaves, "Leaves");
  Layers::SetName(GameLayer::Props, "Props");
}

}  // namespace ms
