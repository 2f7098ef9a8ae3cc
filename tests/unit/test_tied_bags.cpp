// Tied bags: picking up, carrying, dropping and throwing them, and selling them in a trash zone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/GameLayers.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Scenes/ProgressionContent.h"
#include "Scripts/Tools/Bag/BagCarryController.h"
#include "Scripts/Tools/Bag/DroppedBag.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/Trash/TrashZone.h"
#include "engine/core/world.h"
#include "platform/physics.h"
#include "platform/ui.h"

using namespace ms;

namespace {

constexpr float kTyingStep = 1.f / 40.f;  // 0.75 s is exactly 30 frames

// A player's view at (0, 1.5, 0) looking along +z, a bag lying 2 m ahead in reach, and a trash
// zone 10 m ahead. No gravity on the bag, so velocities show the throw alone.
struct BagScene {
  engine::World world;
  MoneyManager* money = nullptr;
  AudioManager* audio = nullptr;
  ToolManager* tools = nullptr;
  BagCarryController* carry = nullptr;
  Transform* camera = nullptr;
  Transform* hold = nullptr;
  Slider* slider = nullptr;
  DroppedBag* bag = nullptr;
  RigidBody* body = nullptr;
  TrashZone* zone = nullptr;

  BagScene() {
    RegisterGameLayers();
    RegisterProgressionContent();
    world.BeginBuild();
    money = CreateObject("Money")->AddComponent<MoneyManager>();
    audio = CreateObject("Audio")->AddComponent<AudioManager>();
    audio->sounds = SoundTable::Load("Data/Sounds").sounds;
    tools = CreateObject("Tools")->AddComponent<ToolManager>();
    GameObject* player = CreateObject("Player");
    camera = &CreateObject("Camera", &player->GetTransform())->GetTransform();
    camera->SetLocalPosition(Vec3(0, 1.5f, 0));
    hold = &CreateObject("Hold", camera)->GetTransform();
    hold->SetLocalPosition(Vec3(0.3f, -0.4f, 1));
    slider = CreateObject("Throw")->AddComponent<Slider>();
    carry = player->AddComponent<BagCarryController>();
    carry->playerCamera = camera;
    carry->holdPoint = hold;
    carry->bagLayer = Layers::GetMask({"Bag"});
    carry->powerSlider = slider;
    GameObject* z = CreateObject("TrashZone");
    z->GetTransform().SetPosition(Vec3(0, 1, 10));
    auto* box = z->AddComponent<BoxCollider>();
    box->size = Vec3(3, 3, 3);
    box->isTrigger = true;
    CreateObject("SuckPoint", &z->GetTransform())->GetTransform().SetLocalPosition(Vec3(0, 1, 0));
    zone = z->AddComponent<TrashZone>();
    zone->suckPoint = z->GetTransform().Find("SuckPoint");
    world.EndBuild();
    bag = NewBag(Vec3(0, 1.5f, 2), 50);
    Frames(1);
  }
  DroppedBag* NewBag(Vec3 at, int leaves) {
    GameObject* o = Instantiate(*LoadTemplate("Prefabs/DroppedBag"), at, math::Identity());
    auto* b = o->GetComponent<DroppedBag>();
    b->Initialize(leaves);
    o->GetComponent<RigidBody>()->useGravity = false;
    if (!body) body = o->GetComponent<RigidBody>();
    return b;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kTyingStep);
  }
  void Press() { tools->OnActionPress(); }
  void Release() { tools->OnActionRelease(); }
  // Holds the button for n frames, then lets go before the next one.
  void Hold(int n) {
    Press();
    Frames(n);
    Release();
    Frames(1);
  }
  bool Carried() const { return carry->IsCarrying(); }
};

}  // namespace

TEST(TiedBags, ThePressThatPicksABagUpNeitherDropsNorThrowsIt) {
  BagScene s;
  ASSERT_NE(s.body, nullptr);
  s.Hold(120);  // 3 s, far beyond a full charge
  EXPECT_TRUE(s.Carried());
  EXPECT_TRUE(s.tools->isHoldingBag) << "the tools are off while a bag is carried";
  EXPECT_EQ(s.bag->GetTransform().Parent(), s.hold);
  EXPECT_NEAR(math::Magnitude(s.bag->GetTransform().Position() - s.hold->Position()), 0, 1e-4f);
  EXPECT_TRUE(s.body->IsKinematic());
  EXPECT_TRUE(s.bag->Object().GetComponent<Collider>()->isTrigger);
  EXPECT_FALSE(s.slider->Object().ActiveSelf()) << "no charge shown for the pick-up press";

  // The next press, a quick tap: dropped where it is, without force, tools back on.
  s.Hold(4);  // 0.1 s
  EXPECT_FALSE(s.Carried());
  EXPECT_FALSE(s.tools->isHoldingBag);
  EXPECT_EQ(s.bag->GetTransform().Parent(), nullptr);
  EXPECT_FALSE(s.body->IsKinematic());
  EXPECT_FALSE(s.bag->Object().GetComponent<Collider>()->isTrigger);
  EXPECT_NEAR(math::Magnitude(s.body->Velocity()), 0, 1e-4f);
}

