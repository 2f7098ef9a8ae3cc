// Coins, the bag and the trash can, in small scenes with only the pieces each case needs.
#include <gtest/gtest.h>

#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Money/MoneyUI.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/Bag/BagUI.h"
#include "Scripts/Tools/Bag/BagUpgradeUI.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/Trash/TrashInteraction.h"
#include "Scripts/Trash/VisualFlyingLeaf.h"
#include "Scripts/UI/TextFormat.h"
#include "engine/core/world.h"
#include "platform/localization.h"
#include "platform/physics.h"
#include "frame_step.h"

using namespace ms;

namespace {


// Each tier reads as cost, capacity and seconds to empty a full bag. The cost is the price of
// reaching that tier, so with {0, 50, 2}, {150, 75, 2} a bag at level 0 pays 150 to hold 75.
std::shared_ptr<BagUpgrades> Tiers(std::initializer_list<BagUpgrades::UpgradeTier> t) {
  auto b = std::make_shared<BagUpgrades>();
  b->tiers = t;
  return b;
}

// Money and its display, wired by hand. The world is the first member, so it exists before the
// constructor body creates objects in it, and the pointers are only borrowed from it. The
// constructor ends with one frame, so the components have been stepped once before a test touches
// them.
struct Economy {
  engine::World world;
  MoneyManager* money = nullptr;
  MoneyUI* moneyUI = nullptr;
  Text* total = nullptr;
  Text* added = nullptr;
  Economy() {
    money = CreateObject("Money")->AddComponent<MoneyManager>();
    GameObject* ui = CreateObject("MoneyUI");
    moneyUI = ui->AddComponent<MoneyUI>();
    total = CreateObject("Total", &ui->GetTransform())->AddComponent<Text>();
    added = CreateObject("Added", &ui->GetTransform())->AddComponent<Text>();
    moneyUI->totalCoinsText = total;
    moneyUI->addedCoinsText = added;
    money->moneyUI = moneyUI;
    world.RunFrame(kStep);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kStep);
  }
  // Coins reach the balance at once but the displayed total only after a quiet time. The total on
  // screen plus the "+" figure must therefore equal the balance at any moment: 50 shown and 5
  // pending for a balance of 55.
  void ExpectInvariant() {
    EXPECT_FLOAT_EQ(moneyUI->VisualTotalCoins() + moneyUI->PendingCoins(), money->currentCoins);
  }
};

}  // namespace

TEST(TextFormat, FixedTwoDecimalsAndShortestFloat) {
  EXPECT_EQ(fmt::F2(7.5f), "7.50");
  // A tiny negative rounds to zero and must lose its sign too; printf's "%.2f" would give "-0.00".
  EXPECT_EQ(fmt::F2(-0.001f), "0.00");
  EXPECT_EQ(fmt::F2(1234567.f), "1234567.00");
  struct Case {
    float v;
    const char* text;
  };
  // The cases cover both notations: plain digits up to at least a million, and for very small or
  // very large values an exponent with a sign and at least two digits. Whole numbers carry no
  // decimal point.
  for (Case c : {Case{0.5f, "0.5"}, Case{0.75f, "0.75"}, Case{2.f, "2"}, Case{100.f, "100"},
                 Case{1e-5f, "1E-05"}, Case{0.1f, "0.1"}, Case{1000000.f, "1000000"},
                 Case{1.5e15f, "1.5E+15"}, Case{-3.25f, "-3.25"}, Case{0.f, "0"}})
    EXPECT_EQ(fmt::Shortest(c.v), c.text) << c.v;
  EXPECT_EQ(fmt::MinutesSeconds(30), "00:30");
  EXPECT_EQ(fmt::MinutesSeconds(75), "01:15");
}

