// The tool manager's press model and tool state rule, the hand vacuum's pick-up and steering,
// the rake's aim and scrape, and the leaf blower's cone, shield and sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/InteractIconController.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/Hand/LeafVacuum.h"
#include "Scripts/Tools/LeafBlower/LeafBlower.h"
#include "Scripts/Tools/Rake/LeafRakeRaycast.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/Trash/TrashInteraction.h"
#include "Scripts/GameLayers.h"
#include "Scripts/UI/CursorColorManager.h"
#include "engine/physics/physics_world.h"
#include "platform/ui.h"
#include "unit/tools_fixture.h"

using namespace ms;
using namespace ms::testyard;

namespace {

// The player's tools on one body, with the tool manager, as the Main scene has them.
struct ToolRig {
  // Declared first, so the world is constructed before the constructor body creates objects and
  // before the members of the rigs derived from this one.
  engine::World world;
  GameObject* body = nullptr;
  Transform* cam = nullptr;
  GameObject* targetObj = nullptr;
  GameObject* rakeModel = nullptr;
  GameObject* blowerModel = nullptr;
  Transform* head = nullptr;
  Transform* rest = nullptr;
  Transform* nozzle = nullptr;
  ToolManager* tm = nullptr;
  LeafVacuum* hand = nullptr;
  LeafRakeRaycast* rake = nullptr;
  LeafBlower* blower = nullptr;
  CursorColorManager* cursor = nullptr;

  // The camera hangs under the body and carries the hand target, the rake's rest point and the
  // blower, so turning the body or the camera moves them along. The rake model hangs under the
  // body itself, so looking up or down does not tilt it.
  ToolRig() {
    body = CreateObject("Player");
    GameObject* camObj = CreateObject("Camera", &body->GetTransform());
    camObj->GetTransform().SetLocalPosition(Vec3(0, 1.6f, 0));
    cam = &camObj->GetTransform();
    targetObj = CreateObject("HandTarget", cam);
    targetObj->GetTransform().SetLocalPosition(Vec3(0, -0.5f, 0.5f));
    rakeModel = CreateObject("Rake", &body->GetTransform());
    head = &CreateObject("Head", &rakeModel->GetTransform())->GetTransform();
    rest = &CreateObject("RakeRest", cam)->GetTransform();
    rest->SetLocalPosition(Vec3(0.4f, -0.7f, 1.f));
    blowerModel = CreateObject("Blower", cam);
    nozzle = &CreateObject("Nozzle", &blowerModel->GetTransform())->GetTransform();

    // All three tools sit on one body as separate components, and the tool manager chooses between
    // them by enabling and disabling them.
    hand = body->AddComponent<LeafVacuum>();
    hand->playerCamera = cam;
    hand->targetPoint = &targetObj->GetTransform();
    rake = body->AddComponent<LeafRakeRaycast>();
    rake->playerCamera = cam;
    rake->playerRoot = &body->GetTransform();
    rake->rakeVisual = head;
    rake->rakeRestingPos = rest;
    blower = body->AddComponent<LeafBlower>();
    blower->nozzle = nozzle;

    tm = CreateObject("ToolManager")->AddComponent<ToolManager>();
    tm->handScript = hand;
    tm->rakeScript = rake;
    tm->blowerScript = blower;
    tm->rakeModel = rakeModel;
    tm->blowerModel = blowerModel;
    cursor = CreateObject("Cursor")->AddComponent<CursorColorManager>();
    // Comes last because it acts on the scripts and models assigned above. It starts the rig in
    // the hand state, with the rake and blower disabled and their models inactive, so a test
    // begins from one known tool.
    tm->SelectHand();
  }
  // Gives the three tools the same list, so a test can switch tools without handing the leaves
  // over again. The list may hold a null entry, as the tie test does.
  void Give(const std::vector<ParticleSystem*>& systems) {
    hand->SetUpLeafVacuum(systems);
    rake->SetLeafRakeRaycast(systems);
    blower->SetLeafBlower(systems);
  }
  // The aim point on the ground for the current camera pose.
  Vec3 Aimed() const {
    RaycastHit hit;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so do
    // not compile in a function that returns one. A miss marks the test failed and the default hit
    // point is returned.
    EXPECT_TRUE(Physics::Raycast(cam->Position(), cam->Forward(), hit, 100.f));
    return hit.point;
  }
};

// An audio manager with the game's sound table.
AudioManager* MakeAudio() {
  GameObject* o = CreateObject("Audio");
  auto* a = o->AddComponent<AudioManager>();
  // The sound table is in place before InitAudio runs, so the initialisation sees the sounds.
  a->sounds = SoundTable::Load("Data/Sounds").sounds;
  a->InitAudio();
  return a;
}

// Reads a running total, not what is sounding now, so a sound that has already ended still counts
// and an unwanted restart shows up as 2 instead of 1.
int Played(const AudioManager* a, SoundType t) { return a->PlayedCounts()[static_cast<size_t>(t)]; }
int Stopped(const AudioManager* a, SoundType t) { return a->StoppedCounts()[static_cast<size_t>(t)]; }

// Records what the action flags read in each phase of the frame.
struct PhaseProbe : Component {
  std::vector<std::string> seen;
  // Appends one string such as "update down held", with "-" in place of a flag that is off.
  // Comparing the whole list checks the flags and the order of the phases at once.
  void Note(const char* phase) {
    ToolManager* tm = ToolManager::Instance;
    seen.push_back(std::string(phase) + (tm->isActionDown ? " down" : " -") +
                   (tm->isActionHeld ? " held" : " -"));
  }
  // The two phases give two entries per frame, so a run of n frames after a clear must leave
  // exactly 2n strings.
  void OnUpdate() override { Note("update"); }
  void OnAfterUpdate() override { Note("after"); }
};

// An alpha of exactly 254 is the tag of a leaf the hand has already taken. It lives in the
// particle itself, so the rake test can set it directly without a hand pick-up.
bool Marked(const Particle& p) { return p.startColor.a == 254; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tool manager

TEST(ToolManagerPress, PressAndReleaseBeforeOneFrameCountAsOnePressSeenByEveryPhase) {
  ToolRig rig;
  auto* probe = CreateObject("Probe")->AddComponent<PhaseProbe>();
  Frames(rig.world, 1);
  // The first frame has already added its own entries, so they are dropped before the press under
  // test.
  probe->seen.clear();

  Press(rig.world);
  Release(rig.world);
  Frames(rig.world, 2);
  // The release came before the frame, so "held" is not seen at all, while "down" survives for
  // both phases of the first frame and is gone in the second. A tap shorter than a frame is
  // therefore not lost.
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"update down -", "after down -",
                                                    "update - -", "after - -"}));
}

