#pragma once
// The game scene "Main": the objects it holds and how its parts find each other while it is
// built. Each subsystem builds its own objects in its own Build function, called in the order
// of BuildMainScene (MainScene.cpp). A part may wire references to what earlier parts made;
// a reference to something made later is set by the later part.
#include "platform/scene.h"

namespace ms {

class ToolManager;
class LeafVacuum;
class LeafRakeRaycast;
class LeafBlower;
class PlayerController;

struct MainScene {
  GameObject* managers = nullptr;  // root "Managers": one object per manager below it
  GameObject* hud = nullptr;       // canvas root "HUD" (sort order 0)
  GameObject* panels = nullptr;    // canvas root "Panels" for modal windows (sort order 10);
                                   // each modal panel is its own root canvas named as design.md
                                   // says ("ToolShop", "Menu", ...) when that reads better
  // Made by the player part:
  GameObject* player = nullptr;        // root "Player"
  Transform* cameraPivot = nullptr;    // the camera: pitch, Camera, VirtualCamera
  PlayerController* playerController = nullptr;
  ToolManager* toolManager = nullptr;
  LeafVacuum* hand = nullptr;
  LeafRakeRaycast* rake = nullptr;
  LeafBlower* blower = nullptr;
};

// A child of `managers` to hold one manager component.
GameObject* ManagerObject(MainScene& s, const char* name);

// The parts, in build order (each in Scripts/Scenes/Build<Part>.cpp).
void BuildPlayerAndTools(MainScene& s);  // player, camera, tools, targeting, crosshair, audio
void BuildEconomy(MainScene& s);         // coins, bag, trash can, bag upgrade panel
void BuildFlow(MainScene& s);            // save, levels, sectors, rewards, leaf physics, level end
void BuildProgression(MainScene& s);     // tool slots, shop, upgrades, vacuum panel, tied bags,
                                         // ads and services
void BuildGuidance(MainScene& s);        // sector panels, sector list, respawn, sector complete,
                                         // menu, language, tutorial

// Builds the whole scene.
void BuildMainScene();

// Reads and parses, ahead of the game scene, the file of the level the stored game starts on
// (the splash calls it once the stored record is parsed); the scene's level load takes it.
void PreloadStartLevel();

}  // namespace ms
