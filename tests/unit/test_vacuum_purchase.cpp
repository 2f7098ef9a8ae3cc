// Stationary vacuums as the player buys them: looking at one and pressing, the purchase panel
// (coins or a rewarded ad), and the suction of a bought one paying for what it swallows.
#include <gtest/gtest.h>

#include <vector>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/GameLayers.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Services/AdsManager.h"
#include "Scripts/Services/AnalyticsManager.h"
#include "Scripts/Services/Rewarded.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuumUI.h"
#include "Scripts/Tools/StationaryVacuum/VacuumInteractor.h"
#include "Scripts/Tools/ToolManager.h"
#include "engine/core/world.h"
#include "engine/services/ads_service.h"
#include "platform/outline.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "frame_step.h"

using namespace ms;
using engine::AdsService;

namespace {


// The player at the origin looking along +z at a vacuum 3 m ahead; the purchase panel; ads.
struct VacuumScene {
  // Holds the objects that the raw pointers below refer to. Those pointers are borrowed, and one
  // of them dangles once a test destroys its object.
  engine::World world;
  MoneyManager* money = nullptr;
  AudioManager* audio = nullptr;
  ToolManager* tools = nullptr;
  StationaryVacuum* vacuum = nullptr;
  Outline* outline = nullptr;
  StationaryVacuumUI* panelUI = nullptr;
  GameObject* panel = nullptr;
  Text* cost = nullptr;
  Button* pay = nullptr;
  ParticleSystem* leaves = nullptr;

  VacuumScene() {
    // Comes before the layers are used, both for the model and for the interactor's mask.
    RegisterGameLayers();
    // Objects are created and wired between BeginBuild and EndBuild, so all references are set by
    // the time the first frame runs.
    world.BeginBuild();
    money = CreateObject("Money")->AddComponent<MoneyManager>();
    audio = CreateObject("Audio")->AddComponent<AudioManager>();
    audio->sounds = SoundTable::Load("Data/Sounds").sounds;
    tools = CreateObject("Tools")->AddComponent<ToolManager>();
    GameObject* a = CreateObject("Ads");
    auto* rewarded = a->AddComponent<Rewarded>();
    auto* ads = a->AddComponent<AdsManager>();
    ads->_rewarded = rewarded;
    ads->_analyticsManager = CreateObject("Analytics")->AddComponent<AnalyticsManager>();

    GameObject* v = CreateObject("Vacuum");
    v->GetTransform().SetPosition(Vec3(0, 0, 3));
    GameObject* model = CreateObject("Model", &v->GetTransform());
    model->SetLayer(GameLayer::VacuumCleaner);
    model->GetTransform().SetLocalPosition(Vec3(0, 1, 0));
    // Around the model's centre at (0, 1, 3) the box spans y 0..2 and z 2.5..3.5. The camera is at
    // height 1, so its line along +z meets the box in the middle.
    model->AddComponent<BoxCollider>()->size = Vec3(1, 2, 1);
    outline = model->AddComponent<Outline>();
    // The mouth ends up at (0, 0.5, 3). The suction tests measure their distances from this point,
    // not from the vacuum's origin.
    GameObject* mouth = CreateObject("Mouth", &v->GetTransform());
    mouth->GetTransform().SetLocalPosition(Vec3(0, 0.5f, 0));
    vacuum = v->AddComponent<StationaryVacuum>();
    vacuum->suctionPoint = &mouth->GetTransform();
    vacuum->outline = outline;
    vacuum->visualModel = &model->GetTransform();
    vacuum->activationCost = 500;
    GameObject* l = CreateObject("Leaves");
    leaves = l->AddComponent<ParticleSystem>();
    // The system emits nothing by itself, so the leaves present are exactly those a test puts in
    // with SetParticles.
    leaves->playOnStart = false;
    leaves->maxParticles = 16;
    vacuum->SetUpVacuum({Ref<ParticleSystem>(leaves)});

    panel = CreateObject("VacuumPanel");
    cost = CreateObject("Cost", &panel->GetTransform())->AddComponent<Text>();
    pay = CreateObject("Buy", &panel->GetTransform())->AddComponent<Button>();
    panelUI = CreateObject("PanelUI")->AddComponent<StationaryVacuumUI>();
    panelUI->panel = panel;
    panelUI->costText = cost;
    panelUI->_buyButtom = pay;

    GameObject* player = CreateObject("Player");
    GameObject* cam = CreateObject("Camera", &player->GetTransform());
    cam->GetTransform().SetLocalPosition(Vec3(0, 1, 0));
    auto* interactor = player->AddComponent<VacuumInteractor>();
    interactor->playerCamera = &cam->GetTransform();
    // The mask matches the layer of the model, the child with the collider. The vacuum's root
    // object is not given that layer.
    interactor->interactLayer = LayerMask::Of(GameLayer::VacuumCleaner);
    world.EndBuild();
    // One frame is run so that each test starts from a scene that has already been started and
    // updated.
    Frames(1);
  }
  // Writing the field alone tells no listener, so the event is raised by hand. The outline reacts
  // to it at once, which is why tests check it without running a frame.
  void SetCoins(float c) {
    money->currentCoins = c;
    money->OnMoneyChanged.Raise(c);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kStep);
  }
  // The press is held across one whole frame so that the update can see it. Releasing it
  // afterwards makes the next call count as a new press.
  void PressOnce() {
    tools->OnActionPress();
    Frames(1);
    tools->OnActionRelease();
  }
  // The counts add up over the whole scene, so callers compare with a value taken earlier.
  int Played(SoundType t) const { return audio->PlayedCounts()[static_cast<int>(t)]; }
  // The huge lifetime keeps a leaf from expiring by age, so a vanished leaf can only have been
  // consumed.
  Particle Leaf(Vec3 at) const {
    Particle p;
    p.position = at;
    p.remainingLifetime = 1e9f;
    return p;
  }
};

}  // namespace