TEST(ToolManagerPress, HeldPressIsDownForOneFrameAndHeldUntilRelease) {
  ToolRig rig;
  auto* probe = CreateObject("Probe")->AddComponent<PhaseProbe>();
  Frames(rig.world, 1);
  probe->seen.clear();
  Press(rig.world);
  Frames(rig.world, 2);
  Release(rig.world);
  Frames(rig.world, 1);
  // Two frames with the button held and one after the release give six entries: "down" covers the
  // first frame, "held" covers the first two.
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"update down held", "after down held",
                                                    "update - held", "after - held",
                                                    "update - -", "after - -"}));
}

TEST(ToolManagerPress, TheActionButtonPointerIsAPressToo) {
  ToolRig rig;
  GameObject* hud = CreateObject("HUD");
  hud->AddComponent<Canvas>();
  hud->AddComponent<Widget>();
  GameObject* action = CreateObject("Action", &hud->GetTransform());
  action->AddComponent<Widget>();
  auto* pointer = action->AddComponent<PointerArea>();
  rig.tm->actionButton = pointer;
  Frames(rig.world, 1);  // binds on start

  // No frame runs between raising the event and the checks, so both flags must be set by the event
  // handler itself.
  pointer->onPointerDown.Raise();
  EXPECT_TRUE(rig.tm->isActionDown);
  EXPECT_TRUE(rig.tm->isActionHeld);
  pointer->onPointerUp.Raise();
  EXPECT_FALSE(rig.tm->isActionHeld);
  // Letting go clears "held" at once, but "down" lasts for the coming frame so that its phases can
  // see the press. It is checked after that frame.
  Frames(rig.world, 1);
  EXPECT_FALSE(rig.tm->isActionDown);

  // A button destroyed before the manager leaves nothing dangling.
  Destroy(hud);
  // A frame runs between the two Destroy calls, so the manager is torn down after its button.
  // Nothing is asserted here: getting through both frames without a crash is the check.
  Frames(rig.world, 1);
  Destroy(&rig.tm->Object());
  Frames(rig.world, 1);
}

TEST(ToolManagerState, OnlyTheCurrentToolRunsAndNoneWhileABagIsCarried) {
  ToolRig rig;
  struct Case {
    const char* name;
    std::function<void(ToolManager&)> act;
    bool hand, rake, blower;
  };
  // The rows are steps in a sequence on one rig, not independent cases, so their order matters.
  // Choosing the rake while carrying turns nothing on, but the choice is remembered: letting the
  // bag go enables the rake, and unlocking the hand then leaves the rake in use.
  const Case cases[] = {
      {"hand", [](ToolManager& t) { t.SelectHand(); }, true, false, false},
      {"rake", [](ToolManager& t) { t.SelectRake(); }, false, true, false},
      {"blower", [](ToolManager& t) { t.SelectBlower(); }, false, false, true},
      {"bag picked up", [](ToolManager& t) { t.SetBagState(true); }, false, false, false},
      {"rake chosen while carrying", [](ToolManager& t) { t.SelectRake(); }, false, false, false},
      {"bag let go", [](ToolManager& t) { t.SetBagState(false); }, false, true, false},
      {"unlock hand changes nothing", [](ToolManager& t) { t.UnlockTool(ToolType::Hand); }, false,
       true, false},
      {"unlock blower selects it", [](ToolManager& t) { t.UnlockTool(ToolType::Blower); }, false,
       false, true},
  };
  for (const Case& c : cases) {
    c.act(*rig.tm);
    EXPECT_EQ(rig.hand->Enabled(), c.hand) << c.name;
    EXPECT_EQ(rig.rake->Enabled(), c.rake) << c.name;
    EXPECT_EQ(rig.blower->Enabled(), c.blower) << c.name;
    // The rake and blower models must follow the same flags as their scripts. The hand has no
    // model in this rig, so its script alone is checked.
    EXPECT_EQ(rig.rakeModel->ActiveSelf(), c.rake) << c.name;
    EXPECT_EQ(rig.blowerModel->ActiveSelf(), c.blower) << c.name;
  }
  EXPECT_EQ(rig.tm->currentTool, ToolType::Blower);
  EXPECT_TRUE(rig.tm->isBlowerUnlocked);
  EXPECT_TRUE(rig.tm->IsToolUnlocked(ToolType::Hand));
  // The rake was selected in the table but not unlocked: selecting a tool does not unlock it,
  // while unlocking the blower also selected it.
  EXPECT_FALSE(rig.tm->IsToolUnlocked(ToolType::Rake));
  // Numbers that name no tool, above or below the range, are answered as locked instead of being
  // looked up.
  EXPECT_FALSE(rig.tm->IsToolUnlocked(static_cast<ToolType>(3)));
  EXPECT_FALSE(rig.tm->IsToolUnlocked(static_cast<ToolType>(-1)));
}

TEST(ToolManagerState, SelectingRefreshesTheActionIcon) {
  ToolRig rig;
  auto* icon = CreateObject("Icon")->AddComponent<InteractIconController>();
  Frames(rig.world, 1);
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Hand);
  // No more frames run from here on, so the icon has to change within the call that changes the
  // tool or the bag state, not in a later update.
  rig.tm->SelectRake();
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Rake);
  rig.tm->SetBagState(true);
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Finger);
  rig.tm->SelectBlower();  // the bag still rules the icon
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Finger);
  // The blower chosen while the bag was carried becomes visible in the icon as soon as the bag is
  // gone.
  rig.tm->SetBagState(false);
  EXPECT_EQ(icon->CurrentIcon(), InteractIconController::IconType::Blower);
}

// ---------------------------------------------------------------------------------------------
// Hand vacuum

namespace {
// A rig looking down at the origin of a flat yard, with a bag of `max` holding `held`.
struct HandRig : ToolRig {
  BagManager* bag = nullptr;
  AudioManager* audio = nullptr;
  Vec3 aim{0};
  // The camera stands 1.6 up and 1.2 back from the origin, so the aimed ground is sqrt(2.56 +
  // 1.44) = 2 away. Position and target both have x = 0, which keeps the aimed point's x at
  // exactly 0 for the tests that need exact distances.
  HandRig(int max, int held) {
    MakeGround();
    LookAt(*cam, Vec3(0, 1.6f, -1.2f), Vec3(0, 0, 0));
    bag = CreateObject("Bag")->AddComponent<BagManager>();
    bag->maxLeaves = max;
    bag->currentLeaves = held;
    audio = MakeAudio();
    // A frame passes before the aimed point is measured, so the ray in Aimed meets a world that
    // has already stepped.
    Frames(world, 1);
    aim = Aimed();
  }
  // One press and release with the cooldown over.
  void Attempt() {
    // The timer counts up from the last attempt, so any value above the cooldown means ready.
    // Without this, attempts made in quick succession would be held back.
    hand->_cooldownTimer = 10.f;
    Press(world);
    Release(world);
    Frames(world, 1);
  }
};
}  // namespace

