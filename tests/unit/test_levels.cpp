// Loading levels and moving between them: the spawn point, a missing template, restoring
// vacuum purchases and tied bags, the transition's sale, saves and analytics event, the wrap
// after the last level, and the level-complete panel's choices.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Services/AnalyticsManager.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/Bag/DroppedBag.h"
#include "flow_fixture.h"
#include "platform/analytics.h"
#include "platform/tween.h"

namespace {

using namespace flowtest;
using ms::Vec3;

// Fixture for tests that start the game flow on a store in a directory of their own. A test that
// needs an earlier save writes it with WriteStore before the scene is built. dir_ outlives each
// scene, so a second scene made in the same test starts from what the first one saved.
class LevelsTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = FreshDir("levels"); }
  // Levels 1..total with two vacuums each; with coins, bag and analytics when asked.
  std::unique_ptr<FlowScene> Make(int total = 3, bool neighbours = true) {
    // The order matters: the scene object first, then the level templates, then Build. The tests
    // below that register their own levels keep the same order.
    auto s = std::make_unique<FlowScene>(dir_, total);
    LevelSpec l;
    l.vacuums = 2;
    l.sectors = {SectorSpec{"A", Vec3(0), {SystemSpec{8}}, nullptr}};
    for (int n = 1; n <= total; ++n) RegisterTestLevel(n, l);
    if (neighbours)
      s->addNeighbours = [this](ms::GameObject& m) {
        money_ = ms::CreateObject("MoneyManager", &m.GetTransform())->AddComponent<ms::MoneyManager>();
        bag_ = ms::CreateObject("BagManager", &m.GetTransform())->AddComponent<ms::BagManager>();
        ms::CreateObject("AnalyticsManager", &m.GetTransform())->AddComponent<ms::AnalyticsManager>();
      };
    s->Build();
    return s;
  }
  // The tied bags still in play, in the order of activeDroppedBags. Empty references and objects
  // already marked for destruction are skipped, so bags that a reload has replaced don't count. It
  // reads bag_, so the scene must have been made with neighbours.
  std::vector<ms::DroppedBag*> Bags() const {
    std::vector<ms::DroppedBag*> out;
    for (auto& r : bag_->activeDroppedBags)
      if (r && !r->Object().IsBeingDestroyed()) out.push_back(r.Get());
    return out;
  }
  fs::path dir_;
  // Both managers belong to the scene: the pointers stay null after Make(n, false), and after
  // s.reset() they dangle until the next Make sets them again.
  ms::MoneyManager* money_ = nullptr;
  ms::BagManager* bag_ = nullptr;
};

TEST_F(LevelsTest, PlayerIsPutAtTheSpawnPointWithItsControllerOffMeanwhile) {
  auto s = std::make_unique<FlowScene>(dir_, 1);
  LevelSpec l;
  l.spawn = Vec3(4, 0.5f, -6);
  l.spawnYaw = 135;
  RegisterTestLevel(1, l);
  s->Build();
  auto* cc = s->player->AddComponent<ms::CharacterController>();
  s->Frames(1);
  EXPECT_EQ(s->player->GetTransform().Position(), Vec3(4, 0.5f, -6));
  EXPECT_NEAR(s->player->GetTransform().EulerAngles().y, 135.f, 1e-3f);
  // Only the end state is checked here: once the player is placed, the controller must be on
  // again.
  EXPECT_TRUE(cc->Enabled());
}

TEST_F(LevelsTest, MissingTemplateLeavesNoLevelButTheNumberSet) {
  auto s = Make(3, false);
  s->Frames(1);
  ms::GameObject* old = &s->Level()->Object();
  // The weak reference is taken while the level is alive, because a raw pointer could not tell
  // later that the object is gone.
  ms::Ref<ms::GameObject> oldRef(old);
  s->levels->LoadLevel(9, false);
  EXPECT_EQ(s->levels->currentLevelIndex, 9);
  s->Frames(1);
  EXPECT_FALSE(oldRef) << "the old level is gone";
  EXPECT_EQ(s->Level(), nullptr);
  s->save->SaveGame();  // with no level in play the level record is written unchanged
  // Nothing was saved while level 1 was in play, so the record still has the -1 of a new game and
  // not 1 or 9.
  EXPECT_EQ(nlohmann::json::parse(s->StoredText())["levelData"]["levelIndex"], -1);
}