TEST(TiedBags, AChargedReleaseThrowsAlongTheViewTiltedUp) {
  struct Case {
    int frames;     // held, at 40 frames a second
    float impulse;  // throwForceMultiplier x charge fraction
  } cases[] = {{30, 7.5f}, {60, 15}, {200, 15}, {9, 15 * 9 / 60.f}};
  for (const Case& c : cases) {
    BagScene s;
    s.Hold(2);  // pick it up
    ASSERT_TRUE(s.Carried());
    s.Hold(c.frames);
    EXPECT_FALSE(s.Carried()) << c.frames;
    const Vec3 d = math::Normalized(Vec3(0, 0.2f, 1));
    const Vec3 v = s.body->Velocity();
    const Vec3 expected = d * (c.impulse / s.body->mass);
    EXPECT_NEAR(v.x, expected.x, 1e-3f) << c.frames;
    EXPECT_NEAR(v.y, expected.y, 1e-3f) << c.frames;
    EXPECT_NEAR(v.z, expected.z, 1e-3f) << c.frames;
    EXPECT_FALSE(s.slider->Object().ActiveSelf());
  }
}

TEST(TiedBags, TheChargeBarShowsAfterTheTapTimeAndStopsAtTheFullCharge) {
  BagScene s;
  s.Hold(2);
  s.Press();
  s.Frames(7);  // 0.175 s: still a tap
  EXPECT_FALSE(s.slider->Object().ActiveSelf());
  s.Frames(2);
  EXPECT_TRUE(s.slider->Object().ActiveSelf());
  EXPECT_FLOAT_EQ(s.slider->maxValue, 1.5f);
  EXPECT_NEAR(s.slider->Value(), 0.225f, 1e-4f);
  s.Frames(80);  // 2.25 s in all
  EXPECT_FLOAT_EQ(s.slider->Value(), 1.5f);
  EXPECT_GT(s.carry->CurrentChargeTime(), 2.2f) << "the charge keeps counting";
  s.Release();
  s.Frames(1);
  EXPECT_LE(math::Magnitude(s.body->Velocity()) * s.body->mass, 15 + 1e-3f);
  EXPECT_FALSE(s.slider->Object().ActiveSelf());
}

TEST(TiedBags, NothingIsPickedUpWhileBusyOrOutOfReach) {
  BagScene s;
  s.tools->isBusy = true;
  s.Hold(2);
  EXPECT_FALSE(s.Carried());
  s.tools->isBusy = false;
  s.bag->GetTransform().SetPosition(Vec3(0, 1.5f, 3.5f));  // beyond the 3 m reach
  s.Hold(2);
  EXPECT_FALSE(s.Carried());
  // A collider on the bag layer without a rigid body is not picked up.
  s.bag->GetTransform().SetPosition(Vec3(0, 1.5f, 20));
  GameObject* post = CreateObject("Post");
  post->SetLayer(GameLayer::Bag);
  post->GetTransform().SetPosition(Vec3(0, 1.5f, 2));
  post->AddComponent<BoxCollider>();
  s.Frames(1);
  s.Hold(2);
  EXPECT_FALSE(s.Carried());
}

TEST(TiedBags, ABagInTheZonePaysThePriceItHadOnEntering) {
  BagScene s;
  s.money->pricePerLeaf = 1.5f;
  const int coinSounds = s.audio->PlayedCounts()[static_cast<int>(SoundType::CoinCollect)];
  s.bag->GetTransform().SetPosition(Vec3(0, 1, 10));  // into the zone
  s.Frames(1);  // the trigger reports after this frame's physics step
  ASSERT_TRUE(s.bag->IsBeingSucked());
  s.money->pricePerLeaf = 4;  // a reward while it is sucked in
  s.Frames(14);               // 0.35 s
  EXPECT_FLOAT_EQ(s.money->currentCoins, 0) << "paid when the animation ends";
  s.Frames(3);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 75);
  EXPECT_EQ(s.audio->PlayedCounts()[static_cast<int>(SoundType::CoinCollect)], coinSounds + 1);
  s.Frames(1);
  std::vector<DroppedBag*> left;
  FindObjectsOfType(left);
  EXPECT_TRUE(left.empty()) << "the bag is gone";
}

TEST(TiedBags, WalkingIntoAZoneWithACarriedBagSellsItAndFreesTheHands) {
  BagScene s;
  s.Hold(2);
  ASSERT_TRUE(s.Carried());
  s.camera->Object().ParentObject()->GetTransform().SetPosition(Vec3(0, -0.5f, 9));
  s.Frames(1);
  EXPECT_FALSE(s.Carried());
  EXPECT_FALSE(s.tools->isHoldingBag);
  EXPECT_TRUE(s.bag->IsBeingSucked());
  s.Frames(20);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 50);
}

TEST(TiedBags, ABagThatEntersTwoZonesIsPaidOnce) {
  BagScene s;
  GameObject* z2 = CreateObject("TrashZone2");
  z2->GetTransform().SetPosition(Vec3(0, 1, 11));
  auto* box = z2->AddComponent<BoxCollider>();
  box->size = Vec3(3, 3, 3);
  box->isTrigger = true;
  z2->AddComponent<TrashZone>();  // no suck point: its own transform
  s.Frames(1);
  s.bag->GetTransform().SetPosition(Vec3(0, 1, 10.5f));  // in both at once
  s.Frames(30);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 50);
}

TEST(TiedBags, ACarriedBagDestroyedElsewhereFreesTheHands) {
  BagScene s;
  s.Hold(2);
  ASSERT_TRUE(s.Carried());
  Destroy(&s.bag->Object());
  s.Frames(2);
  EXPECT_FALSE(s.Carried());
  EXPECT_FALSE(s.tools->isHoldingBag);
  // ForceRemoveBag with nothing carried does nothing.
  s.carry->ForceRemoveBag();
  EXPECT_FALSE(s.tools->isHoldingBag);
}