TEST(HandVacuum, TakesTheNearestLeavesUpToTheBagsFreeRoom) {
  // Free room is 10 - 7 = 3, less than the six leaves in reach, so the room in the bag decides how
  // many are taken.
  HandRig rig(10, 7);
  const Vec3 a = rig.aim;
  // Six leaves inside the sphere at growing distance, stored out of order.
  ParticleSystem* ps = MakeLeaves({a + Vec3(0.5f, 0, 0), a + Vec3(0.1f, 0, 0), a + Vec3(0, 0, 0.6f),
                                   a + Vec3(0.3f, 0, 0), a + Vec3(0, 0, 0.2f), a + Vec3(0.4f, 0, 0)});
  rig.Give({ps});
  rig.Attempt();

  // By index the leaves are 0.5, 0.1, 0.6, 0.3, 0.2 and 0.4 away. The three nearest are indices 1,
  // 4 and 3, listed below in storage order.
  const auto leaves = Read(*ps);
  std::vector<int> marked;
  for (size_t i = 0; i < leaves.size(); ++i)
    if (Marked(leaves[i])) marked.push_back(static_cast<int>(i));
  EXPECT_EQ(marked, (std::vector<int>{1, 3, 4}));  // 0.1, 0.3 and 0.2 away
  for (int i : marked) {
    EXPECT_EQ(leaves[static_cast<size_t>(i)].startColor.r, 200) << "colour kept";
    // The pick-up cuts the leaf's remaining life to timeToDisappear, and the particle step of the
    // same frame already takes one step off it.
    EXPECT_NEAR(leaves[static_cast<size_t>(i)].remainingLifetime, rig.hand->timeToDisappear - kStep,
                1e-4);
  }
  EXPECT_EQ(rig.bag->currentLeaves, 10);
  EXPECT_EQ(Played(rig.audio, SoundType::LeafCollect), 1);
  EXPECT_EQ(Played(rig.audio, SoundType::BagFull), 0);

  // The bag is now full: the next press takes nothing, shakes the bag and plays BagFull.
  rig.Attempt();
  // Three leaves are still unmarked and in reach, so a count that stays at 3 shows that the full
  // bag stopped the press, not a lack of leaves.
  int stillMarked = 0;
  for (const Particle& p : Read(*ps)) stillMarked += Marked(p) ? 1 : 0;
  EXPECT_EQ(stillMarked, 3);
  EXPECT_EQ(Played(rig.audio, SoundType::BagFull), 1);
  EXPECT_EQ(Played(rig.audio, SoundType::LeafCollect), 1);
}

TEST(HandVacuum, ALeafExactlyAtSuckRadiusIsNotTaken) {
  for (float r : {2.f, 0.75f}) {  // the default and an upgraded-down radius
    HandRig rig(50, 0);
    rig.hand->suckRadius = r;
    const Vec3 a = rig.aim;
    // The aimed point has x == 0 exactly, so offsets along x give exact distances.
    ParticleSystem* ps = MakeLeaves({a + Vec3(r, 0, 0), a + Vec3(-r, 0, 0), a + Vec3(r - 0.001f, 0, 0)});
    // With r = 0.75 the leaves lie 0.75, 0.75 and 0.749 away. The comparison is strict, so the
    // last one alone is taken and the bag ends at 1.
    rig.Give({ps});
    rig.Attempt();
    const auto leaves = Read(*ps);
    EXPECT_FALSE(Marked(leaves[0])) << r;
    EXPECT_FALSE(Marked(leaves[1])) << r;
    EXPECT_TRUE(Marked(leaves[2])) << r;
    EXPECT_EQ(rig.bag->currentLeaves, 1) << r;
  }
}

TEST(HandVacuum, EqualDistancesGoToTheFirstSystemThenTheFirstParticle) {
  struct Case {
    const char* name;
    std::vector<Vec3> first, second;  // offsets from the aimed point
    // Used as leavesPerClick. The bag has room for 50, so this number is what limits the pick-up.
    int slots;
    std::vector<int> wantFirst, wantSecond;  // indices marked
  };
  // The aimed point has x == 0 exactly, so +x and -x offsets tie exactly; a repeated offset is
  // two leaves on one spot.
  const Vec3 d1(0.5f, 0, 0), d1b(-0.5f, 0, 0), d1c(0.5f, 0, 0), near(0.2f, 0, 0);
  // A leaf replaces a kept one when it is strictly nearer, so on a tie the earlier leaf stays. In
  // the last row both slots hold leaves at 0.5; the leaf at 0.2 takes the place of the first of
  // them, index 0, leaving indices 1 and 2.
  const Case cases[] = {
      {"one slot, tie across systems", {d1}, {d1b}, 1, {0}, {}},
      {"one slot, tie inside a system", {d1, d1b}, {}, 1, {0}, {}},
      {"a strictly nearer later leaf displaces", {d1}, {near}, 1, {}, {0}},
      {"two slots, three tied", {d1, d1b}, {d1c}, 2, {0, 1}, {}},
      {"the first of the equal worst slots is replaced", {d1, d1b, near}, {}, 2, {1, 2}, {}},
  };
  for (const Case& c : cases) {
    HandRig rig(50, 0);
    rig.hand->leavesPerClick = c.slots;
    std::vector<Vec3> a, b;
    for (Vec3 o : c.first) a.push_back(rig.aim + o);
    for (Vec3 o : c.second) b.push_back(rig.aim + o);
    ParticleSystem* p1 = MakeLeaves(a);
    // An empty offset list gives a system without leaves, so some rows also check that such a
    // system is passed over without harm.
    ParticleSystem* p2 = MakeLeaves(b);
    rig.Give({p1, nullptr, p2});  // an absent entry in between is skipped
    rig.Attempt();
    std::vector<int> got1, got2;
    auto l1 = Read(*p1), l2 = Read(*p2);
    for (size_t i = 0; i < l1.size(); ++i)
      if (Marked(l1[i])) got1.push_back(static_cast<int>(i));
    for (size_t i = 0; i < l2.size(); ++i)
      if (Marked(l2[i])) got2.push_back(static_cast<int>(i));
    EXPECT_EQ(got1, c.wantFirst) << c.name;
    EXPECT_EQ(got2, c.wantSecond) << c.name;
  }
}