TEST(VacuumPurchase, AtExactlyItsPriceTheOutlineIsOnAndThePanelLetsYouPay) {
  VacuumScene s;
  EXPECT_FALSE(s.panel->ActiveSelf()) << "hidden on creation";
  EXPECT_FALSE(s.outline->Enabled());
  // Exactly the activation cost of 500: the comparison has to include equality.
  s.SetCoins(500);
  EXPECT_TRUE(s.outline->Enabled());
  s.PressOnce();
  ASSERT_TRUE(s.panel->ActiveSelf()) << "looking at it and pressing opens the panel";
  EXPECT_EQ(s.panelUI->currentVacuum.Get(), s.vacuum);
  EXPECT_EQ(s.cost->text, "500$");
  EXPECT_TRUE(s.pay->interactable);
  EXPECT_TRUE(s.tools->isBusy);
  // Closing must both free the tools and drop the reference to the vacuum. A busy flag left set
  // would block the next press.
  s.panelUI->ClosePanel(false);
  EXPECT_FALSE(s.tools->isBusy);
  EXPECT_EQ(s.panelUI->currentVacuum.Get(), nullptr);

  s.SetCoins(499);
  EXPECT_FALSE(s.outline->Enabled());
  // The panel opens even when the player cannot afford the vacuum. Only the pay button is locked,
  // as the ad remains a way to get it.
  s.PressOnce();
  EXPECT_FALSE(s.pay->interactable);
  // The call goes past the button's interactable flag, so BuyVacuum has to compare coins and price
  // itself.
  s.panelUI->BuyVacuum();  // as a stale button would
  EXPECT_TRUE(s.panel->ActiveSelf()) << "short by a coin: the panel stays";
  EXPECT_FALSE(s.vacuum->isPurchased);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 499);
}

TEST(VacuumPurchase, PayingMakesItWorkAndClosesThePanel) {
  VacuumScene s;
  s.SetCoins(500);
  s.PressOnce();
  // Taken after the panel has opened, so that the increase of one belongs to the purchase alone.
  const int ui = s.Played(SoundType::UIbutton);
  s.panelUI->BuyVacuum();
  EXPECT_TRUE(s.vacuum->isPurchased);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 0);
  EXPECT_FALSE(s.outline->Enabled());
  EXPECT_FALSE(s.panel->ActiveSelf());
  EXPECT_FALSE(s.tools->isBusy);
  EXPECT_EQ(s.Played(SoundType::UIbutton), ui + 1);
  // Looking at a bought vacuum and pressing opens nothing.
  s.PressOnce();
  EXPECT_FALSE(s.panel->ActiveSelf());
}