TEST_F(LevelsTest, VacuumPurchasesAreRestoredForTheLevelOfTheRecordOnly) {
  // Three flags for a level with two vacuums: the third has no vacuum to go to, and the save
  // further down writes back only [true,false].
  WriteStore(dir_, R"({"levelData":{"levelIndex":1,"vacuumsPurchased":[true,false,true]}})");
  auto s = Make(3, false);
  s->Frames(2);
  auto* v0 = s->Level()->stationaryVacuums[0].Get();
  auto* v1 = s->Level()->stationaryVacuums[1].Get();
  EXPECT_TRUE(v0->isPurchased);
  EXPECT_TRUE(v0->_breathTween.IsActive()) << "bought vacuums breathe";
  EXPECT_TRUE(v0->_audioSource->IsPlaying()) << "and sound";
  EXPECT_FALSE(v0->outline->Enabled());
  EXPECT_FALSE(v1->isPurchased);
  EXPECT_FALSE(v1->_breathTween.IsActive());
  s->save->SaveGame();
  EXPECT_EQ(nlohmann::json::parse(s->StoredText())["levelData"]["vacuumsPurchased"],
            nlohmann::json::parse("[true,false]"));
  // The same flags recorded for another level restore nothing here.
  s->save->Data.levelData.levelIndex = 2;
  s->levels->LoadLevel(1, true);
  s->Frames(1);
  EXPECT_FALSE(s->Level()->stationaryVacuums[0]->isPurchased);
}

TEST_F(LevelsTest, TiedBagsAreSavedInOrderAndRecreatedOnLoad) {
  auto s = Make();
  s->Frames(1);
  const ms::Template* prefab = s->levels->droppedBagPrefab;
  ASSERT_NE(prefab, nullptr);
  ms::GameObject* a = ms::Instantiate(*prefab, Vec3(2, 0.3f, 1), ms::math::Euler(0, 90, 0));
  a->GetComponent<ms::DroppedBag>()->leafCount = 50;
  ms::GameObject* b = ms::Instantiate(*prefab, Vec3(-3, 0.3f, 4), ms::math::Identity());
  b->GetComponent<ms::DroppedBag>()->leafCount = 75;
  // No frame has run since the bags were instantiated, so they must be in activeDroppedBags as
  // soon as they are created.
  ASSERT_EQ(Bags().size(), 2u);
  // Make both bodies still so their poses stay as placed.
  for (auto* g : {a, b})
    if (auto* rb = g->GetComponent<ms::RigidBody>()) rb->SetKinematic(true);
  s->save->SaveGame();
  const auto j = nlohmann::json::parse(s->StoredText());
  const auto& bags = j["levelData"]["droppedBags"];
  ASSERT_EQ(bags.size(), 2u);
  EXPECT_EQ(bags[0]["leafCount"], 50);
  EXPECT_EQ(bags[1]["leafCount"], 75);
  EXPECT_FLOAT_EQ(bags[0]["position"]["x"].get<float>(), 2.f);
  // A yaw of 90° is a quaternion with y = sin(45°), about 0.707. The absolute value is taken
  // because q and -q are the same rotation.
  EXPECT_NEAR(std::abs(bags[0]["rotation"]["y"].get<float>()), std::sin(ms::math::kPi / 4), 1e-5f);
  // The first scene must be gone before the second is built on the same directory; from here bag_
  // is invalid until Make returns.
  s.reset();

  auto again = Make();
  again->Frames(2);
  const auto bagsNow = Bags();
  ASSERT_EQ(bagsNow.size(), 2u);
  EXPECT_EQ(bagsNow[0]->leafCount, 50);
  EXPECT_EQ(bagsNow[1]->leafCount, 75);
  // The recreated bags are not made kinematic by the test, so the tolerances leave room for a
  // little movement in two frames.
  EXPECT_NEAR(glm::distance(bagsNow[0]->GetTransform().Position(), Vec3(2, 0.3f, 1)), 0.f, 0.05f);
  EXPECT_NEAR(bagsNow[0]->GetTransform().EulerAngles().y, 90.f, 0.5f);
  // Loading the level again replaces the bags rather than adding to them.
  again->levels->LoadLevel(1, true);
  again->Frames(1);
  EXPECT_EQ(Bags().size(), 2u);
}