// The event counter is set back to zero after the coins have merged, so it counts only what the
// spend itself raises: one event when it succeeds, none when it fails.
TEST(Coins, SpendExactBalanceAndFailedSpendChangesNothing) {
  Economy e;
  int events = 0;
  e.money->OnMoneyChanged.Add([&](float) { ++events; });
  e.money->AddCoins(10, false);
  e.Frames(40);  // merged
  EXPECT_EQ(e.total->text, "10.00$");
  events = 0;
  // A price equal to the whole balance is affordable, so the comparison has to include equality.
  EXPECT_TRUE(e.money->SpendCoins(10));
  EXPECT_FLOAT_EQ(e.money->currentCoins, 0);
  EXPECT_EQ(e.total->text, "0.00$");
  EXPECT_EQ(events, 1);
  e.money->AddCoins(9.5f, false);
  e.Frames(40);
  events = 0;
  std::string before = e.total->text;
  EXPECT_FALSE(e.money->SpendCoins(10));
  EXPECT_EQ(events, 0);
  EXPECT_EQ(e.total->text, before);
  EXPECT_FLOAT_EQ(e.money->currentCoins, 9.5f);
}

// Five single coins on top of 50, one frame apart. Each new coin restarts the quiet time, so they
// gather into one figure of 5 while the total stays at 50, and then join it in a single step to
// make 55.
TEST(Coins, PlusFigureMergesAfterQuietTimeAndSpendKeepsIt) {
  Economy e;
  e.money->AddCoins(50, false);
  e.Frames(40);
  // One coin in each of five frames: one growing "+" figure.
  for (int i = 0; i < 5; ++i) {
    e.money->AddCoins(1, true);
    e.ExpectInvariant();
    e.Frames(1);
  }
  EXPECT_TRUE(e.added->Object().ActiveSelf());
  EXPECT_EQ(e.added->text, "+5.00$");
  EXPECT_EQ(e.total->text, "50.00$");
  // It joins the total timeToMerge after the last earning (the last one was 1 frame ago).
  e.Frames(28);
  EXPECT_TRUE(e.added->Object().ActiveSelf());
  // The figure was still up 29 frames after the last coin and must be gone after 31. The two
  // checks bracket the merge at about 30 frames, one second, with a frame to spare on either side
  // for rounding of the summed steps.
  e.Frames(2);
  EXPECT_FALSE(e.added->Object().ActiveSelf());
  EXPECT_EQ(e.total->text, "55.00$");
  e.ExpectInvariant();
}

TEST(Coins, ASpendWhileEarningsArePendingFinishesTheMerge) {
  // A first sale of 40 and, before it joins the total, a first purchase of 40.
  Economy e;
  e.money->AddCoins(40, true);
  e.Frames(5);
  EXPECT_EQ(e.total->text, "0.00$");
  // The balance is 40 while the display still says 0 with 40 pending. Taking the price from the
  // displayed total would show -40, so the spend has to bring the pending coins in first.
  EXPECT_TRUE(e.money->SpendCoins(40));
  EXPECT_EQ(e.total->text, "0.00$") << "never the old total minus the price";
  EXPECT_FALSE(e.added->Object().ActiveSelf());
  e.ExpectInvariant();
  // Long enough for the merge that was under way to have come due. It must not fire now, or the 40
  // coins already spent would be added to the total a second time.
  e.Frames(60);
  EXPECT_EQ(e.total->text, "0.00$");
  // Earnings after the purchase gather and merge as before.
  e.money->AddCoins(3, false);
  EXPECT_EQ(e.added->text, "+3.00$");
  e.Frames(31);
  EXPECT_EQ(e.total->text, "3.00$");
  e.ExpectInvariant();
}

TEST(Coins, FractionalPriceShowsTwoDecimals) {
  Economy e;
  e.money->pricePerLeaf = 1.5f;
  e.money->AddCoins(e.money->pricePerLeaf * 3, true);
  e.Frames(40);
  EXPECT_EQ(e.total->text, "4.50$");
}