TEST(HandVacuum, MarkedLeavesAreNeverTakenAgainAndTheCooldownHoldsPresses) {
  HandRig rig(50, 0);
  rig.hand->leavesPerClick = 1;
  const Vec3 a = rig.aim;
  ParticleSystem* ps = MakeLeaves({a + Vec3(0.1f, 0, 0), a + Vec3(0.3f, 0, 0)});
  rig.Give({ps});
  // Keeps the marked leaf alive through the test. If it vanished in between, the later presses
  // could not show that a marked leaf is skipped.
  rig.hand->timeToDisappear = 100.f;
  rig.Attempt();
  EXPECT_EQ(rig.bag->currentLeaves, 1);
  // A press sooner than pickupCooldown after the last attempt gives none.
  Press(rig.world);
  // This press comes one frame, about 0.03 s, after the last attempt, far below the cooldown.
  Release(rig.world);
  Frames(rig.world, 1);
  EXPECT_EQ(rig.bag->currentLeaves, 1);
  // After the cooldown the next-nearest unmarked leaf goes.
  Frames(rig.world, 10);
  Press(rig.world);
  Release(rig.world);
  Frames(rig.world, 1);
  EXPECT_EQ(rig.bag->currentLeaves, 2);
  for (const Particle& p : Read(*ps)) EXPECT_TRUE(Marked(p));
}

TEST(HandVacuum, AutoClickRepeatsWhileHeldAtTheCooldownRate) {
  HandRig rig(50, 0);
  rig.hand->isAutoClickUnlocked = true;
  // One leaf per attempt makes the bag's count equal to the number of attempts.
  rig.hand->leavesPerClick = 1;
  rig.hand->timeToDisappear = 100.f;
  std::vector<Vec3> at;
  // Twenty leaves from 0 to 0.95 away, all in reach and far more than the attempts can take, so
  // the supply does not limit the count.
  for (int i = 0; i < 20; ++i) at.push_back(rig.aim + Vec3(0.05f * static_cast<float>(i), 0, 0));
  rig.Give({MakeLeaves(at)});
  rig.hand->_cooldownTimer = 10.f;
  Press(rig.world);
  // At 30 frames a second 0.3 s is nine frames, so the attempts fall on frames 0, 9, 18 and 27.
  // The next would be frame 36, after the run ends.
  Frames(rig.world, 30);  // one second held: attempts at 0, 0.3, 0.6, 0.9 s
  EXPECT_EQ(rig.bag->currentLeaves, 4);
}

TEST(HandVacuum, AimAtTheSkyTurnsTheCrosshairRedAndAPressDoesNothingButRestartsTheCooldown) {
  HandRig rig(50, 0);
  rig.Give({MakeLeaves({rig.aim})});
  // Green is checked first, so that red afterwards is a change caused by the new aim and not the
  // starting state.
  Frames(rig.world, 1);
  EXPECT_EQ(rig.cursor->State(), CursorColorManager::CursorState::Green);
  LookAt(*rig.cam, Vec3(0, 1.6f, 0), Vec3(0, 30, 10));
  // The cooldown is over, so the press is really tried and fails for want of a target.
  rig.hand->_cooldownTimer = 10.f;
  Press(rig.world);
  Frames(rig.world, 1);
  EXPECT_EQ(rig.cursor->State(), CursorColorManager::CursorState::Red);
  EXPECT_EQ(rig.bag->currentLeaves, 0);
  // Missing the ground is silent, unlike a press with a full bag, which plays BagFull.
  EXPECT_EQ(Played(rig.audio, SoundType::LeafCollect) + Played(rig.audio, SoundType::BagFull), 0);
  // The timer was 10 before the press, so a value of 0 shows that a failed attempt restarts the
  // cooldown too.
  EXPECT_NEAR(rig.hand->_cooldownTimer, 0.f, 1e-6);
}

TEST(HandVacuum, WithoutABagNothingIsTaken) {
  // Uses the plain rig because HandRig creates a bag.
  ToolRig rig;
  MakeGround();
  LookAt(*rig.cam, Vec3(0, 1.6f, -1.2f), Vec3(0, 0, 0));
  Frames(rig.world, 1);
  ParticleSystem* ps = MakeLeaves({rig.Aimed()});
  rig.Give({ps});
  // Called directly, without a press, and returns the number of leaves taken.
  EXPECT_EQ(rig.hand->TrySuckClosestLeaves(), 0);
  EXPECT_FALSE(Marked(Read(*ps)[0]));
}

TEST(HandVacuum, CollectedLeavesAreSteeredToTheTargetPointOnly) {
  HandRig rig(50, 0);
  // Both leaves are within reach, so one leaf per click is what leaves the second unmarked. It
  // then shows that steering does not touch leaves that were not collected.
  rig.hand->leavesPerClick = 1;
  const Vec3 a = rig.aim;
  ParticleSystem* ps = MakeLeaves({a + Vec3(0.1f, 0, 0), a + Vec3(1.5f, 0, 0)});
  rig.Give({ps});
  rig.Attempt();
  Frames(rig.world, 1);
  const auto leaves = Read(*ps);
  ASSERT_TRUE(Marked(leaves[0]));
  const Vec3 goal = rig.targetObj->GetTransform().Position();
  const Vec3 want = math::Normalized(goal - leaves[0].position) * rig.hand->flySpeed;
  // The velocity was set before this frame's particle move: compare its direction and size.
  EXPECT_NEAR(math::Magnitude(leaves[0].velocity), rig.hand->flySpeed, 1e-3);
  // The leaf has moved since its velocity was set, so the direction to the goal has shifted a
  // little. A dot product above 0.99 allows about 8 degrees.
  EXPECT_GT(glm::dot(math::Normalized(leaves[0].velocity), math::Normalized(want)), 0.99f);
  EXPECT_EQ(leaves[1].velocity, Vec3(0));

  // Put away, the hand no longer steers: the leaf keeps its last velocity.
  rig.tm->SelectRake();
  const Vec3 before = Read(*ps)[0].velocity;
  // The target is moved far away so that any steering still running would visibly change the
  // velocity.
  rig.targetObj->GetTransform().SetPosition(Vec3(30, 5, 30));
  Frames(rig.world, 2);
  EXPECT_EQ(Read(*ps)[0].velocity, before);
}

TEST(HandVacuum, BusyStopsThePickUpWhileTheCooldownKeepsCounting) {
  HandRig rig(50, 0);
  ParticleSystem* ps = MakeLeaves({rig.aim});
  rig.Give({ps});
  rig.hand->_cooldownTimer = 0;
  rig.tm->isBusy = true;  // a panel is open and no trash can step runs
  Press(rig.world);
  Frames(rig.world, 3);
  EXPECT_EQ(rig.bag->currentLeaves, 0);
  // Counted from 0 over three frames, the timer reads about 0.1 s. Being busy blocks the pick-up
  // but does not pause the timer.
  EXPECT_NEAR(rig.hand->_cooldownTimer, 3 * kStep, 1e-5);
  EXPECT_EQ(rig.hand->TrySuckClosestLeaves(), 0);
}

