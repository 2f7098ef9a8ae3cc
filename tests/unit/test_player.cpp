// The first-person controller (walking, gravity, look limits, footsteps, placing and aiming),
// the action icon and the crosshair colour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/GameLayers.h"
#include "Scripts/InteractIconController.h"
#include "Scripts/Player/PlayerController.h"
#include "Scripts/Player/Vector3Extensions.h"
#include "Scripts/PlayerInteractRaycast.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/UI/CursorColorManager.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "unit/tools_fixture.h"

using namespace ms;
using namespace ms::testyard;

namespace {

// Builds a small walkable scene: ground, a player body, a camera pivot 1.6 units up as the body's
// child, and an audio manager that counts sounds. Tests set axes through Axis(), advance with
// Frames(), then read the controller, the two transforms and the step count. The world is the
// first member, so it exists before the constructor body creates objects, none of which names a
// world. The pointers are plain and the rig deletes nothing through them.
struct PlayerRig {
  engine::World world;
  GameObject* body = nullptr;
  Transform* cam = nullptr;
  PlayerController* pc = nullptr;
  AudioManager* audio = nullptr;
  PlayerRig() {
    MakeGround();
    body = CreateObject("Player");
    body->AddComponent<CharacterController>();
    GameObject* c = CreateObject("Camera", &body->GetTransform());
    c->GetTransform().SetLocalPosition(Vec3(0, 1.6f, 0));
    c->AddComponent<Camera>();
    c->AddComponent<VirtualCamera>();
    cam = &c->GetTransform();
    pc = body->AddComponent<PlayerController>();
    pc->playerCamera = cam;
    GameObject* a = CreateObject("Audio");
    audio = a->AddComponent<AudioManager>();
    audio->sounds = SoundTable::Load("Data/Sounds").sounds;
    audio->InitAudio();
    // One frame runs before any test body, so tests start from a controller that has already been
    // through a frame.
    Frames(world, 1);
  }
  // An axis keeps its value until it is set again: a single call drives all the frames that
  // follow.
  void Axis(const char* name, float v) { world.Get<engine::InputService>().SetAxis(name, v); }
  // This is a running total since the rig was made, so a test that wants a clean count builds a
  // new rig.
  int Steps() const { return audio->PlayedCounts()[static_cast<size_t>(SoundType::Steps)]; }
};

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TEST(PlayerLook, PitchStopsExactlyAtTheLimitBothWays) {
  PlayerRig rig;
  struct Case {
    float axis;
    float want;
  };
  // The cases share one rig, so the second swings from -45 all the way to 45 within its 60 frames.
  // The third starts at the limit and checks that an oversized axis value does not push past it.
  for (const Case c : {Case{1.f, -45.f}, Case{-1.f, 45.f}, Case{-7.f, 45.f}}) {
    rig.Axis("Look Y", c.axis);
    Frames(rig.world, 60);
    EXPECT_EQ(rig.pc->rotationX, c.want) << c.axis;
    const Quat want = math::AngleAxis(c.want, math::kRight);
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::fabs(glm::dot(rig.cam->LocalRotation(), want)), 1.f, 1e-6) << c.axis;
  }
}

TEST(PlayerLook, YawTurnsTheBodyByLookSpeedPerFrame) {
  PlayerRig rig;
  rig.Axis("Look X", 1.f);
  Frames(rig.world, 10);
  // Ten frames at full axis give 20 degrees, so 2 degrees a frame.
  EXPECT_NEAR(rig.pc->Yaw(), 20.f, 1e-3);
  EXPECT_NEAR(rig.cam->LocalEulerAngles().y, 0.f, 1e-3) << "the pivot only pitches";
}

TEST(PlayerWalk, FootstepsComeEveryTwoUnitsAtFullSpeedAndNeverWhenCreeping) {
  {
    PlayerRig rig;
    rig.Axis("Vertical", 1.f);
    Frames(rig.world, 60);  // 7.5 units a second: a step every 8 frames (2 units)
    EXPECT_EQ(rig.Steps(), 7);
    // 60 frames make 7 steps of 8 frames with 4 frames over; at 0.25 units a frame, 1 unit is left
    // towards the next step.
    EXPECT_NEAR(rig.pc->distanceTraveled, 4 * 0.25f, 1e-4);
    EXPECT_NEAR(rig.body->GetTransform().Position().z, 15.f * (60.f / 60.f), 0.05f);
  }
  {
    PlayerRig rig;
    rig.Axis("Horizontal", 0.0125f);  // 0.09375 units a second: below 0.1
    Frames(rig.world, 300);
    EXPECT_EQ(rig.Steps(), 0);
    // The step count alone would prove little: 300 frames at this speed cover about 0.94 units,
    // short of the 2 a step needs. The zero distance shows that creeping is not added up at all.
    EXPECT_EQ(rig.pc->distanceTraveled, 0.f);
  }
}