TEST_F(LevelsTest, ANewRecordsZeroRotationPlacesABagUpright) {
  WriteStore(dir_, R"({"levelData":{"levelIndex":1,"droppedBags":[{"position":{"x":1,"y":0.4,"z":1},"leafCount":5}]}})");
  auto s = Make();
  s->Frames(2);
  const auto bags = Bags();
  ASSERT_EQ(bags.size(), 1u);
  const ms::Quat q = bags[0]->GetTransform().Rotation();
  // The stored bag has no rotation at all. A w of 1 or -1 means no turn, where an all-zero
  // quaternion would be no valid rotation.
  EXPECT_NEAR(std::abs(q.w), 1.f, 1e-5f);
}

TEST_F(LevelsTest, TransitionSellsWhatIsLeftSavesTwiceAndLogsTheNewLevel) {
  auto s = Make(3);
  s->Frames(1);
  money_->pricePerLeaf = 2;
  bag_->currentLeaves = 7;
  for (int n : {10, 20, 5})
    ms::Instantiate(*s->levels->droppedBagPrefab, Vec3(n * 0.3f, 0.3f, 2), ms::math::Identity())
        ->GetComponent<ms::DroppedBag>()
        ->leafCount = n;
  // Saves are counted from here, so the checks below don't depend on how many the start made.
  const int saves = s->save->SaveCount();
  s->levels->StartNextLevelTransition();
  // At once: the loading panel, the sale (84 coins, silently), the first save.
  EXPECT_TRUE(s->complete->loadingPanel->ActiveSelf());
  // 7 leaves in the bag and 10 + 20 + 5 in the tied bags make 42, at 2 coins each 84.
  EXPECT_EQ(money_->currentCoins, 84.f);
  EXPECT_EQ(bag_->currentLeaves, 0);
  EXPECT_EQ(s->save->SaveCount(), saves + 1);
  const auto first = nlohmann::json::parse(s->StoredText());
  EXPECT_EQ(first["currentCoins"], 84);
  // The first save still names level 1: the coins are stored before the level changes.
  EXPECT_EQ(first["currentLevelIndex"], 1);
  EXPECT_TRUE(first["levelData"]["droppedBags"].empty()) << "sold bags are not kept";
  s->Run(0.5);
  EXPECT_EQ(s->levels->currentLevelIndex, 2);
  EXPECT_EQ(s->Level()->Object().Name(), "Level_2");
  // Half a second in, level 2 is already in play but the second save has not been made; it is
  // there by the check at two seconds.
  EXPECT_EQ(s->save->SaveCount(), saves + 1);
  const auto& events = ms::analytics::LoggedEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "NewLevel_2"), 1);
  s->Run(1.5);
  EXPECT_FALSE(s->complete->loadingPanel->ActiveSelf());
  EXPECT_EQ(s->save->SaveCount(), saves + 2);
  const auto second = nlohmann::json::parse(s->StoredText());
  EXPECT_EQ(second["currentLevelIndex"], 2);
  EXPECT_EQ(second["highestReachedLevel"], 2);
  EXPECT_EQ(second["fixApplied_Level2"], true);
  EXPECT_EQ(second["levelData"]["levelIndex"], 2);
  EXPECT_EQ(second["levelData"]["sectors"].size(), 1u);
  EXPECT_EQ(std::count(events.begin(), events.end(), "NewLevel_2"), 1);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(LevelsTest, AfterTheLastLevelTheGameStartsAgainAtLevelOneWithoutAnEvent) {
  WriteStore(dir_, R"({"currentLevelIndex":2,"highestReachedLevel":2,"fixApplied_Level2":true})");
  auto s = Make(2);
  s->Frames(1);
  ASSERT_EQ(s->levels->currentLevelIndex, 2);
  s->levels->StartNextLevelTransition();
  s->Run(2.1);
  EXPECT_EQ(s->levels->currentLevelIndex, 1);
  EXPECT_EQ(s->Level()->Object().Name(), "Level_1");
  EXPECT_TRUE(ms::analytics::LoggedEvents().empty());
  const auto j = nlohmann::json::parse(s->StoredText());
  EXPECT_EQ(j["currentLevelIndex"], 1);
  // Finishing level 2 raises the highest level to 3 even though only two exist, while the current
  // level wraps to 1.
  EXPECT_EQ(j["highestReachedLevel"], 3);
  s.reset();
  // The next start stays on level 1 (the highest level is beyond the last one).
  auto again = Make(2);
  again->Frames(1);
  EXPECT_EQ(again->levels->currentLevelIndex, 1);
}