// ---------------------------------------------------------------------------------------------
// Rake

TEST(Rake, FloorIsANormalCloserToUpThanPointSeven) {
  struct Case {
    float dot;
    bool floor;
  };
  for (const Case c : {Case{0.7f, false}, Case{0.70001f, true}, Case{0.69999f, false},
                       Case{1.f, true}, Case{0.f, false}}) {
    // Builds a unit normal whose y is the wanted dot product with up: for 0.7 the z part is about
    // 0.714. The limit itself does not count as floor.
    const Vec3 n(0, c.dot, std::sqrt(1 - c.dot * c.dot));
    EXPECT_EQ(LeafRakeRaycast::IsFloorNormal(n), c.floor) << c.dot;
  }
}

TEST(Rake, SlopesWallsAndFarFloorGiveNoRakeAndThePressDoesNothing) {
  struct Case {
    const char* name;
    float slopeDeg;  // tilt of a ramp ahead; 90 is a wall; -1: flat floor beyond reach
    bool canRake;
  };
  // The normal of a 30 degree ramp has a dot product with up of cos 30 = 0.866, above 0.7. At 50
  // degrees it is 0.643 and at 90 it is 0, so both are refused.
  const Case cases[] = {
      {"gentle ramp", 30.f, true},
      {"steep ramp", 50.f, false},
      {"wall", 90.f, false},
      {"floor beyond reach", -1.f, false},
  };
  for (const Case& c : cases) {
    ToolRig rig;
    auto* audio = MakeAudio();
    rig.tm->SelectRake();
    if (c.slopeDeg < 0) {
      MakeGround();
      LookAt(*rig.cam, Vec3(0, 1.6f, 0), Vec3(0, 0, 6));  // about 6.2 away along the view
    } else {
      // The box is turned about the sideways axis and the view aims at its centre, so the ray
      // meets the ramp's broad face at any tilt. At 90 degrees that face stands upright before the
      // player.
      MakeBox("Ramp", Vec3(0, 0, 3), Vec3(6, 0.2f, 6), math::AngleAxis(-c.slopeDeg, math::kRight));
      LookAt(*rig.cam, Vec3(0, 1.6f, 0), Vec3(0, 0, 3));
    }
    Frames(rig.world, 2);
    EXPECT_EQ(rig.rake->canRake, c.canRake) << c.name;
    EXPECT_EQ(rig.cursor->State(), c.canRake ? CursorColorManager::CursorState::Green
                                             : CursorColorManager::CursorState::Red)
        << c.name;
    Press(rig.world);
    Frames(rig.world, 1);
    EXPECT_EQ(rig.rake->isScraping, c.canRake) << c.name;
    EXPECT_EQ(Played(audio, SoundType::Rake), c.canRake ? 1 : 0) << c.name;
  }
}

TEST(Rake, TheHeadGlidesToRestAtFivePerSecondWhenTheAimLeavesTheFloor) {
  ToolRig rig;
  MakeGround();
  rig.tm->SelectRake();
  LookAt(*rig.cam, Vec3(0, 1.6f, 0), Vec3(0, 0, 2));
  Frames(rig.world, 1);
  const Vec3 onFloor = rig.head->Position();
  // On the floor the head is at the aimed point after one frame. The gliding checked below belongs
  // to the way back to rest.
  EXPECT_NEAR(onFloor.z, 2.f, 1e-3);
  LookAt(*rig.cam, Vec3(0, 1.6f, 0), Vec3(0, 30, 2));
  Frames(rig.world, 1);
  // With 30 frames a second this is 5/30, so the head covers a sixth of the remaining way in one
  // frame.
  const float k = kStep * 5.f;
  // The rest point hangs under the camera and moves when the view turns up, so it is read after
  // the second LookAt.
  const Vec3 want = onFloor + (rig.rest->Position() - onFloor) * k;
  EXPECT_NEAR(rig.head->Position().x, want.x, 1e-4);
  EXPECT_NEAR(rig.head->Position().y, want.y, 1e-4);
  EXPECT_NEAR(rig.head->Position().z, want.z, 1e-4);
}

TEST(Rake, TheScrapeIsCarriedAlongWhenTheBodyTurns) {
  ToolRig rig;
  MakeGround();
  rig.tm->SelectRake();
  LookAt(*rig.cam, Vec3(0, 1.6f, 0), Vec3(0, 0, 3));
  Frames(rig.world, 1);
  Press(rig.world);
  Frames(rig.world, 4);  // drag steps at 0, 1, 2 and 3 frames
  // The drag must still be running at this point, or the turn below would test nothing.
  ASSERT_TRUE(rig.rake->isScraping);
  // Turn the body a quarter to the right: the drag goes on along the new forward (+X).
  rig.body->GetTransform().SetRotation(math::AngleAxis(90.f, math::kUp));
  Frames(rig.world, 1);
  // The four frames before ran the steps at 0 to 3 frames, so the step after the turn is at 4
  // frames.
  const float t = 4 * kStep / rig.rake->pullTime;
  const float along = 3.f - 2.f * t;  // from 3 ahead toward the player, 2 units in pullTime
  // Forward is now +X, so the distance that lay along z before the turn must appear in x, with z
  // back at 0. A drag fixed in world space would have kept moving along z.
  EXPECT_NEAR(rig.head->Position().x, along, 1e-3);
  EXPECT_NEAR(rig.head->Position().z, 0.f, 1e-3);
  EXPECT_NEAR(rig.head->Position().y, 0.f, 1e-3);
  EXPECT_NEAR(glm::dot(rig.head->Forward(), math::kRight), 1.f, 1e-4) << "head turns with the body";
}

