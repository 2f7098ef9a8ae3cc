/*
 * Runs the rake as two alternating modes. Outside a scrape, OnUpdate casts a view ray that decides
 * canRake, stores the floor point and moves the head. A press then starts RakeScrapeRoutine, which
 * turns that point into a path in the body's frame and steps along it once a frame. Each drag step
 * first seats the head through UpdateRakeTransformOnFloor and then gives its seated position to
 * SuckLeavesToActiveRake. The isScraping flag keeps OnUpdate from aiming while the routine owns
 * the head.
 */
#include "Scripts/Tools/Rake/LeafRakeRaycast.h"
#include "Scripts/Sectors/LeafParticles.h"

#include <algorithm>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Player/Vector3Extensions.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/UI/CursorColorManager.h"

namespace ms {

namespace {
using leaves::kCollectedAlpha;
// Floor is a surface whose normal is closer to up than this (about 45.6 degrees of tilt).
constexpr float kFloorDot = 0.7f;

template <class Sys>
void SetUp(LeafRakeRaycast& r, const std::vector<Sys>& systems) {
  r.leafSystems.assign(systems.begin(), systems.end());
}
}  // namespace

void LeafRakeRaycast::SetLeafRakeRaycast(const std::vector<Ref<ParticleSystem>>& systems) {
  SetUp(*this, systems);
}
void LeafRakeRaycast::SetLeafRakeRaycast(const std::vector<ParticleSystem*>& systems) {
  SetUp(*this, systems);
}

bool LeafRakeRaycast::IsFloorNormal(Vec3 normal) { return glm::dot(normal, math::kUp) > kFloorDot; }

void LeafRakeRaycast::OnUpdate() {
  // Aiming comes before the press test, so the scrape starts from this frame's canRake and floor
  // point.
  if (!isScraping) HandleAimingAndTransitions();
  ToolManager* tm = ToolManager::Instance;
  if (tm && tm->isActionDown && canRake && !isScraping && !tm->isBusy && !tm->isHoldingBag)
    scrapeId_ = StartRoutine(RakeScrapeRoutine());
}

void LeafRakeRaycast::OnDisable() {
  // Putting the rake away ends a scrape in progress.
  if (scrapeId_) StopRoutine(scrapeId_);
  // A stopped routine never reaches its own reset, so its state is cleared here. With isScraping
  // left true, OnUpdate would neither aim nor start a scrape again.
  scrapeId_ = 0;
  isScraping = false;
  canRake = false;
  Transform* head = rakeVisual.Get();
  Transform* rest = rakeRestingPos.Get();
  if (head && rest) head->SetPositionAndRotation(rest->Position(), rest->Rotation());
}

void LeafRakeRaycast::HandleAimingAndTransitions() {
  CursorColorManager* cursor = CursorColorManager::Instance;
  bool hit = false;
  aimingHit = RaycastHit{};
  if (const Transform* cam = playerCamera.Get())
    hit = Physics::Raycast(cam->Position(), math::Normalized(cam->Forward()), aimingHit,
                           rakeMaxAimDistance, groundLayer);
  if (hit && IsFloorNormal(aimingHit.normal)) {
    if (cursor) cursor->SetGreenColor();
    canRake = true;
    lastHitPointOnFloor = aimingHit.point;
    if (Transform* head = rakeVisual.Get()) {
      head->SetPosition(aimingHit.point);
      if (const Transform* root = playerRoot.Get()) head->SetRotation(root->Rotation());
    }
    return;
  }
  canRake = false;
  Transform* head = rakeVisual.Get();
  const Transform* rest = rakeRestingPos.Get();
  if (head && rest) {
    // The share of the remaining way covered this frame: 0.02 s gives a tenth. The clamp makes a
    // frame of 0.2 s or longer land on the rest pose instead of overshooting it.
    const float k = math::Clamp01(Time::DeltaTime() * 5.f);
    head->SetPositionAndRotation(math::Lerp(head->Position(), rest->Position(), k),
                                 math::Nlerp(head->Rotation(), rest->Rotation(), k));
  }
  if (cursor) cursor->SetRedColor();
}

Routine LeafRakeRaycast::RakeScrapeRoutine() {
  isScraping = true;
  const Transform* root = playerRoot.Get();
  if (!root) {
    isScraping = false;
    co_return;
  }
  // The aimed point and the head's rotation are stored relative to the body, so later steps can
  // map them back through whatever pose the player then has.
  const Vec3 s = root->InverseTransformPoint(lastHitPointOnFloor);
  const Quat headRot = rakeVisual ? rakeVisual->Rotation() : root->Rotation();
  const Quat q = math::Inverse(root->Rotation()) * headRot;
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(SoundType::Rake);
  // The direction from the point back to the body's origin, kept level. A local point (0, -1, 3)
  // gives u = (0, 0, -1) and, with scrapeDistance 2, e = (0, -1, 1).
  const Vec3 u = math::Normalized(Vec3(-s.x, 0.f, -s.z));
  const Vec3 e = s + u * scrapeDistance;

  // The drag: every step maps the local path through the body's pose of that frame.
  float elapsed = 0;
  while (elapsed < pullTime) {
    // Looked up again after each wait, since the body may have gone between frames. Breaking out
    // still reaches the resets at the end.
    root = playerRoot.Get();
    if (!root) break;
    // With pullTime 0.4 and frames of 0.16 s, t takes 0, 0.4 and 0.8. The far end e itself is
    // first used by the way back, at its t = 0.
    const float t = math::Clamp01(elapsed / pullTime);
    const Vec3 world = root->TransformPoint(s + (e - s) * t);
    UpdateRakeTransformOnFloor(world, q);
    const Vec3 head = rakeVisual ? rakeVisual->Position() : world;
    SuckLeavesToActiveRake(head, root->TransformDirection(u));
    elapsed += Time::DeltaTime();
    co_await NextFrame();
  }
  // The way back, begun in the same frame; nothing is pulled.
  elapsed = 0;
  while (elapsed < returnTime) {
    root = playerRoot.Get();
    if (!root) break;
    const float t = math::Clamp01(elapsed / returnTime);
    UpdateRakeTransformOnFloor(root->TransformPoint(e + (s - e) * t), q);
    elapsed += Time::DeltaTime();
    co_await NextFrame();
  }
  isScraping = false;
  scrapeId_ = 0;
}

void LeafRakeRaycast::UpdateRakeTransformOnFloor(Vec3 targetWorldPos, Quat localRot) {
  Transform* head = rakeVisual.Get();
  if (!head) return;
  RaycastHit hit;
  // The ray starts 2 above the target and is 4 long, so it finds floor up to 2 above or below it.
  // Without a hit the head goes to the target itself.
  const bool onFloor = Physics::Raycast(targetWorldPos + math::kUp * 2.f, -math::kUp, hit, 4.f,
                                        groundLayer);
  const Quat bodyRot = playerRoot ? playerRoot->Rotation() : math::Identity();
  head->SetPositionAndRotation(onFloor ? hit.point : targetWorldPos, bodyRot * localRot);
}

void LeafRakeRaycast::SuckLeavesToActiveRake(Vec3 currentRakeFloorPoint, Vec3 pullDir) {
  Vec3 w = Vector3Extensions::Flatten(pullDir);
  const float wl2 = math::SqrMagnitude(w);
  // A direction with almost no level part is left as it is, because dividing by a length near zero
  // would blow it up.
  if (!(wl2 < 1e-10f)) w /= std::sqrt(wl2);
  const float dt = Time::DeltaTime();
  const float r2 = rakeRadius * rakeRadius;
  const float ax = w.x * pullForce * dt;
  const float az = w.z * pullForce * dt;
  // With pullForce 35 a leaf gains 35 per second along the pull and 5.5 per second upward.
  const float lift = dt * (pullForce * 0.1f + 2.f);
  for (size_t s = 0; s < leafSystems.size(); ++s) {
    ParticleSystem* ps = leafSystems[s].Get();
    if (!ps) continue;
    const Particle* p = ps->Live().data();
    const int count = ps->ParticleCount();
    for (int i = 0; i < count; ++i) {
      if (p[i].startColor.a == kCollectedAlpha) continue;
      // Written as a negated "less than", so a distance that is not a number is skipped too.
      if (!(math::SqrMagnitude(p[i].position - currentRakeFloorPoint) < r2)) continue;
      Vec3 v = p[i].velocity;
      v.x += ax;
      v.z += az;
      // Lift stops once the leaf rises at 1.5, which keeps a long drag from adding height speed
      // without end.
      if (v.y < 1.5f) v.y += lift;
      ps->SetParticleVelocity(i, v);  // the changed leaf goes back at once
    }
  }
}

}  // namespace ms