TEST(Bag, CapacityFillAndTiers) {
  engine::World w;
  auto* bag = CreateObject("Bag")->AddComponent<BagManager>();
  bag->SetUpBag();
  EXPECT_EQ(bag->maxLeaves, 50);  // no tier table
  bag->upgradesData = Tiers({{0, 50, 2}, {150, 75, 2}, {300, 100, 2}});
  // The fill is set before SetUpBag on purpose: the final 50 is reached only if the set-up keeps
  // the 45 leaves. Adding 10 would make 55, and the bag stops at its capacity.
  bag->currentLeaves = 45;
  bag->SetUpBag();
  bag->AddLeaves(10);
  EXPECT_EQ(bag->currentLeaves, 50);
  EXPECT_EQ(bag->GetRemainingCapacity(), 0);
  // A saved level beyond the table keeps the last tier.
  bag->currentUpgradeLevel = 7;
  // Three tiers have indexes 0 to 2, so the level of 7 is pulled back to 2 and written to the
  // field, not just limited while looking up the capacity.
  bag->SetUpBag();
  EXPECT_EQ(bag->currentUpgradeLevel, 2);
  EXPECT_EQ(bag->maxLeaves, 100);
  EXPECT_FALSE(bag->CanUpdate());
  // At the last tier this must do nothing: one more step would give level 3, past the end of the
  // table.
  bag->VideoUpgrade();
  EXPECT_EQ(bag->currentUpgradeLevel, 2);
}

TEST(Bag, UpgradeWithCoinsRaisesCapacityNotFill) {
  Economy e;
  auto* bag = CreateObject("Bag")->AddComponent<BagManager>();
  bag->upgradesData = Tiers({{0, 50, 2}, {150, 75, 2}, {300, 100, 2}});
  bag->currentLeaves = 50;
  bag->SetUpBag();
  // One coin short of 150, then exactly 150. No frame runs between earning and upgrading, so the
  // purchase goes by the balance and does not wait for the displayed total to catch up.
  e.money->AddCoins(149, false);
  bag->UpgradeBag();
  EXPECT_EQ(bag->currentUpgradeLevel, 0);
  e.money->AddCoins(1, false);
  bag->UpgradeBag();
  EXPECT_EQ(bag->currentUpgradeLevel, 1);
  EXPECT_EQ(bag->maxLeaves, 75);
  // The bag was full at 50 of 50 and now holds 50 of 75: an upgrade adds room but neither empties
  // nor fills the bag.
  EXPECT_EQ(bag->currentLeaves, 50);
  EXPECT_FLOAT_EQ(e.money->currentCoins, 0);
}

TEST(Bag, UpgradePanelTextsThroughTheTiers) {
  Economy e;
  Localization::LoadSources();
  auto* bag = CreateObject("Bag")->AddComponent<BagManager>();
  bag->upgradesData = Tiers({{0, 50, 2}, {150, 75, 2}, {300, 100, 2}});
  bag->SetUpBag();
  GameObject* panel = CreateObject("Panel");
  GameObject* info = CreateObject("Info", &panel->GetTransform());
  info->AddComponent<Text>();
  auto* lpm = info->AddComponent<LocalizationParams>();
  auto* cost = CreateObject("Cost", &panel->GetTransform())->AddComponent<Text>();
  auto* buy = CreateObject("Buy", &panel->GetTransform())->AddComponent<Button>();
  auto* ui = CreateObject("BagUpgradeUI")->AddComponent<BagUpgradeUI>();
  ui->upgradePanel = panel;
  ui->infoTextLPM = lpm;
  ui->costText = cost;
  ui->upgradeButton = buy;
  // Exactly the price of both upgrades, 150 + 300, so each click below can pay and the panel has
  // to refresh itself after it without being reopened.
  e.money->AddCoins(450, false);
  ui->OpenPanel();
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(lpm->Parameters().at("VALUE1"), "50");
  EXPECT_EQ(lpm->Parameters().at("VALUE2"), "->75");
  EXPECT_EQ(cost->text, "150 $");
  EXPECT_TRUE(buy->interactable);
  ui->OnUpgradeClicked();
  EXPECT_EQ(lpm->Parameters().at("VALUE1"), "75");
  EXPECT_EQ(lpm->Parameters().at("VALUE2"), "->100");
  EXPECT_EQ(cost->text, "300 $");
  ui->OnUpgradeClicked();
  EXPECT_EQ(lpm->Parameters().at("VALUE1"), "100");
  EXPECT_EQ(lpm->Parameters().at("VALUE2"), " (MAX)");
  // With nothing left to buy the cost is a single space, not an empty string.
  EXPECT_EQ(cost->text, " ");
  EXPECT_FALSE(buy->interactable);
  ui->ClosePanel();
  EXPECT_FALSE(panel->ActiveSelf());
}

