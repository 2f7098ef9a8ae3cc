/*
 * Each frame moves the body by walking and then by gravity, returns it to the spawn point if it
 * fell below the level, applies look input and counts distance for footsteps. Pitch is kept in
 * rotationX and written to the camera pivot, while yaw lives only in the body's rotation, so code
 * that turns the pivot must also bring rotationX into line or the next look update overrides it.
 * CameraLocalRot, RotateCam and EndRot, called in that order, take the view from the player and
 * give it back.
 */
#include "Scripts/Player/PlayerController.h"

#include <cmath>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Player/Vector3Extensions.h"

namespace ms {

PlayerController* PlayerController::Instance = nullptr;

namespace {
// An axis value safe for the movement math: NaN and infinities read as 0.
float SafeAxis(const std::string& name) {
  float v = Input::GetAxis(name);
  return std::isfinite(v) ? v : 0.f;
}
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void PlayerController::OnCreate() {
  if (Instance && Instance != this) {
    Destroy(&Object());
    return;
  }
  Instance = this;
  controller = Ref<CharacterController>(Object().GetComponent<CharacterController>());
  playerVirtualCam = Ref<VirtualCamera>(Object().GetComponentInChildren<VirtualCamera>(true));
}

void PlayerController::OnDestroy() {
  // A duplicate destroyed by OnCreate also ends here, and must not clear the first controller's
  // Instance.
  if (Instance == this) Instance = nullptr;
}

void PlayerController::OnStart() {
  mainCamera = Ref<Camera>(Camera::Main());
  xLookAxis = "Look X";
  yLookAxis = "Look Y";
}

void PlayerController::OnUpdate() {
  const float dt = Time::DeltaTime();
  Transform& body = GetTransform();
  CharacterController* cc = controller.Get();

  // Walking and gravity.
  if (cc && cc->IsGrounded() && playerVelocity.y < 0) playerVelocity.y = 0;
  const Vec3 f = body.Forward();
  const Vec3 r = body.Right();
  const float v = SafeAxis("Vertical");
  const float h = SafeAxis("Horizontal");
  movement = f * (movingSpeed * v) + r * (movingSpeed * h);
  // Standing still, the walk would only free the body from any overlap and look for ground
  // under it, and the fall below does both again from the same place: it is left out.
  const Vec3 walk = movement * dt;
  if (cc && walk != Vec3(0)) cc->Move(walk);
  // Added after the grounded reset, so a standing body still gets a small downward move: at 0.02 s
  // per frame, about -0.196 units per second.
  playerVelocity.y += gravity * dt;
  if (cc) cc->Move(playerVelocity * dt);
  // Fallen through or off the level: back to the spawn point, standing still.
  if (const LevelDescriptor* level = LevelDescriptor::Current; level && level->BelowFloor(body.Position())) {
    if (const Transform* spawn = level->playerSpawnPoint.Get()) {
      // Without this the speed gathered in the fall would carry on from the spawn point.
      playerVelocity = Vec3(0);
      Place(spawn->Position(), spawn->EulerAngles().y, 0);
    }
  }

  // Look: per-frame amounts, not scaled by the frame time.
  if (_canTutorRot) {
    // Subtracted because positive pitch looks down, so a positive look value tilts the view up.
    rotationX -= SafeAxis(yLookAxis) * lookSpeed;
    rotationX = math::Clamp(rotationX, -lookXLimit, lookXLimit);
    if (Transform* cam = playerCamera.Get())
      cam->SetLocalRotation(math::AngleAxis(rotationX, math::kRight));
    const float yaw = SafeAxis(xLookAxis) * lookSpeed;
    body.SetLocalRotation(body.LocalRotation() * math::AngleAxis(yaw, math::kUp));
  }

  // Footsteps from the commanded speed.
  const float s = math::Magnitude(movement);
  // Ends the whole update, so steps that must run while standing still belong above; the distance
  // gathered so far is kept.
  if (s < 0.1f) return;
  // Uses the commanded speed, so walking against a wall counts too. At 7.5 units per second and
  // 0.02 s a frame adds 0.15, and the 14th frame passes 2 and plays a step.
  distanceTraveled += s * dt;
  if (distanceTraveled >= stepDistance) {
    if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(SoundType::Steps);
    distanceTraveled = 0;
  }
}

Quat PlayerController::CameraLocalRot() {
  _canTutorRot = false;
  Transform* cam = playerCamera.Get();
  return cam ? cam->LocalRotation() : math::Identity();
}

void PlayerController::RotateCam(Quat start, float t) {
  if (Transform* cam = playerCamera.Get())
    cam->SetLocalRotation(math::Slerp(start, math::Identity(), math::Clamp01(t)));
}

void PlayerController::EndRot() {
  _canTutorRot = true;
  // RotateCam never touches rotationX, so the old pitch would snap back on the next look update
  // without this reset to 0.
  rotationX = math::Clamp(0.f, -lookXLimit, lookXLimit);
}

Vec3 PlayerController::GetFrontPosition() const {
  float pitch = 0;
  if (Camera* cam = mainCamera.Get())
    pitch = cam->GetTransform().LocalEulerAngles().x;
  else if (Transform* pivot = playerCamera.Get())
    pitch = pivot->LocalEulerAngles().x;
  // Euler angles may come as 0 to 360: looking up by 10 degrees reads 350 and becomes -10.
  if (pitch > 180.f) pitch -= 360.f;
  const float t = math::InverseLerp(lookXLimit, 0.f, pitch);
  // With a limit of 45, pitch 45 gives 1.5, pitch 22.5 gives 2.25 and level gives 3.
  const float d = 1.5f + 1.5f * t;
  const Vec3 p = GetTransform().TransformPoint(Vec3(0, 0, d));
  const Vec3 floored = Vector3Extensions::FloorToTenth(p);
  return Vec3(floored.x, 0.f, floored.z);
}

void PlayerController::SetFOVSmooth(float targetFOV, float duration) {
  VirtualCamera* vc = playerVirtualCam.Get();
  if (!vc) return;
  Ref<VirtualCamera> ref(vc);
  // The tween holds a checked handle, so a camera destroyed before it ends is neither read nor
  // written.
  Tweens::To([ref] { return ref ? ref->fieldOfView : 0.f; },
             [ref](float v) {
               if (ref) ref->fieldOfView = v;
             },
             targetFOV, duration)
      .SetEase(Ease::InOutSine)
      .SetTarget(&Object());
}

bool PlayerController::Place(Vec3 position, float yawDeg, float pitchDeg) {
  if (!Finite(position) || !std::isfinite(yawDeg) || !std::isfinite(pitchDeg)) return false;
  CharacterController* cc = controller.Get();
  const bool wasOn = cc && cc->Enabled();
  // Only a controller that was on is switched, so one already disabled stays disabled.
  if (wasOn) cc->SetEnabled(false);
  GetTransform().SetPositionAndRotation(position, math::AngleAxis(yawDeg, math::kUp));
  if (wasOn) cc->SetEnabled(true);
  rotationX = math::Clamp(pitchDeg, -lookXLimit, lookXLimit);
  if (Transform* cam = playerCamera.Get())
    cam->SetLocalRotation(math::AngleAxis(rotationX, math::kRight));
  return true;
}

bool PlayerController::Aim(Vec3 point) {
  if (!Finite(point)) return false;
  const Vec3 eye = playerCamera ? playerCamera->Position() : GetTransform().Position();
  const Vec3 d = point - eye;
  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  // A point at the eye itself gives no direction, so nothing turns.
  if (horizontal < 1e-5f && std::fabs(d.y) < 1e-5f) return false;
  // Straight up or down keeps the body's yaw.
  const float yaw = horizontal < 1e-5f ? Yaw() : std::atan2(d.x, d.z) * 180.f / math::kPi;
  // Height is negated to match positive looking down: a point 3 along X and 3 below the eye gives
  // yaw 90 and pitch 45.
  const float pitch = std::atan2(-d.y, horizontal) * 180.f / math::kPi;
  GetTransform().SetRotation(math::AngleAxis(yaw, math::kUp));
  rotationX = math::Clamp(pitch, -lookXLimit, lookXLimit);
  if (Transform* cam = playerCamera.Get())
    cam->SetLocalRotation(math::AngleAxis(rotationX, math::kRight));
  return true;
}

float PlayerController::Yaw() const { return GetTransform().EulerAngles().y; }

}  // namespace ms