TEST(VacuumPurchase, NoPanelWhileBusyCarryingOrWithoutAPress) {
  VacuumScene s;
  s.Frames(3);
  EXPECT_FALSE(s.panel->ActiveSelf()) << "no press";
  // The two flags are tried one at a time, each cleared before the next. The press at the end
  // opens the panel, which shows that nothing else in the scene was holding it back.
  s.tools->isBusy = true;
  s.PressOnce();
  EXPECT_FALSE(s.panel->ActiveSelf());
  s.tools->isBusy = false;
  s.tools->isHoldingBag = true;
  s.PressOnce();
  EXPECT_FALSE(s.panel->ActiveSelf());
  s.tools->isHoldingBag = false;
  s.PressOnce();
  EXPECT_TRUE(s.panel->ActiveSelf()) << "with any tool in hand";
}

TEST(VacuumPurchase, ARewardedAdBuysItOneAndAHalfSecondsAfterHidingThePanel) {
  VacuumScene s;
  s.PressOnce();
  // No coins were ever given, so the purchase cannot come from the normal payment path.
  s.panelUI->Unlock();
  s.Frames(3);  // earned, then closed
  EXPECT_FALSE(s.panel->ActiveSelf()) << "hidden at once";
  EXPECT_TRUE(s.tools->isBusy) << "still busy until the delayed purchase";
  EXPECT_FALSE(s.vacuum->isPurchased);
  // The two waits bracket the delay: not yet bought 41 frames after the panel was hidden, bought
  // at 45.
  s.Frames(41);
  EXPECT_FALSE(s.vacuum->isPurchased);
  s.Frames(4);
  EXPECT_TRUE(s.vacuum->isPurchased);
  EXPECT_FALSE(s.tools->isBusy);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 0) << "free";
}

TEST(VacuumPurchase, AnAdThatDoesNotCompleteGrantsNothing) {
  for (AdsService::Answer a : {AdsService::Answer::Close, AdsService::Answer::Fail}) {
    VacuumScene s;
    // The answer has to be set before Unlock asks for the ad. Each pass builds a new scene, so
    // nothing carries over from one answer to the other.
    s.world.Get<AdsService>().SetNextAnswer(a);
    s.PressOnce();
    s.panelUI->Unlock();
    // Longer than the 48 frames within which a completed ad delivers its vacuum, so the missing
    // purchase is not merely a late one.
    s.Frames(60);
    EXPECT_TRUE(s.panel->ActiveSelf());
    EXPECT_FALSE(s.vacuum->isPurchased);
  }
}

TEST(VacuumPurchase, TheAdsRewardForAVacuumGoneMeanwhileDoesNoHarm) {
  VacuumScene s;
  s.PressOnce();
  s.panelUI->Unlock();
  s.Frames(3);
  // Done after the reward was earned and before the purchase lands. The delayed step then finds
  // its vacuum gone, and it still has to release the tools. The scene's vacuum pointer must not be
  // used from here on.
  Destroy(&s.vacuum->Object());  // the level was replaced during the delay
  s.Frames(60);
  EXPECT_FALSE(s.tools->isBusy) << "the panel still closes";
}

TEST(VacuumPurchase, EveryPurchaseIsSavedAtOnce) {
  VacuumScene s;
  s.world.BeginBuild();
  auto* save = CreateObject("Save")->AddComponent<SaveManager>();
  auto* level = CreateObject("Level")->AddComponent<LevelDescriptor>();
  GameObject* second = CreateObject("SecondVacuum");
  // Off to the side at x = 20, so the player's look along +z still picks the first vacuum.
  second->GetTransform().SetPosition(Vec3(20, 0, 0));
  // The position in this list is the index in the saved vacuumsPurchased: buying the first gives
  // {true, false}.
  level->stationaryVacuums = {Ref<StationaryVacuum>(s.vacuum),
                              Ref<StationaryVacuum>(second->AddComponent<StationaryVacuum>())};
  s.world.EndBuild();
  s.Frames(1);
  s.SetCoins(500);
  s.PressOnce();
  const int saves = save->SaveCount();
  s.panelUI->BuyVacuum();
  EXPECT_EQ(save->SaveCount(), saves + 1);
  EXPECT_EQ(save->Data.levelData.vacuumsPurchased, (std::vector<bool>{true, false}));
  EXPECT_FLOAT_EQ(save->Data.currentCoins, 0);

  // The ad's purchase is saved when it lands, 1.5 s after the reward.
  s.panelUI->OpenPanel(level->stationaryVacuums[1].Get());
  // The second vacuum has no outline, suction point or leaves assigned by this test, so buying it
  // must work without them.
  s.panelUI->Unlock();
  s.Frames(3);
  // Earning the reward does not save by itself. The count rises when the vacuum becomes purchased.
  EXPECT_EQ(save->SaveCount(), saves + 1);
  s.Frames(50);
  EXPECT_EQ(save->SaveCount(), saves + 2);
  EXPECT_EQ(save->Data.levelData.vacuumsPurchased, (std::vector<bool>{true, true}));
}

