#pragma once
// First-person walking and looking. The body (this object, with a character controller) turns
// about the vertical axis; the camera pivot `playerCamera` tilts up and down within
// ±lookXLimit. Walking plays a footstep every `stepDistance` of commanded movement.
// The first controller stays: a later one destroys its own object.
#include <string>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace ms {

class PlayerController : public Component {
 public:
  float movingSpeed = 7.5f;  // units per second at full deflection
  float gravity = -9.81f;
  float lookSpeed = 2.f;     // degrees per frame per unit of look axis
  float lookXLimit = 45.f;   // pitch limit, both ways
  Ref<Transform> playerCamera;
  float stepDistance = 2.f;

  static PlayerController* Instance;

  Ref<Camera> mainCamera;                 // set on start
  Ref<CharacterController> controller;    // found on creation
  Vec3 movement{0};                       // this frame's walking velocity
  Vec3 playerVelocity{0};                 // gravity velocity (only y changes)
  float rotationX = 0;                    // pitch in degrees; positive looks down
  std::string xLookAxis, yLookAxis;       // set on start
  Ref<VirtualCamera> playerVirtualCam;    // found on creation
  float distanceTraveled = 0;

  void SetSpeed(float plus) { movingSpeed += plus; }
  // Freezes look input and returns the camera pivot's local rotation.
  Quat CameraLocalRot();
  // Pivot local rotation = slerp(start, identity, t).
  void RotateCam(Quat start, float t);
  // Gives look input back with the pitch level.
  void EndRot();
  bool IsMovementBlocked() const { return false; }
  // A ground point 1.5 (looking down) to 3 (level or up) ahead of the body, height 0, each
  // coordinate floored to a tenth.
  Vec3 GetFrontPosition() const;
  void SetFOVSmooth(float targetFOV, float duration);

  bool CanTutorRot() const { return _canTutorRot; }

  // Puts the body at `position` with body yaw `yawDeg` and camera pitch `pitchDeg` (clamped to
  // ±lookXLimit), switching the character controller off and on around the move as the level
  // loader does. Non-finite values are refused (returns false, nothing changes).
  bool Place(Vec3 position, float yawDeg, float pitchDeg);
  // Turns the body and the camera to look at a world point (pitch clamped to ±lookXLimit).
  bool Aim(Vec3 point);
  // The body's yaw in degrees, in [0, 360).
  float Yaw() const;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  bool _canTutorRot = true;
};

}  // namespace ms