TEST(PlayerWalk, GravityIsResetOnTheGroundAndGrowsInTheAir) {
  PlayerRig rig;
  Frames(rig.world, 10);
  EXPECT_TRUE(rig.pc->controller->IsGrounded());
  // On the ground the speed does not build up: after ten frames it is still what a single step of
  // gravity gives.
  EXPECT_NEAR(rig.pc->playerVelocity.y, rig.pc->gravity * kStep, 1e-5);
  // Placed high up, the player keeps its gravity velocity and falls without limit.
  const float v0 = rig.pc->playerVelocity.y;
  rig.pc->Place(Vec3(0, 50, 0), 0, 0);
  Frames(rig.world, 30);
  EXPECT_FALSE(rig.pc->controller->IsGrounded());
  // All 30 steps add to the old speed, so the first frame after Place must already count as
  // airborne; a reset there would lose v0.
  EXPECT_NEAR(rig.pc->playerVelocity.y, v0 + rig.pc->gravity * kStep * 30, 1e-3);
}

TEST(PlayerWalk, StandingStillTheBodyIsFreedFromACrateItOverlapsAndThenStaysPut) {
  // A crate set down a tenth into the standing player's capsule (radius 0.4 at x = 0).
  PlayerRig rig;
  Frames(rig.world, 5);
  MakeBox("Crate", Vec3(0.6f, 0.5f, 0), Vec3(0.6f, 1, 0.6f));
  Frames(rig.world, 10);
  const Vec3 freed = rig.body->GetTransform().Position();
  // The crate's near face is at x = 0.6 - 0.3 = 0.3, so a capsule of radius 0.4 clears it once its
  // centre is at -0.1 or less.
  EXPECT_LE(freed.x, 0.3f - 0.4f + 1e-3f) << "still inside the crate";
  EXPECT_NEAR(freed.y, 0, 0.05f);
  EXPECT_NEAR(freed.z, 0, 1e-3f);
  EXPECT_TRUE(rig.pc->controller->IsGrounded());
  // A second stretch of frames catches a push that keeps nudging the body after it is free, or one
  // that lifts it off the ground.
  Frames(rig.world, 30);
  const Vec3 later = rig.body->GetTransform().Position();
  EXPECT_NEAR(later.x, freed.x, 1e-5f);
  EXPECT_NEAR(later.y, freed.y, 1e-5f);
  EXPECT_NEAR(later.z, freed.z, 1e-5f);
  EXPECT_TRUE(rig.pc->controller->IsGrounded());
}

TEST(PlayerWalk, BadAxisValuesNeverBreakThePose) {
  PlayerRig rig;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // One rig goes through all 20 pairs of axis and value, so a NaN that got into the position or
  // the pitch would still show in later rounds.
  for (const char* axis : {"Horizontal", "Vertical", "Look X", "Look Y"})
    for (float v : {nan, inf, -inf, 1e30f, -5.f}) {
      rig.Axis(axis, v);
      // The second frame starts from the pose the first one left, so a bad value that was stored
      // is caught as well as one used at once.
      Frames(rig.world, 2);
      EXPECT_TRUE(Finite(rig.body->GetTransform().Position())) << axis << " " << v;
      EXPECT_TRUE(std::isfinite(rig.pc->rotationX)) << axis << " " << v;
      EXPECT_LE(std::fabs(rig.pc->rotationX), 45.f);
      const Quat q = rig.body->GetTransform().Rotation();
      EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.y)) << axis << " " << v;
      rig.Axis(axis, 0);
    }
}

