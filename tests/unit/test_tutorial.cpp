// The tutorial of the first level: who goes through it, the pick-up counter in the world, the
// wall, the turn to the trash can, the end on a positive coin change, and rebinding to a
// freshly loaded level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Player/PlayerController.h"
#include "Scripts/Services/AnalyticsManager.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tutorial/TutorialManager.h"
#include "engine/core/world.h"
#include "platform/analytics.h"
#include "platform/outline.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "unit/tools_fixture.h"
#include "frame_step.h"

namespace ms {
namespace {

using ms::testyard::Frames;


// A level like the first one: a wall (authored hidden), a counter sign in the world reading
// as authored, and a trash can 10 units to the player's right.
struct Level {
  LevelDescriptor* descriptor = nullptr;
  GameObject* wall = nullptr;
  WorldText* counter = nullptr;
  GameObject* trash = nullptr;
};

Level MakeLevel(const std::string& name, Vec3 trashAt = Vec3(10, 0, 0)) {
  Level l;
  GameObject* root = CreateObject(name);
  GameObject* props = CreateObject("Props", &root->GetTransform());
  l.wall = CreateObject(TutorialManager::kWallName, &props->GetTransform());
  l.wall->SetActive(false);
  GameObject* sign = CreateObject(TutorialManager::kCounterName, &props->GetTransform());
  l.counter = sign->AddComponent<WorldText>();
  l.counter->text = "authored";
  l.trash = CreateObject("TrashCan", &root->GetTransform());
  l.trash->GetTransform().SetPosition(trashAt);
  l.descriptor = root->AddComponent<LevelDescriptor>();
  l.descriptor->trashCans.push_back(&l.trash->GetTransform());
  return l;
}

struct TutorialWorld {
  engine::World world;
  MoneyManager* money = nullptr;
  BagManager* bag = nullptr;
  PlayerController* pc = nullptr;
  TutorialManager* tutorial = nullptr;
  Level level;