TEST(Rake, PullsTheLeavesNearTheHeadTowardThePlayerWithAHop) {
  ToolRig rig;
  MakeGround();
  rig.tm->SelectRake();
  LookAt(*rig.cam, Vec3(0, 1.6f, 0), Vec3(0, 0, 3));
  Frames(rig.world, 1);
  const Vec3 h = rig.head->Position();
  const float r = rig.rake->rakeRadius;
  ParticleSystem* ps = MakeLeaves({h + Vec3(0.2f, 0, 0), h + Vec3(r, 0, 0), h + Vec3(0, 0, 0.1f)});
  {
    // Particles are edited on a copy and written back, since changing what Read returns does not
    // change the system.
    auto leaves = Read(*ps);
    leaves[2].startColor.a = 254;  // flying to the hand vacuum
    ps->SetParticles(leaves.data(), 3);
  }
  rig.Give({ps});
  Press(rig.world);
  Frames(rig.world, 1);  // the first drag step runs in the press frame
  const auto leaves = Read(*ps);
  const float dt = kStep;
  // The leaf lies 0.2 to the side, yet gets no sideways speed: it is pushed along the drag
  // direction, which is -z here, and not toward a point.
  EXPECT_NEAR(leaves[0].velocity.x, 0.f, 1e-5);
  EXPECT_NEAR(leaves[0].velocity.z, -rig.rake->pullForce * dt, 1e-4);
  // The hop is a tenth of the pull plus a fixed 2, scaled by the frame time like the pull itself.
  EXPECT_NEAR(leaves[0].velocity.y, dt * (rig.rake->pullForce * 0.1f + 2.f), 1e-4);
  EXPECT_EQ(leaves[1].velocity, Vec3(0)) << "exactly rakeRadius away";
  EXPECT_EQ(leaves[2].velocity, Vec3(0)) << "collected leaves are never pulled";
}

TEST(Rake, APressDuringTheScrapeIsIgnoredAndTheNextPressAfterItScrapesAgain) {
  ToolRig rig;
  MakeGround();
  auto* audio = MakeAudio();
  rig.tm->SelectRake();
  LookAt(*rig.cam, Vec3(0, 1.6f, 0), Vec3(0, 0, 3));
  Frames(rig.world, 1);
  Press(rig.world);
  Frames(rig.world, 3);
  Release(rig.world);
  Frames(rig.world, 1);
  // This is a fresh press five frames into the action, while the first scrape still runs, so the
  // sound count must stay at 1.
  Press(rig.world);
  Frames(rig.world, 1);
  EXPECT_EQ(Played(audio, SoundType::Rake), 1);
  Release(rig.world);
  Frames(rig.world, 30);  // the drag and the way back are over
  EXPECT_FALSE(rig.rake->isScraping);
  EXPECT_TRUE(rig.rake->canRake);
  Press(rig.world);
  Frames(rig.world, 1);
  // Two and not three: the press made during the scrape was dropped, not stored up and run later.
  EXPECT_EQ(Played(audio, SoundType::Rake), 2);
}

TEST(Rake, PuttingTheRakeAwayMidScrapeRestsTheHeadAndTheNextPressScrapes) {
  ToolRig rig;
  MakeGround();
  rig.tm->SelectRake();
  LookAt(*rig.cam, Vec3(0, 1.6f, 0), Vec3(0, 0, 3));
  Frames(rig.world, 1);
  Press(rig.world);
  Frames(rig.world, 3);
  // The switch itself must end the scrape, clear canRake and put the head at rest, as the checks
  // that follow run before another frame does.
  rig.tm->SelectHand();
  EXPECT_FALSE(rig.rake->isScraping);
  EXPECT_FALSE(rig.rake->canRake);
  EXPECT_EQ(rig.head->Position(), rig.rest->Position());
  Frames(rig.world, 20);
  EXPECT_EQ(rig.head->Position(), rig.rest->Position()) << "the stopped scrape moves nothing";
  // Lets go of the button held since the first scrape, so that the press below counts as a new
  // one.
  Release(rig.world);
  rig.tm->SelectRake();
  Frames(rig.world, 1);
  Press(rig.world);
  Frames(rig.world, 1);
  // A scrape cut short leaves no "still scraping" state behind that would block the next press.
  EXPECT_TRUE(rig.rake->isScraping);
}

// ---------------------------------------------------------------------------------------------
// Leaf blower

namespace {
struct BlowRig : ToolRig {
  AudioManager* audio = nullptr;
  BlowRig() {
    MakeGround();
    audio = MakeAudio();
    tm->SelectBlower();
    // The nozzle 1 above the ground at the origin, blowing along +Z.
    nozzle->SetPositionAndRotation(Vec3(0, 1, 0), math::Identity());
    Frames(world, 1);
  }
};
}  // namespace

TEST(LeafBlower, PushesLeavesInTheConeAwayFromTheNozzleUnlessShielded) {
  BlowRig rig;
  // The wall spans x from 2 to 4 around z = 4. The line from the nozzle to just above the leaf at
  // (3, 0, 6) passes z = 4.1 at x = 2.05 and a height of about 0.39, so it cuts the wall near its
  // edge.
  MakeBox("Wall", Vec3(3, 0.5f, 4), Vec3(2, 3, 0.2f));
  const Vec3 o(0, 1, 0);
  const float R = rig.blower->blowRadius;
  ParticleSystem* ps = MakeLeaves({
      Vec3(0, 0, 5),          // ahead on the floor: pushed
      Vec3(3, 0, 6),          // in the cone but behind the wall: shielded
      Vec3(0, 1, R),          // exactly blowRadius from the nozzle: untouched
      Vec3(0, 0, -3),         // behind the nozzle: untouched
  });
  rig.Give({ps});
  Press(rig.world);
  Frames(rig.world, 1);
  const auto leaves = Read(*ps);
  const Vec3 d = Vec3(0, 0, 5) - o;
  // The strength falls with the squared distance, from 1 at the nozzle to 0 at blowRadius. Here d
  // = (0, -1, 5), so k = 1 - 26 / R².
  const float k = 1.f - glm::dot(d, d) / (R * R);
  // The push direction ignores the height difference: the leaf lies below the nozzle but is driven
  // level along +Z, and liftForce alone gives the upward part.
  const Vec3 want = (Vec3(0, 0, 1) * rig.blower->blowForce + math::kUp * rig.blower->liftForce) * (k * kStep);
  EXPECT_NEAR(leaves[0].velocity.x, want.x, 1e-4);
  EXPECT_NEAR(leaves[0].velocity.y, want.y, 1e-4);
  EXPECT_NEAR(leaves[0].velocity.z, want.z, 1e-4);
  EXPECT_EQ(leaves[1].velocity, Vec3(0));
  EXPECT_EQ(leaves[2].velocity, Vec3(0));
  EXPECT_EQ(leaves[3].velocity, Vec3(0));
}

TEST(LeafBlower, ALeafStraightBelowTheNozzleIsLiftedOnly) {
  BlowRig rig;
  // Pitched 60 degrees down, the nozzle has the leaf straight below it 30 degrees off its axis, so
  // the leaf is inside the cone.
  rig.nozzle->SetPositionAndRotation(Vec3(0, 1, 0), math::AngleAxis(60.f, math::kRight));
  ParticleSystem* ps = MakeLeaves({Vec3(0, 0, 0)});
  rig.Give({ps});
  Press(rig.world);
  Frames(rig.world, 1);
  const Vec3 v = Read(*ps)[0].velocity;
  const float R2 = rig.blower->blowRadius * rig.blower->blowRadius;
  // The horizontal part of the offset is a zero vector and has no direction. The blower must then
  // add no sideways push; a plain division by its length would give NaN and fail these checks.
  EXPECT_EQ(v.x, 0.f);
  EXPECT_EQ(v.z, 0.f);
  EXPECT_NEAR(v.y, rig.blower->liftForce * (1.f - 1.f / R2) * kStep, 1e-5);
}