TEST(VacuumSuction, ConsumeAndSuctionRadiiAreExclusive) {
  VacuumScene s;
  // Suction is switched on directly, so these tests need neither coins nor the panel.
  s.vacuum->IsAtiveVac(true);
  const Vec3 c = s.vacuum->suctionPoint->Position();
  Particle marked = s.Leaf(c);
  // An alpha of 254 is the mark of a leaf that is already collected. This one lies right at the
  // mouth, where an unmarked leaf would be consumed.
  marked.startColor.a = 254;  // flying to the hand vacuum
  std::vector<Particle> in = {s.Leaf(c + Vec3(0.5f, 0, 0)),   // exactly consumeRadius
                              s.Leaf(c + Vec3(0, 0, 5)),      // exactly suctionRadius
                              s.Leaf(c + Vec3(0, 0, 3)),      // drawn in
                              marked};
  s.leaves->SetParticles(in, static_cast<int>(in.size()));
  // Called directly instead of through a frame, so no particle step moves or removes leaves before
  // they are read back. The return value counts the consumed ones, and here there are none.
  EXPECT_EQ(s.vacuum->Suck(0.1f), 0);
  std::vector<Particle> out(16);
  ASSERT_EQ(s.leaves->GetParticles(out), 4);
  EXPECT_GT(out[0].remainingLifetime, 0) << "at consumeRadius: drawn in, not consumed";
  // The leaf lies on the +x side, so the pull is towards -x. The leaf 3 m away gets the same 1.5,
  // so the pull does not grow or fade with distance here.
  EXPECT_NEAR(out[0].velocity.x, -1.5f, 1e-5f);
  EXPECT_EQ(out[1].velocity, Vec3(0)) << "at suctionRadius: left alone";
  EXPECT_NEAR(out[2].velocity.z, -1.5f, 1e-5f);
  EXPECT_EQ(out[3].velocity, Vec3(0)) << "collected leaves are not touched";
  EXPECT_GT(out[3].remainingLifetime, 0);
}

TEST(VacuumSuction, ThreeLeavesInOneFrameArePaidOnce) {
  VacuumScene s;
  s.money->pricePerLeaf = 1.5f;
  s.vacuum->IsAtiveVac(true);
  const Vec3 c = s.vacuum->suctionPoint->Position();
  // Three leaves at 0, 0.2 and 0.3 m are inside the 0.5 m consume radius. The fourth, at 4 m, is
  // drawn in but not close enough to be paid for.
  std::vector<Particle> in = {s.Leaf(c), s.Leaf(c + Vec3(0.2f, 0, 0)), s.Leaf(c + Vec3(0, 0.3f, 0)),
                              s.Leaf(c + Vec3(0, 0, 4))};
  s.leaves->SetParticles(in, 4);
  int payments = 0;
  s.money->OnMoneyChanged.Add([&](float) { ++payments; });
  const int coinSounds = s.Played(SoundType::CoinCollect);
  s.Frames(1);
  EXPECT_EQ(payments, 1);
  // 3 leaves * 1.5 = 4.5, credited as one sum, so listeners and the coin sound are triggered once
  // instead of three times.
  EXPECT_FLOAT_EQ(s.money->currentCoins, 4.5f);
  EXPECT_EQ(s.Played(SoundType::CoinCollect), coinSounds + 1);
  EXPECT_EQ(s.leaves->ParticleCount(), 1) << "removed by the particle step of that frame";
}