  // coins / leaves: what the player starts with.
  explicit TutorialWorld(float coins = 0, int leaves = 0, bool withLevel = true) {
    ms::testyard::MakeGround();
    GameObject* managers = CreateObject("Managers");
    money = CreateObject("MoneyManager", &managers->GetTransform())->AddComponent<MoneyManager>();
    money->currentCoins = coins;
    bag = CreateObject("BagManager", &managers->GetTransform())->AddComponent<BagManager>();
    bag->currentLeaves = leaves;
    CreateObject("Analytics", &managers->GetTransform())->AddComponent<AnalyticsManager>();
    GameObject* body = CreateObject("Player");
    body->AddComponent<CharacterController>();
    GameObject* cam = CreateObject("Camera", &body->GetTransform());
    cam->GetTransform().SetLocalPosition(Vec3(0, 1.6f, 0));
    cam->AddComponent<Camera>();
    cam->AddComponent<VirtualCamera>();
    pc = body->AddComponent<PlayerController>();
    pc->playerCamera = &cam->GetTransform();
    if (withLevel) level = MakeLevel("Level_1");
    tutorial = CreateObject("TutorialManager", &managers->GetTransform())->AddComponent<TutorialManager>();
  }
  void Run(float seconds) { Frames(world, static_cast<int>(std::lround(seconds / kStep))); }
  int Count(const std::string& event) const {
    const auto& e = analytics::LoggedEvents();
    return static_cast<int>(std::count(e.begin(), e.end(), event));
  }
  // The body's heading in degrees about up (0 = +z, 90 = +x).
  float Yaw() const {
    const Vec3 f = pc->GetTransform().Forward();
    return math::Repeat360(std::atan2(f.x, f.z) * 180.f / math::kPi);
  }
  void PickUps(int n) {
    for (int i = 0; i < n; ++i) tutorial->AddLeaf();
  }
};

TEST(Tutorial, ANewPlayerSeesTheWallAndTheCounterAfterATenthOfASecond) {
  TutorialWorld t;
  t.world.RunFrame(kStep);  // start
  EXPECT_FALSE(t.tutorial->Started());
  EXPECT_EQ(t.level.counter->text, "authored");
  t.Run(0.15f);
  EXPECT_TRUE(t.tutorial->Started());
  EXPECT_FALSE(t.tutorial->IsTutorEnd);
  EXPECT_TRUE(t.level.wall->ActiveSelf());
  EXPECT_EQ(t.level.counter->text, "0/10");
  EXPECT_EQ(t.money->OnMoneyChanged.Count(), 1);
}

TEST(Tutorial, ReturningPlayersSkipItAndNeverSeeTheWallOrTheCounterChange) {
  struct Case {
    const char* who;
    float coins;
    int leaves;
  } cases[] = {{"coins", 12.5f, 0}, {"leaves in the bag", 0, 1}, {"both", 3, 40}};
  for (const Case& c : cases) {
    TutorialWorld t(c.coins, c.leaves);
    t.Run(0.5f);
    EXPECT_TRUE(t.tutorial->IsTutorEnd) << c.who;
    EXPECT_FALSE(t.level.wall->ActiveSelf()) << c.who;
    // The hand vacuum stops reporting; a stray report counts nothing either.
    t.PickUps(12);
    t.Run(1.f);
    EXPECT_EQ(t.tutorial->leafCounter, 0) << c.who;
    EXPECT_EQ(t.level.counter->text, "authored") << c.who;
    EXPECT_FALSE(t.level.wall->ActiveSelf()) << c.who;
    EXPECT_EQ(t.Count("WallDisable"), 0) << c.who;
    EXPECT_EQ(t.money->OnMoneyChanged.Count(), 0) << c.who;
  }
}

TEST(Tutorial, SellingAfterEightPickUpsDoesNotEndItTheTenthOpensTheWay) {
  TutorialWorld t;
  t.Run(0.2f);
  t.PickUps(8);
  EXPECT_EQ(t.level.counter->text, "8/10");
  EXPECT_EQ(t.Count("LeafCount_8"), 1);
  t.money->AddCoins(5, false);  // sold the bag early
  EXPECT_FALSE(t.tutorial->IsTutorEnd);
  EXPECT_TRUE(t.level.wall->ActiveSelf());

  t.PickUps(1);
  EXPECT_EQ(t.Count("LeafCount_9"), 1);
  EXPECT_TRUE(t.level.wall->ActiveSelf());
  t.PickUps(1);
  EXPECT_EQ(t.level.counter->text, "10/10");
  EXPECT_EQ(t.Count("LeafCount_10"), 0);
  EXPECT_EQ(t.Count("WallDisable"), 1);
  EXPECT_FALSE(t.level.wall->ActiveSelf());
  ASSERT_NE(t.tutorial->outline.Get(), nullptr);
  EXPECT_TRUE(t.tutorial->outline->Enabled());
  EXPECT_FALSE(t.tutorial->IsTutorEnd);

  t.money->AddCoins(5, false);
  EXPECT_TRUE(t.tutorial->IsTutorEnd);
  EXPECT_EQ(t.Count("EndTutor"), 1);
  EXPECT_FALSE(t.tutorial->outline->Enabled());
  EXPECT_EQ(t.money->OnMoneyChanged.Count(), 0) << "unsubscribed";
  t.money->AddCoins(5, false);
  EXPECT_EQ(t.Count("EndTutor"), 1);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(t.Count("LeafCount_" + std::to_string(i)), 1) << i;
}

TEST(Tutorial, OnlyABalanceChangeLeavingCoinsEndsIt) {
  TutorialWorld t;
  t.Run(0.2f);
  t.PickUps(10);
  // Straight calls with the new balance, as the coin event gives it.
  t.tutorial->CheckEndTutor(0.f);
  EXPECT_FALSE(t.tutorial->IsTutorEnd) << "a change to exactly 0";
  t.tutorial->CheckEndTutor(-3.f);
  EXPECT_FALSE(t.tutorial->IsTutorEnd);
  // A spend that leaves a positive balance counts like a sale.
  t.money->currentCoins = 100;
  ASSERT_TRUE(t.money->SpendCoins(40));
  EXPECT_TRUE(t.tutorial->IsTutorEnd);
}

TEST(Tutorial, TheEndTestNeedsTenPickUpsNotTheTarget) {
  TutorialWorld t;
  t.tutorial->_maxLeaf = 3;
  t.Run(0.2f);
  EXPECT_EQ(t.level.counter->text, "0/3");
  t.PickUps(3);
  EXPECT_FALSE(t.level.wall->ActiveSelf());
  t.money->AddCoins(1, false);
  EXPECT_FALSE(t.tutorial->IsTutorEnd) << "3 pick-ups of a target of 3 are not 10";
  t.PickUps(7);
  EXPECT_EQ(t.Count("WallDisable"), 8);
  t.money->AddCoins(1, false);
  EXPECT_TRUE(t.tutorial->IsTutorEnd);
}

TEST(Tutorial, TheTenthAndEleventhPickUpsTurnTheViewToTheTrashCan) {
  TutorialWorld t;  // trash can at +x: a heading of 90 degrees
  t.Run(0.2f);
  t.pc->Place(Vec3(0, 1, 0), 0.f, 30.f);  // facing +z, looking down
  t.PickUps(10);
  t.Run(0.2f);  // the turn waits a quarter of a second
  EXPECT_NEAR(t.Yaw(), 0.f, 0.5f);
  t.Run(0.3f);  // half way
  EXPECT_GT(t.Yaw(), 10.f);
  EXPECT_LT(t.Yaw(), 85.f);
  EXPECT_FALSE(t.pc->CanTutorRot()) << "looking is frozen during the turn";
  t.Run(0.4f);
  EXPECT_NEAR(t.Yaw(), 90.f, 0.01f);
  EXPECT_TRUE(t.pc->CanTutorRot());
  EXPECT_NEAR(t.pc->rotationX, 0.f, 1e-4f) << "the view is level after the turn";

  // Looking away and picking up once more before selling turns it again.
  t.pc->Place(Vec3(0, 1, 0), 270.f, 0.f);
  t.PickUps(1);
  t.Run(1.f);
  EXPECT_NEAR(t.Yaw(), 90.f, 0.01f);
  EXPECT_EQ(t.Count("WallDisable"), 2);
  EXPECT_EQ(t.level.counter->text, "11/10");
}

TEST(Tutorial, ALevelLoadedDuringTheTutorialCarriesItOn) {
  TutorialWorld t;
  t.Run(0.2f);
  t.PickUps(4);
  // The next level instance replaces the first (as a level load does).
  Destroy(&t.level.descriptor->Object());
  Level next = MakeLevel("Level_1 again");
  t.Run(0.1f);
  EXPECT_TRUE(next.wall->ActiveSelf());
  EXPECT_EQ(next.counter->text, "4/10");
  t.PickUps(6);
  EXPECT_FALSE(next.wall->ActiveSelf());
  ASSERT_NE(t.tutorial->outline.Get(), nullptr);
  EXPECT_EQ(&t.tutorial->outline->Object(), next.trash);

  // A level without the tutorial's objects: nothing to show, nothing breaks.
  Destroy(&next.descriptor->Object());
  GameObject* plain = CreateObject("Level_2");
  plain->AddComponent<LevelDescriptor>();
  t.Run(0.1f);
  EXPECT_FALSE(t.tutorial->WallVisible());
  t.PickUps(1);
  t.money->AddCoins(2, false);
  EXPECT_TRUE(t.tutorial->IsTutorEnd);
}

TEST(Tutorial, WithoutALevelOrAPlayerItOnlyCounts) {
  engine::World world;
  auto* tutorial = CreateObject("TutorialManager")->AddComponent<TutorialManager>();
  Frames(world, 10);
  EXPECT_TRUE(tutorial->Started());
  for (int i = 0; i < 12; ++i) tutorial->AddLeaf();
  Frames(world, 30);
  EXPECT_EQ(tutorial->leafCounter, 12);
  EXPECT_FALSE(tutorial->IsTutorEnd) << "no coin manager: nothing can end it";
}

TEST(Tutorial, DestroyedItLeavesTheCoinEventAndTheInstance) {
  TutorialWorld t;
  t.Run(0.2f);
  ASSERT_EQ(t.money->OnMoneyChanged.Count(), 1);
  Destroy(&t.tutorial->Object());
  t.world.RunFrame(kStep);
  EXPECT_EQ(t.money->OnMoneyChanged.Count(), 0);
  EXPECT_EQ(TutorialManager::Instance, nullptr);
  t.money->AddCoins(1, false);  // no dangling handler
}

}  // namespace
}  // namespace ms