TEST(LeafBlower, TheConeEdgeIsExclusive) {
  BlowRig rig;
  // blowAngle is measured from the axis to the edge, so the full cone is twice as wide. At nozzle
  // height the leaves lie 45, about 43.5 and about 46.4 degrees off the axis.
  rig.blower->blowAngle = 45.f;
  // 45 degrees off the axis exactly (x == z), and just inside and outside it.
  ParticleSystem* ps = MakeLeaves({Vec3(2, 1, 2), Vec3(1.9f, 1, 2), Vec3(2.1f, 1, 2)});
  rig.Give({ps});
  Press(rig.world);
  Frames(rig.world, 1);
  const auto leaves = Read(*ps);
  EXPECT_EQ(leaves[0].velocity, Vec3(0));
  EXPECT_NE(leaves[1].velocity, Vec3(0));
  EXPECT_EQ(leaves[2].velocity, Vec3(0));
}

TEST(LeafBlower, ShieldingIsOneRayPerLeafExactlyYetRaysAreCastOnlyWhereAnObstacleStands) {
  // A lawn of leaves in and around the cone, open or with a wall, a tree and a bush in it.
  // Whatever the blower spares itself, each leaf ends as the plain rule says: pushed when it
  // is in the cone and the line from the nozzle to just above it hits nothing.
  struct Case {
    const char* yard;
    bool obstacles;
  };
  for (const Case& c : {Case{"open lawn", false}, Case{"wall, tree and bush", true}}) {
    SCOPED_TRACE(c.yard);
    BlowRig rig;
    if (c.obstacles) {
      MakeBox("Wall", Vec3(3, 0.5f, 4), Vec3(2, 3, 0.2f));
      GameObject* tree = CreateObject("Tree");
      tree->GetTransform().SetPosition(Vec3(-2, 0, 6));
      auto* trunk = tree->AddComponent<CapsuleCollider>();
      trunk->radius = 0.3f;
      trunk->height = 3;
      trunk->center = Vec3(0, 1.5f, 0);
      GameObject* bush = CreateObject("Bush");
      bush->GetTransform().SetPosition(Vec3(0.5f, 0.4f, 8));
      bush->AddComponent<SphereCollider>()->radius = 0.6f;
    }
    std::vector<Vec3> at;
    // Gives 25 x 19 = 475 leaves. A step of 0.5 is exact in floating point, so both loops reach
    // their end values.
    for (float x = -6; x <= 6; x += 0.5f)
      for (float z = 0.5f; z <= 9.5f; z += 0.5f) at.push_back(Vec3(x, 0.01f, z));
    ParticleSystem* ps = MakeLeaves(at);
    rig.Give({ps});
    // No button is pressed, so this frame passes without blowing and the leaves are still at rest
    // when BlowLeaves is called.
    Frames(rig.world, 1);

    const Vec3 o = rig.nozzle->Position();
    const float R = rig.blower->blowRadius;
    auto& physics = rig.world.Get<engine::PhysicsWorld>();
    // The counter is read right before and right after the call, so the rays this test casts
    // itself further down are not counted.
    const std::uint64_t rays0 = physics.RayCount();
    rig.blower->BlowLeaves();
    const std::uint64_t rays = physics.RayCount() - rays0;

    const auto leaves = Read(*ps);
    // The loop pairs particle i with position i, so the system must still hold all the leaves, in
    // the order they were given.
    ASSERT_EQ(leaves.size(), at.size());
    int inCone = 0, shielded = 0;
    for (size_t i = 0; i < at.size(); ++i) {
      const Vec3 d = at[i] - o;
      // The nozzle looks along +Z, so the cosine of the angle off the axis is d.z divided by the
      // length of d.
      const double deg = std::acos(d.z / std::sqrt(static_cast<double>(glm::dot(d, d)))) * 180 / M_PI;
      // Leaves within half a degree of the cone's edge or 0.05 of its range are left out, because
      // rounding here and in the blower could place them on different sides.
      if (std::fabs(deg - rig.blower->blowAngle) < 0.5 || std::fabs(math::Magnitude(d) - R) < 0.05f)
        continue;  // the edges have tests of their own
      if (deg > rig.blower->blowAngle || math::Magnitude(d) > R) {
        EXPECT_EQ(leaves[i].velocity, Vec3(0)) << "outside the cone: leaf " << i;
        continue;
      }
      ++inCone;
      // Aims 0.1 above the leaf, so the ray ends clear of the ground the leaf lies on. Its length
      // stops there as well, so an obstacle behind the leaf does not shield it.
      const Vec3 toM = at[i] + math::kUp * 0.1f - o;
      RaycastHit hit;
      const bool blocked = Physics::Raycast(o, toM, hit, math::Magnitude(toM));
      shielded += blocked ? 1 : 0;
      EXPECT_EQ(leaves[i].velocity != Vec3(0), !blocked)
          << "leaf " << i << " at " << at[i].x << "," << at[i].z << (blocked ? " is shielded" : " is open");
      if (!blocked) {
        // The push to the last bit, whichever way the blower computed it.
        const Vec3 h = math::Normalized(Vec3(d.x, 0.f, d.z));
        const float k = 1.f - glm::dot(d, d) / (R * R);
        // Exact equality depends on the order of the operations and on using the frame time
        // itself, so regrouping this formula, or the blower's, can break the check without
        // changing the physics.
        const Vec3 want = (h * rig.blower->blowForce + math::kUp * rig.blower->liftForce) * (k * Time::DeltaTime());
        EXPECT_EQ(leaves[i].velocity, want) << "leaf " << i;
      }
    }
    // Guards against an empty test: if the cone held hardly any leaves, the checks in the loop
    // would pass without proving much.
    ASSERT_GT(inCone, 50);
    if (!c.obstacles) {
      EXPECT_EQ(shielded, 0);
      EXPECT_EQ(rays, 0u) << "no obstacle stands in the cone: no ray is needed";
    } else {
      EXPECT_GT(shielded, 5);
      // Finding a shielded leaf takes at least one ray, so the count lies between the shielded
      // leaves and all the leaves in the cone. Casting a ray for each leaf in the cone would fail
      // the upper limit.
      EXPECT_GE(rays, static_cast<std::uint64_t>(shielded));
      EXPECT_LT(rays, static_cast<std::uint64_t>(inCone)) << "rays only where an obstacle can shield";
    }
  }
}