TEST_F(LevelsTest, CompletePanelOffersStayOrNextAndShowsTheEndAfterTheLastLevel) {
  WriteStore(dir_, R"({"currentLevelIndex":2,"highestReachedLevel":2,"fixApplied_Level2":true})");
  auto s = Make(2);
  s->Frames(1);
  ms::LevelCompleteUI* ui = s->complete;
  for (auto* o : {&ui->completePanel, &ui->endOfContentMessage, &ui->persistentNextButton, &ui->loadingPanel})
    EXPECT_FALSE((*o)->ActiveSelf()) << (*o)->Name() << " hidden on start";
  s->sectors->TestCompleteLevel();
  // Completion takes time: the flag is checked after 2.1 seconds, and the panel after 2 more.
  s->Run(2.1);
  ASSERT_TRUE(s->sectors->_isLevelCompleted);
  s->Run(2.0);
  EXPECT_TRUE(ui->completePanel->ActiveSelf());
  EXPECT_TRUE(ui->endOfContentMessage->ActiveSelf()) << "level 2 of 2 is the last";
  ui->OnStayClicked();
  EXPECT_FALSE(ui->completePanel->ActiveSelf());
  EXPECT_TRUE(ui->persistentNextButton->ActiveSelf());
  // Five seconds is well over the length of a transition, so one started by staying would have
  // changed the level by now.
  s->Run(5);
  EXPECT_EQ(s->levels->currentLevelIndex, 2) << "staying keeps the cleaned level";
  ui->OnNextLevelClicked();
  EXPECT_FALSE(ui->persistentNextButton->ActiveSelf());
  EXPECT_TRUE(ui->loadingPanel->ActiveSelf());
  s->Run(2.1);
  EXPECT_EQ(s->levels->currentLevelIndex, 1);
  EXPECT_FALSE(ui->loadingPanel->ActiveSelf());
  // The flag must be cleared with the change of level, or the new level would count as already
  // completed.
  EXPECT_FALSE(s->sectors->_isLevelCompleted);
}

TEST_F(LevelsTest, FlowWorksWithoutItsNeighbours) {
  // No coins, bag, tools, analytics or panels: every call into them is skipped.
  auto s = std::make_unique<FlowScene>(dir_, 2);
  RegisterTestLevel(1, LevelSpec{});
  RegisterTestLevel(2, LevelSpec{});
  s->Build(/*withLevelCompleteUI=*/false);
  s->Frames(1);
  s->sectors->TestCompleteLevel();
  s->Run(2.5);
  EXPECT_TRUE(s->sectors->_isLevelCompleted);
  s->levels->StartNextLevelTransition();
  s->Run(2.1);
  EXPECT_EQ(s->levels->currentLevelIndex, 2);
  // Both saves come from the transition, one at its start and one at its end; neither the start of
  // the game nor completing the level adds one.
  EXPECT_EQ(s->save->SaveCount(), 2);
}

}  // namespace
