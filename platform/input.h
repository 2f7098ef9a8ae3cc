#pragma once
// Input as the game sees it: named axes, the action button, and cameras.
//
// Axes ("Horizontal", "Vertical" for walking, "Look X", "Look Y" for looking) are fed by any
// source: a script, keys, mouse, touch or a game controller; values are clamped to -1..1
// (look axes are per-frame amounts and may exceed 1 for a fast mouse). The action button's
// press and release are delivered in the input phase of the frame through two events.
#include <string>

#include "platform/event.h"
#include "platform/scene.h"

namespace ms {

namespace Input {
// The axis value in force this frame (0 for an unknown name).
float GetAxis(const std::string& name);
// Raised in the input phase when the action button goes down / up.
Event<>& ActionPressed();
Event<>& ActionReleased();
// Raised when the player asks for tool slot 0..2 from a key (1, 2, 3).
Event<int>& ToolSlotRequested();
// Raised when the player steps to the next (+1) or previous (-1) tool from a controller's
// shoulder buttons.
Event<int>& ToolStepRequested();
// Raised when the player asks for the menu (Esc, Start).
Event<>& MenuRequested();
// Raised when the player asks to go back (the controller's B or Back button): the topmost open
// window closes, and nothing opens when none is open.
Event<>& BackRequested();
// Raised with the file's path when a file is dropped onto the game's window (a progress file
// to import, say).
Event<std::string>& FileDropped();
}  // namespace Input

// The camera the world is seen through; the first one created is the main camera.
class Camera : public Component {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearPlane = 0.05f;
  float farPlane = 300.f;
  static Camera* Main();
  void OnCreate() override;
  void OnDestroy() override;
};

// A camera rig whose field of view the game can animate; the renderer uses the field of view
// of the active virtual camera on the main camera's object or its parents.
class VirtualCamera : public Component {
 public:
  float fieldOfView = 60.f;
};

}  // namespace ms