TEST(PlayerPlace, PlaceAndAimSetTheBodyAndTheCameraAndRefuseNonFiniteValues) {
  PlayerRig rig;
  EXPECT_TRUE(rig.pc->Place(Vec3(3, 0, 4), 90.f, 80.f));
  EXPECT_NEAR(rig.pc->Yaw(), 90.f, 1e-3);
  EXPECT_EQ(rig.pc->rotationX, 45.f) << "pitch kept within the limit";
  EXPECT_FALSE(rig.pc->Place(Vec3(std::nanf(""), 0, 0), 0, 0));
  EXPECT_FALSE(rig.pc->Aim(Vec3(0, std::numeric_limits<float>::infinity(), 0)));
  // Both refused calls come before this check: neither may leave the position half written.
  EXPECT_EQ(rig.body->GetTransform().Position(), Vec3(3, 0, 4));

  // Aim at a point level with the eye to the left, then one below ahead.
  EXPECT_TRUE(rig.pc->Aim(Vec3(-7, 1.6f, 4)));
  // Straight left is reported as 270, not -90.
  EXPECT_NEAR(rig.pc->Yaw(), 270.f, 1e-3);
  EXPECT_NEAR(rig.pc->rotationX, 0.f, 1e-4);
  // The target is 1.6 below the eye and 1.6 * sqrt(3) ahead, so the tangent is 1 / sqrt(3).
  // Positive pitch looks down, and the forward vector's y is then -sin(30) = -0.5.
  EXPECT_TRUE(rig.pc->Aim(Vec3(3, 0, 4 + 1.6f * std::sqrt(3.f))));  // 30 degrees down
  EXPECT_NEAR(rig.pc->Yaw(), 0.f, 1e-3);
  EXPECT_NEAR(rig.pc->rotationX, 30.f, 1e-3);
  const Vec3 f = rig.cam->Forward();
  EXPECT_NEAR(f.y, -0.5f, 1e-4);
}

TEST(PlayerFront, FrontPositionIsOneAndAHalfLookingDownAndThreeLookingLevelAtHeightZero) {
  PlayerRig rig;
  struct Case {
    float pitch;
    float ahead;
  };
  // Looking up reaches no further than looking level. Halfway down, 22.5 degrees gives the halfway
  // distance: 3 - 1.5 / 2 = 2.25, so z = 4.25, which floors to 4.2.
  for (const Case c : {Case{45.f, 1.5f}, Case{0.f, 3.f}, Case{-30.f, 3.f}, Case{22.5f, 2.25f}}) {
    rig.pc->Place(Vec3(1.04f, 7.f, 2.f), 0.f, c.pitch);
    const Vec3 p = rig.pc->GetFrontPosition();
    EXPECT_NEAR(p.x, 1.0f, 1e-5) << c.pitch;
    // The height is 0 even though the body stands at 7.
    EXPECT_EQ(p.y, 0.f) << c.pitch;
    EXPECT_NEAR(p.z, std::floor((2.f + c.ahead) * 10.f) / 10.f, 1e-5) << c.pitch;
  }
  // Rounding goes down, not towards zero: -0.05 becomes -0.1.
  EXPECT_EQ(Vector3Extensions::FloorToTenth(Vec3(-0.05f, 0.19f, 2.f)), Vec3(-0.1f, 0.1f, 2.f));
}

TEST(PlayerTutorTurn, LookInputIsIgnoredDuringTheTurnAndTheViewIsLevelAfter) {
  PlayerRig rig;
  rig.Axis("Look Y", -1.f);
  Frames(rig.world, 10);
  // This call does more than read the rotation: from here on the held look axis no longer moves
  // the camera, which the next ten frames confirm.
  const Quat start = rig.pc->CameraLocalRot();
  Frames(rig.world, 10);
  EXPECT_EQ(rig.cam->LocalRotation(), start);
  rig.pc->RotateCam(start, 1.f);
  EXPECT_NEAR(std::fabs(glm::dot(rig.cam->LocalRotation(), math::Identity())), 1.f, 1e-6);
  // The axis is released before the turn ends, because look input counts again afterwards and
  // would tilt the level view in the next frame.
  rig.Axis("Look Y", 0.f);
  rig.pc->EndRot();
  EXPECT_EQ(rig.pc->rotationX, 0.f);
  // A frame of normal look handling must keep the view level; a leftover pitch in rotationX would
  // snap the camera back to the old angle.
  Frames(rig.world, 1);
  EXPECT_NEAR(std::fabs(glm::dot(rig.cam->LocalRotation(), math::Identity())), 1.f, 1e-6);
}

