#pragma once
// Debug hooks: what the game offers the scenario-script harness and the state dump.
//
// The game registers named operations (`call NAME` in a script), the player placer and aimer
// (`place`, `aim`), the sections of the state dump and the list of its fixed widget paths.
// Everything registered belongs to the current world. A registration made with an `owner`
// component is dropped when that component is destroyed, so a hook never outlives what it
// captured; without an owner it lasts as long as the world.
// Registering a name or key again replaces the earlier entry.
#include <functional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace ms::Debug {

// A debug operation run by `call NAME` ("TestCompleteLevel", "SaveGame", "Quit").
// "Quit" is known from the start: it asks the world to quit (the game may replace it).
void RegisterCall(const std::string& name, std::function<void()> fn, Component* owner = nullptr);
// Puts the player at a world position with body yaw and camera pitch in degrees (`place`).
void SetPlayerPlacer(std::function<void(Vec3 position, float yaw, float pitch)> fn,
                     Component* owner = nullptr);
// Turns the player's body and camera to look at a world point (`aim`).
void SetPlayerAimer(std::function<void(Vec3 target)> fn, Component* owner = nullptr);
// One top-level key of the state dump ("coins", "bag", ...), computed when the dump is made.
void RegisterDumpSection(const std::string& key, std::function<Json()> fn,
                         Component* owner = nullptr);
// The fixed widget paths of the game ("HUD/Bag/Tie", ...), printed by --list-widgets.
// Adds to the paths registered before (a path already there is not repeated).
void RegisterWidgetPaths(const std::vector<std::string>& paths);

}  // namespace ms::Debug
