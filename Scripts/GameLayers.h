#pragma once
// The game's physics layers, named in one place. RegisterGameLayers() names them on the
// current world's layer table at game registration; content and code look them up by name.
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

}  // namespace ms