TEST(Bag, TieButtonAndAffordabilityMark) {
  Economy e;
  auto* bag = CreateObject("Bag")->AddComponent<BagManager>();
  bag->upgradesData = Tiers({{0, 50, 2}, {150, 75, 2}});
  GameObject* ui = CreateObject("BagUI");
  auto* bagUI = ui->AddComponent<BagUI>();
  auto* bar = CreateObject("Bar", &ui->GetTransform())->AddComponent<Slider>();
  GameObject* tie = CreateObject("Tie", &ui->GetTransform());
  GameObject* mark = CreateObject("Mark", &ui->GetTransform());
  bagUI->progressBar = bar;
  bagUI->tieBagButton = tie;
  bagUI->canUpgradeNotification = mark;
  // The links to the bar, button and mark are in place before SetUpBag and the first frame, so the
  // checks after that frame see them already updated.
  bag->bagUI = bagUI;
  bag->SetUpBag();
  e.Frames(1);
  EXPECT_FALSE(tie->ActiveSelf());  // hidden while tying is locked
  EXPECT_FALSE(mark->ActiveSelf());
  bag->AddLeaves(50);
  EXPECT_FALSE(tie->ActiveSelf());
  bag->isTieBagUnlocked = true;
  // Setting the flag directly tells nobody, so the UI has to be refreshed by hand before the
  // button can appear.
  bag->UpdateUI();
  EXPECT_TRUE(tie->ActiveSelf());
  EXPECT_FLOAT_EQ(bar->Value(), 50);
  e.money->AddCoins(150, false);  // exactly the next cost
  // No frame runs between the coins and this check, so the mark has to follow the balance at once:
  // on at 150, off at 149.
  EXPECT_TRUE(mark->ActiveSelf());
  EXPECT_TRUE(e.money->SpendCoins(1));  // one coin short of the next tier
  EXPECT_FALSE(mark->ActiveSelf());
  bag->UpgradeBag();  // not enough coins: nothing changes
  EXPECT_EQ(bag->maxLeaves, 50);
  EXPECT_TRUE(tie->ActiveSelf());
}

// --- Trash can --------------------------------------------------------------------------------

namespace {
// A camera at eye height looks along +z at a one-metre can centred two metres away. The layer gets
// its name before GetMask looks it up. The only tier empties 50 leaves in 2 s, which is 25 leaves
// a second or 25/30 of a leaf per frame.
struct TrashScene : Economy {
  BagManager* bag = nullptr;
  ToolManager* tools = nullptr;
  TrashInteraction* trash = nullptr;
  GameObject* can = nullptr;
  TrashScene() {
    Layers::SetName(8, "Trash");
    bag = CreateObject("Bag")->AddComponent<BagManager>();
    bag->upgradesData = Tiers({{0, 50, 2}});
    bag->SetUpBag();
    tools = CreateObject("Tools")->AddComponent<ToolManager>();
    GameObject* cam = CreateObject("Camera");
    cam->GetTransform().SetPosition(Vec3(0, 1.5f, 0));
    can = CreateObject("Can");
    can->SetLayer(8);
    can->GetTransform().SetPosition(Vec3(0, 1.5f, 2));
    can->AddComponent<BoxCollider>()->size = Vec3(1);
    GameObject* player = CreateObject("Player");
    trash = player->AddComponent<TrashInteraction>();
    trash->_cameraTr = &cam->GetTransform();
    trash->trashCanLayer = Layers::GetMask({"Trash"});
    world.RunFrame(kStep);
  }
  // One frame in which the hand vacuum's step runs the trash can first.
  void HandFrame() {
    trash->TrashUpdate();
    world.RunFrame(kStep);
  }
};
}  // namespace