TEST(PlayerInstance, TheFirstControllerStaysAndALaterOneDestroysItsObject) {
  PlayerRig rig;
  GameObject* second = CreateObject("Player2");
  second->AddComponent<PlayerController>();
  Frames(rig.world, 1);
  EXPECT_EQ(PlayerController::Instance, rig.pc);
  // The whole object goes, not just the extra component.
  EXPECT_EQ(FindRootObject("Player2"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Action icon and crosshair

TEST(ActionIcon, TheLookAheadShowsTheFingerAtAFullishTrashCanAndATiedBag) {
  engine::World w;
  RegisterGameLayers();
  GameObject* camObj = CreateObject("Camera");
  auto* look = camObj->AddComponent<PlayerInteractRaycast>();
  look->rayOrigin = &camObj->GetTransform();
  look->interactableLayers = LayerMask::Of(GameLayer::Trash) | LayerMask::Of(GameLayer::Bag);
  GameObject* can = MakeBox("Can", Vec3(0, 0, 2), Vec3(1, 2, 1));
  can->SetLayer(GameLayer::Trash);
  auto* tm = CreateObject("ToolManager")->AddComponent<ToolManager>();
  auto* icon = CreateObject("Icon")->AddComponent<InteractIconController>();
  GameObject* btn = CreateObject("Button");
  icon->buttonImage = btn->AddComponent<Image>();
  icon->handSprite = "hand";
  icon->fingerSprite = "finger";
  icon->rakeSprite = "rake";
  Frames(w, 1);
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Hand) << "no bag: nothing to sell";

  auto* bag = CreateObject("Bag")->AddComponent<BagManager>();
  Frames(w, 1);
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Hand) << "empty bag";
  // A single leaf is enough to turn the hand into the finger at the can.
  bag->currentLeaves = 1;
  Frames(w, 1);
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Finger);
  EXPECT_EQ(icon->buttonImage->sprite, "finger");

  // A tied bag in view keeps the finger through a tool switch.
  can->SetLayer(GameLayer::Bag);
  // With the bag emptied, the finger can no longer come from having leaves to sell, only from the
  // object's new layer.
  bag->currentLeaves = 0;
  Frames(w, 2);  // a layer change counts from the next physics step
  // No frame runs between the switch and the check, so the tool change itself must respect what is
  // in view.
  tm->SelectRake();
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Finger);
  // Looking away shows the tool; a missing ray origin freezes the last state.
  camObj->GetTransform().SetRotation(math::AngleAxis(180.f, math::kUp));
  Frames(w, 1);
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Rake);
  EXPECT_EQ(icon->buttonImage->sprite, "rake");
  // The camera faces the tied bag again before the origin is cleared, with no frame between. A ray
  // still being cast would bring the finger back, so the rake shows that the state is frozen.
  camObj->GetTransform().SetRotation(math::Identity());
  look->rayOrigin.Reset();
  Frames(w, 2);
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Rake);
}

TEST(ActionIcon, AStationaryVacuumShowsTheFingerOnlyWhileForSale) {
  engine::World w;
  RegisterGameLayers();
  GameObject* camObj = CreateObject("Camera");
  auto* look = camObj->AddComponent<PlayerInteractRaycast>();
  look->rayOrigin = &camObj->GetTransform();
  look->interactableLayers = LayerMask::Of(GameLayer::VacuumCleaner);
  // The collider sits on a child of the vacuum's object.
  GameObject* vacObj = CreateObject("Vacuum");
  vacObj->GetTransform().SetPosition(Vec3(0, 0, 2));
  auto* vac = vacObj->AddComponent<StationaryVacuum>();
  GameObject* body = CreateObject("Body", &vacObj->GetTransform());
  body->AddComponent<BoxCollider>()->size = Vec3(1, 2, 1);
  // The ray hits this child, so the purchase state has to be found on its parent.
  body->SetLayer(GameLayer::VacuumCleaner);
  auto* icon = CreateObject("Icon")->AddComponent<InteractIconController>();
  Frames(w, 2);
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Finger);
  // The ray still hits the same layer; only the purchase flag changes, and the icon must follow
  // it.
  vac->isPurchased = true;
  Frames(w, 1);
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Hand);
}

TEST(Crosshair, ColoursOnChangeOnlyAndTheFirstManagerStays) {
  engine::World w;
  GameObject* img = CreateObject("Crosshair");
  auto* image = img->AddComponent<Image>();
  image->color = Color{1, 1, 1, 0.5f};
  auto* cursor = CreateObject("Cursor")->AddComponent<CursorColorManager>();
  cursor->cursorImage = image;
  EXPECT_EQ(cursor->State(), CursorColorManager::CursorState::Default);
  // No frame has run yet: the colour is written to the image during the call, and the
  // half-transparent alpha becomes 1.
  cursor->SetGreenColor();
  EXPECT_EQ(image->color, (Color{0, 1, 0, 1}));
  // This grey is a marker: if the repeated call wrote to the image, it would be overwritten with
  // green.
  image->color = Color{0.2f, 0.2f, 0.2f, 1};  // a repeated green touches nothing
  cursor->SetGreenColor();
  EXPECT_EQ(image->color, (Color{0.2f, 0.2f, 0.2f, 1}));
  cursor->SetRedColor();
  EXPECT_EQ(image->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(cursor->State(), CursorColorManager::CursorState::Red);

  CreateObject("Cursor2")->AddComponent<CursorColorManager>();
  Frames(w, 1);
  EXPECT_EQ(CursorColorManager::Instance, cursor);
  EXPECT_EQ(FindRootObject("Cursor2"), nullptr);
}