TEST(LeafBlower, TheBlowSoundStartsOnceAndStopsAtOnceOnAToolSwitch) {
  BlowRig rig;
  rig.Give({MakeLeaves({Vec3(0, 0, 3)})});
  Press(rig.world);
  // Ninety frames are three seconds. A sound restarted per frame or at the end of its loop would
  // be counted more than once.
  Frames(rig.world, 90);  // longer than the two-second loop
  EXPECT_TRUE(rig.blower->IsBlowing());
  EXPECT_EQ(Played(rig.audio, SoundType::Blow), 1);
  int playing = 0;
  for (auto& s : rig.audio->SourcePool()) playing += s->IsPlaying() ? 1 : 0;
  EXPECT_EQ(playing, 1);

  rig.tm->SelectHand();  // while the button is still held
  // No frame has run since the switch, so disabling the blower must stop both the blowing and its
  // sound by itself.
  EXPECT_FALSE(rig.blower->IsBlowing());
  EXPECT_EQ(Stopped(rig.audio, SoundType::Blow), 1);
  for (auto& s : rig.audio->SourcePool()) EXPECT_FALSE(s->IsPlaying());
  // The button is still down during these frames. The counts must not move: no second stop, and no
  // new start from the tool that was put away.
  Frames(rig.world, 5);
  EXPECT_EQ(Stopped(rig.audio, SoundType::Blow), 1);
  EXPECT_EQ(Played(rig.audio, SoundType::Blow), 1);
}

TEST(LeafBlower, ReleaseOrBusyEndsBlowingAndBusyNeverStartsIt) {
  BlowRig rig;
  ParticleSystem* ps = MakeLeaves({Vec3(0, 0, 3)});
  rig.Give({ps});
  rig.tm->isBusy = true;
  Press(rig.world);
  Frames(rig.world, 3);
  EXPECT_FALSE(rig.blower->IsBlowing());
  EXPECT_EQ(Played(rig.audio, SoundType::Blow), 0);
  EXPECT_EQ(Read(*ps)[0].velocity, Vec3(0));
  rig.tm->isBusy = false;
  // The press was made three frames ago and there is no new one, so the blower starts from the
  // held button as soon as the busy state ends.
  Frames(rig.world, 1);
  EXPECT_TRUE(rig.blower->IsBlowing());
  Release(rig.world);
  Frames(rig.world, 1);
  EXPECT_FALSE(rig.blower->IsBlowing());
  EXPECT_EQ(Played(rig.audio, SoundType::Blow), 1);
  EXPECT_EQ(Stopped(rig.audio, SoundType::Blow), 1);
  EXPECT_EQ(rig.cursor->State(), CursorColorManager::CursorState::Green);
}

// ---------------------------------------------------------------------------------------------
// The hand and the trash can

namespace {
// The hand rig with the trash can interaction stepped by the hand, and a can off to the side.
struct TrashRig : HandRig {
  TrashInteraction* trash = nullptr;
  GameObject* can = nullptr;
  TrashRig(int max, int held) : HandRig(max, held) {
    // The can stands to the side of the view HandRig sets up, so a test has to turn the camera to
    // start a disposal.
    can = MakeBox("Can", Vec3(4, 1, 0), Vec3(1, 2, 1));
    can->SetLayer(GameLayer::Trash);
    trash = body->AddComponent<TrashInteraction>();
    trash->_cameraTr = cam;
    trash->trashCanLayer = LayerMask::Of(GameLayer::Trash);
    // This link makes the hand's own step run the trash can interaction. Without it, as in plain
    // HandRig tests, an isBusy set from outside stays as it is.
    hand->_trashInteraction = trash;
    auto tiers = std::make_shared<BagUpgrades>();
    // A single tier with the same maximum as the bag, so the upgrade data agrees with maxLeaves.
    tiers->tiers.push_back({0, max, 2.f});
    bag->upgradesData = tiers;
    Frames(world, 1);
  }
};
}  // namespace

TEST(HandAndTrash, APanelsBusyIsReplacedByTheTrashCansValueInTheHandsNextStep) {
  TrashRig rig(50, 0);
  ParticleSystem* ps = MakeLeaves({rig.aim});
  rig.Give({ps});
  // The hand's step first takes over the trash can's value, which is false as nothing is being
  // emptied, and then handles the press. That is why the leaf is taken in the same frame.
  rig.tm->isBusy = true;  // a panel opened while the hand is in use
  rig.hand->_cooldownTimer = 10.f;
  Press(rig.world);
  Release(rig.world);
  Frames(rig.world, 1);
  EXPECT_FALSE(rig.tm->isBusy);
  EXPECT_EQ(rig.bag->currentLeaves, 1) << "the press of that frame picks up";
}

TEST(HandAndTrash, DuringADisposalTheHandNeitherPicksUpNorSteers) {
  // The bag starts with 10 leaves so that there is something to empty after the pick-up.
  TrashRig rig(50, 10);
  // The second leaf lies on the aimed point and is the nearest, so index 1 is the one that flies
  // and index 0 stays unmarked.
  ParticleSystem* ps = MakeLeaves({rig.aim + Vec3(0.1f, 0, 0), rig.aim});
  rig.Give({ps});
  rig.hand->leavesPerClick = 1;
  rig.hand->timeToDisappear = 100.f;
  rig.Attempt();  // one leaf flies to the hand
  ASSERT_EQ(rig.bag->currentLeaves, 11);
  const Vec3 flying = Read(*ps)[1].velocity;
  ASSERT_NE(flying, Vec3(0));

  // Look at the can and hold: the bag drains, the hand is held.
  LookAt(*rig.cam, rig.cam->Position(), Vec3(4, 1, 0));
  // The cooldown is over, so it is not what holds the hand back during the disposal.
  rig.hand->_cooldownTimer = 10.f;
  Press(rig.world);
  Frames(rig.world, 3);
  EXPECT_TRUE(rig.tm->isBusy);
  EXPECT_LT(rig.bag->currentLeaves, 11);
  int marked = 0;
  for (const Particle& p : Read(*ps)) marked += Marked(p) ? 1 : 0;
  EXPECT_EQ(marked, 1) << "no pick-up while draining";
  // Moves the target far to the other side, so that a single step of steering would change the
  // flying leaf's velocity.
  rig.targetObj->GetTransform().SetPosition(Vec3(-20, 3, -20));
  Frames(rig.world, 1);
  EXPECT_EQ(Read(*ps)[1].velocity, flying) << "no steering while draining";
  Release(rig.world);
  Frames(rig.world, 1);
  // Letting go ends the disposal, and the hand's next step clears the busy state without a call
  // from the test.
  EXPECT_FALSE(rig.tm->isBusy);
}