TEST(Trash, FullBagDrainsInEmptyTimeAndPaysChunkByChunk) {
  TrashScene t;
  t.money->pricePerLeaf = 2;
  t.bag->AddLeaves(50);
  t.tools->OnActionPress();
  float paid = 0;
  t.money->OnMoneyChanged.Add([&](float c) { paid = c; });
  for (int i = 0; i < 30; ++i) t.HandFrame();  // 1 s at 25 leaves/s
  EXPECT_NEAR(t.bag->currentLeaves, 25, 1);
  EXPECT_FLOAT_EQ(t.money->currentCoins, 2.f * static_cast<float>(50 - t.bag->currentLeaves));
  EXPECT_TRUE(t.tools->isBusy);
  // 61 frames in all give 61 * 25/30 = 50.8 leaves of draining, just enough for all 50. One
  // further step, now with an empty bag, is what clears the busy flag and the left-over fraction.
  for (int i = 0; i < 31; ++i) t.HandFrame();
  EXPECT_EQ(t.bag->currentLeaves, 0);
  EXPECT_FLOAT_EQ(t.money->currentCoins, 100);
  t.HandFrame();
  EXPECT_FALSE(t.tools->isBusy);
  EXPECT_FLOAT_EQ(t.trash->DrainAccumulator(), 0);
}

TEST(Trash, PartlyFilledBagAndReleasingLosesTheFraction) {
  TrashScene t;
  t.bag->AddLeaves(10);
  t.tools->OnActionPress();
  int frames = 0;
  // The limit of 100 frames keeps a drain that never finishes from hanging the test; it then fails
  // on the frame count. The expected count is 10 / 25 = 0.4 s, or 12 frames.
  while (t.bag->currentLeaves > 0 && frames < 100) {
    t.HandFrame();
    ++frames;
  }
  EXPECT_NEAR(frames, 12, 1);  // 0.4 s
  t.bag->AddLeaves(10);
  t.HandFrame();  // 25/30 = 0.83 of a leaf gathered
  EXPECT_GT(t.trash->DrainAccumulator(), 0.5f);
  t.tools->OnActionRelease();
  t.HandFrame();
  EXPECT_FLOAT_EQ(t.trash->DrainAccumulator(), 0);
  EXPECT_FALSE(t.tools->isBusy);
}

TEST(Trash, EmptyBagOrLookingAwayDoesNotSetBusy) {
  TrashScene t;
  t.tools->OnActionPress();
  t.tools->isBusy = true;  // a panel set it
  t.HandFrame();
  EXPECT_FALSE(t.tools->isBusy);  // replaced by the can's value
  t.bag->AddLeaves(5);
  // The bag has leaves and the button is still held, so only the can's position can stop the
  // drain. HandFrame runs TrashUpdate before the world's frame, so the move has to count without a
  // frame in between.
  t.can->GetTransform().SetPosition(Vec3(0, 1.5f, -5));  // behind the camera
  t.HandFrame();
  EXPECT_FALSE(t.tools->isBusy);
  EXPECT_EQ(t.bag->currentLeaves, 5);
}

TEST(Trash, FlyingLeafArcsAndStopsWhenItsTimeIsUp) {
  engine::World w;
  GameObject* o = CreateObject("Leaf");
  auto* leaf = o->AddComponent<VisualFlyingLeaf>();
  o->SetActive(false);
  leaf->flightDuration = 0.4f;
  // The object is inactive, so Launch has to switch it on for the frames to move it. A flight of
  // 0.4 s lasts 12 frames: active through frame 11, gone on frame 12.
  leaf->Launch(Vec3(0, 0, 0), Vec3(4, 0, 0));
  for (int i = 0; i < 6; ++i) w.RunFrame(kStep);  // t = 6/12 = 0.5
  Vec3 p = o->GetTransform().Position();
  EXPECT_NEAR(p.x, 2, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);  // arcHeight above the midpoint
  for (int i = 0; i < 5; ++i) w.RunFrame(kStep);
  EXPECT_TRUE(o->ActiveSelf());
  w.RunFrame(kStep);  // t = 1: deactivated without a last move
  EXPECT_FALSE(o->ActiveSelf());
}
