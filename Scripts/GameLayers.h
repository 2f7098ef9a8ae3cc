#pragma once
// The game's physics layers, named in one place. RegisterGameLayers() names them on the
// current world's layer table at game registration; content and code look them up by name.
#include "platform/physics.h"

namespace ms {

namespace GameLayer {
inline constexpr int Default = 0;
inline constexpr int Ground = 8;
inline constexpr int Wall = 9;
inline constexpr int Trash = 10;
inline constexpr int Bag = 11;
inline constexpr int VacuumCleaner = 12;
inline constexpr int Player = 13;
inline constexpr int Leaves = 14;
inline constexpr int Props = 15;
}  // namespace GameLayer

void RegisterGameLayers();

// The layers of everything solid a leaf can lie on or be hidden by: ground, walls and fences,
// props, trash cans and stationary vacuums.
inline LayerMask SolidLayers() {
  return LayerMask::Of(GameLayer::Ground) | LayerMask::Of(GameLayer::Wall) | LayerMask::Of(GameLayer::Props) |
         LayerMask::Of(GameLayer::Trash) | LayerMask::Of(GameLayer::VacuumCleaner);
}

}  // namespace ms
