// Tool progression: the tool data assets, the three upgrade managers, the HUD tool slots and the
// tool shop, the upgrade windows and their rows. Small scenes hold only what each case needs;
// a missing neighbour makes its step do nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Services/AdsManager.h"
#include "Scripts/Services/AnalyticsManager.h"
#include "Scripts/Services/Rewarded.h"
#include "Scripts/Tools/Hand/HandUpgradeManager.h"
#include "Scripts/Tools/LeafBlower/BlowerUpgradeManager.h"
#include "Scripts/Tools/Rake/RakeUpgradeManager.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/Tools/ToolShopUI.h"
#include "Scripts/Tools/ToolSlotUI.h"
#include "Scripts/UI/ToolBlowerUpgradeWindow.h"
#include "Scripts/UI/ToolRakeUpgradeWindow.h"
#include "Scripts/UI/ToolUpgradeWindow.h"
#include "engine/core/world.h"
#include "engine/services/ads_service.h"
#include "platform/analytics.h"
#include "platform/localization.h"
#include "platform/resources.h"
#include "frame_step.h"

using namespace ms;
using HandType = HandUpgradeManager::HandUpgradeType;
using RakeType = RakeUpgradeManager::RakeUpgradeType;
using BlowerType = BlowerUpgradeManager::BlowerUpgradeType;

namespace {


// Each tier is a pair of cost and value, and its index is the level. The cost of tier n is the
// price of going from level n - 1 to n. The term gives the two localization keys, so "T" becomes
// T_Name and T_Desc.
UpgradePath Path(std::vector<UpgradeTier> tiers, const std::string& term = "T") {
  UpgradePath p;
  p.upgradeNameLS.term = term + "_Name";
  p.descriptionLS.term = term + "_Desc";
  p.tiers = std::move(tiers);
  return p;
}
// Three tiers make levels 0 to 2. A buy costs 100 and then 250, and the value goes from 1 to 2 to
// 3, so a tool value directly tells the level behind it.
const UpgradePath kOneTwoThree = Path({{0, 1}, {100, 2}, {250, 3}});

// All five paths are equal here, so tests that must tell one path from another replace the data
// with their own.
std::shared_ptr<ToolHandData> HandData(const UpgradePath& every) {
  auto d = std::make_shared<ToolHandData>();
  d->autoClick = d->leavesPerClick = d->cooldown = d->radius = d->range = every;
  return d;
}
std::shared_ptr<ToolRakeData> RakeData(const UpgradePath& every) {
  auto d = std::make_shared<ToolRakeData>();
  d->rakeRadius = d->pullForce = d->maxAimDistance = every;
  d->toolNameLS.term = "Tool_Rake_Name";
  // The prices are fixed here and do not follow the shipped assets, so rebalancing the game does
  // not disturb the shop tests.
  d->unlockCost = 500;
  return d;
}
std::shared_ptr<ToolLeafBlowerData> BlowerData(const UpgradePath& every) {
  auto d = std::make_shared<ToolLeafBlowerData>();
  d->blowForce = d->blowRadius = d->blowAngle = every;
  d->toolNameLS.term = "Tool_Blower_Name";
  d->unlockCost = 1500;
  return d;
}

// The counts keep growing, so tests take a reading first and compare the difference. Without an
// audio manager the result is -1, which no real count can be.
int Played(SoundType t) {
  return AudioManager::Instance ? AudioManager::Instance->PlayedCounts()[static_cast<int>(t)] : -1;
}

// Coins, sounds, the tool manager with the three tools, and the three upgrade managers.
struct Progression {
  // Declared first, so it is built before the members that point into it and destroyed after them.
  // The raw pointers below are good only while their objects live in this world.
  engine::World world;
  MoneyManager* money = nullptr;
  AudioManager* audio = nullptr;
  ToolManager* tools = nullptr;
  LeafVacuum* hand = nullptr;
  LeafRakeRaycast* rake = nullptr;
  LeafBlower* blower = nullptr;
  HandUpgradeManager* handUp = nullptr;
  RakeUpgradeManager* rakeUp = nullptr;
  BlowerUpgradeManager* blowerUp = nullptr;
  // Counts each raise of the coin event, including those from SetCoins, so tests set it to 0 just
  // before the step they measure.
  int moneyEvents = 0;

  // Fills every upgrade path with the same data. The references are set between BeginBuild and
  // EndBuild, and one frame then runs, after which the tools already carry their tier 0 values.
  explicit Progression(const UpgradePath& every = kOneTwoThree) {
    world.BeginBuild();
    money = CreateObject("Money")->AddComponent<MoneyManager>();
    audio = CreateObject("Audio")->AddComponent<AudioManager>();
    audio->sounds = SoundTable::Load("Data/Sounds").sounds;
    GameObject* player = CreateObject("Player");
    hand = player->AddComponent<LeafVacuum>();
    rake = player->AddComponent<LeafRakeRaycast>();
    blower = player->AddComponent<LeafBlower>();
    tools = CreateObject("Tools")->AddComponent<ToolManager>();
    tools->handScript = hand;
    tools->rakeScript = rake;
    tools->blowerScript = blower;
    handUp = CreateObject("HandUp")->AddComponent<HandUpgradeManager>();
    handUp->handData = HandData(every);
    handUp->handVacuumScript = hand;
    rakeUp = CreateObject("RakeUp")->AddComponent<RakeUpgradeManager>();
    rakeUp->rakeData = RakeData(every);
    rakeUp->rakeScript = rake;
    blowerUp = CreateObject("BlowerUp")->AddComponent<BlowerUpgradeManager>();
    blowerUp->blowerData = BlowerData(every);
    blowerUp->blowerScript = blower;
    world.EndBuild();
    // The handler keeps a pointer to this object, so a Progression must stay where it was built
    // and not be copied or moved.
    money->OnMoneyChanged.Add([this](float) { ++moneyEvents; });
    Frames(1);
  }
  void SetCoins(float c) {
    // Writes the balance directly and raises the event by hand, since marks and rows react to the
    // event and not to the field. The new balance replaces the old one; it is not added.
    money->currentCoins = c;
    money->OnMoneyChanged.Raise(c);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kStep);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tool data assets.

TEST(ToolData, ShippedAssetsLoadWithEveryTermInEveryLanguage) {
  engine::World w;
  auto hand = ToolHandData::Load("Data/Tools/Hand");
  auto rake = ToolRakeData::Load("Data/Tools/Rake");
  auto blower = ToolLeafBlowerData::Load("Data/Tools/Blower");
  EXPECT_EQ(rake->unlockCost, 650);
  EXPECT_EQ(blower->unlockCost, 1500);
  // These point into the three assets loaded above, which must stay alive until the loops are
  // done.
  std::vector<const UpgradePath*> paths = {&hand->autoClick, &hand->leavesPerClick, &hand->cooldown,
                                           &hand->radius,    &hand->range,          &rake->rakeRadius,
                                           &rake->pullForce, &rake->maxAimDistance, &blower->blowForce,
                                           &blower->blowRadius, &blower->blowAngle};
  std::vector<std::string> terms = {hand->toolNameLS.term, hand->toolDescriptionLS.term,
                                    rake->toolNameLS.term, rake->toolDescriptionLS.term,
                                    blower->toolNameLS.term, blower->toolDescriptionLS.term,
                                    "LockedUnlocked", "Unlocked", "ToolShopTitle"};
  for (const UpgradePath* p : paths) {
    // Tier 0 is what the player starts with, so a path with a single tier would be at its maximum
    // from the beginning.
    EXPECT_GE(p->TierCount(), 2) << p->upgradeNameLS.term << ": something to buy";
    terms.push_back(p->upgradeNameLS.term);
    terms.push_back(p->descriptionLS.term);
  }
  // Each tier value is what the tool starts with at level 0: the tools' own defaults.
  EXPECT_EQ(hand->leavesPerClick.tiers[0].value, LeafVacuum{}.leavesPerClick);
  EXPECT_FLOAT_EQ(hand->cooldown.tiers[0].value, LeafVacuum{}.pickupCooldown);
  for (const std::string& lang : Localization::EnabledLanguages()) {
    const Json& table = Resources::LoadJson("Localization/" + lang);
    for (const std::string& t : terms) EXPECT_TRUE(table.contains(t)) << lang << " lacks " << t;
  }
  // Keeps the loop above honest: an empty language list would pass it without checking a single
  // term.
  EXPECT_EQ(Localization::EnabledLanguages().size(), 4u);
}

TEST(ToolData, FaultsNameTheFileAndThePlace) {
  engine::World w;
  // A copy, so spoiling it for a case cannot reach the loaded resource.
  const Json good = Resources::LoadJson("Data/Tools/Hand");
  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas below captures anything.
    void (*spoil)(Json&);
    const char* path;
  } cases[] = {
      {"a path missing", [](Json& j) { j.erase("range"); }, "/range"},
      {"tiers out of order",
       [](Json& j) { j["leavesPerClick"]["tiers"][3]["cost"] = 10; }, "/leavesPerClick/tiers/3/cost"},
      {"a negative cost", [](Json& j) { j["radius"]["tiers"][1]["cost"] = -5; }, "/radius/tiers/1/cost"},
      {"no tiers", [](Json& j) { j["cooldown"]["tiers"] = Json::array(); }, "/cooldown/tiers"},
      {"a value that is not a number",
       [](Json& j) { j["autoClick"]["tiers"][1]["value"] = "on"; }, "/autoClick/tiers/1/value"},
      {"no name term", [](Json& j) { j["range"].erase("upgradeNameLS"); }, "/range/upgradeNameLS"},
      {"a negative price", [](Json& j) { j["unlockCost"] = -1; }, "/unlockCost"},
  };
  for (const Case& c : cases) {
    // Starts from the sound document each time, so a case carries its one fault and the reported
    // path can come from nothing else.
    Json j = good;
    c.spoil(j);
    try {
      // The file name is only a label here: the reader works on the document in memory, and the
      // label must come back in the error.
      ToolHandData::Read(JsonReader(j, "content/Data/Tools/Hand.json"));
      // Reached only when the reader accepted the document, since a rejection jumps to the catch.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.File(), "content/Data/Tools/Hand.json") << c.name;
      EXPECT_EQ(e.JsonPath(), c.path) << c.name << ": " << e.what();
    }
  }
  // Equal costs in a row and a first tier with any cost are fine.
  Json j = good;
  // The drop from 999 to 5 is accepted because the first tier's cost is left out of the order
  // check; 5 followed by 5 shows that equal costs pass.
  j["range"]["tiers"] = Json::parse(R"([{"cost": 999, "value": 1}, {"cost": 5, "value": 2},
                                        {"cost": 5, "value": 3}])");
  EXPECT_EQ(ToolHandData::Read(JsonReader(j, "x.json"))->range.TierCount(), 3);
}

// ---------------------------------------------------------------------------------------------
// Upgrade managers.

TEST(UpgradeManager, BuyingAlongAPathOfThreeTiers) {
  Progression p;
  EXPECT_FLOAT_EQ(p.hand->suckRadius, 1) << "tier 0 is applied on start";
  p.SetCoins(99);
  // Reset after SetCoins, which has just raised the event itself.
  p.moneyEvents = 0;
  const int clicks = Played(SoundType::UpgradeButton);
  EXPECT_FALSE(p.handUp->CanAfford(HandType::Radius, 99));
  EXPECT_FALSE(p.handUp->TryBuyUpgrade(HandType::Radius));
  EXPECT_FLOAT_EQ(p.money->currentCoins, 99);
  EXPECT_EQ(p.handUp->radiusLevel, 0);
  EXPECT_EQ(p.moneyEvents, 0) << "a refused buy raises no event";
  EXPECT_EQ(Played(SoundType::UpgradeButton), clicks) << "and plays no sound";

  p.SetCoins(100);
  EXPECT_TRUE(p.handUp->CanAfford(HandType::Radius, 100)) << "exactly the price";
  // The coin-change event of the spend still sees the old level.
  int levelSeen = -1;
  // The handler runs inside the spend, before the level is raised. It therefore sees 0 although
  // the level is 1 once the buy returns, and code listening for coins cannot rely on the new level
  // at that moment.
  p.money->OnMoneyChanged.Add([&](float) { levelSeen = p.handUp->radiusLevel; });
  EXPECT_TRUE(p.handUp->TryBuyUpgrade(HandType::Radius));
  EXPECT_EQ(levelSeen, 0);
  EXPECT_FLOAT_EQ(p.money->currentCoins, 0);
  EXPECT_FLOAT_EQ(p.hand->suckRadius, 2);
  EXPECT_EQ(Played(SoundType::UpgradeButton), clicks + 1);
  // At level 1 the next price is the cost of tier 2, which is what the next buy takes from the
  // balance.
  EXPECT_EQ(p.handUp->GetPath(HandType::Radius)->tiers[2].cost, 250);

  p.SetCoins(1000);
  EXPECT_TRUE(p.handUp->TryBuyUpgrade(HandType::Radius));
  EXPECT_FLOAT_EQ(p.hand->suckRadius, 3);
  EXPECT_FALSE(p.handUp->TryBuyUpgrade(HandType::Radius)) << "at its maximum";
  // At the last tier there is no next price, so no balance is enough.
  EXPECT_FALSE(p.handUp->CanAfford(HandType::Radius, 1e9f));
  // 1000 - 250 = 750: the refused third buy took nothing.
  EXPECT_FLOAT_EQ(p.money->currentCoins, 750);
}

TEST(UpgradeManager, EveryPathWritesItsOwnToolParameter) {
  // Each path gets its own values, so a path wired to the wrong field shows.
  Progression p;
  // Works on a copy and then swaps it in whole; the path not replaced, autoClick, keeps its old
  // tiers.
  auto hd = std::make_shared<ToolHandData>(*p.handUp->handData);
  hd->leavesPerClick = Path({{0, 3}, {1, 11}});
  hd->cooldown = Path({{0, 0.4f}, {1, 0.15f}});
  hd->radius = Path({{0, 2}, {1, 3.5f}});
  hd->range = Path({{0, 9}, {1, 14}});
  p.handUp->handData = hd;
  auto rd = std::make_shared<ToolRakeData>(*p.rakeUp->rakeData);
  rd->rakeRadius = Path({{0, 1}, {1, 1.6f}});
  rd->pullForce = Path({{0, 30}, {1, 44}});
  rd->maxAimDistance = Path({{0, 5}, {1, 7.5f}});
  p.rakeUp->rakeData = rd;
  auto bd = std::make_shared<ToolLeafBlowerData>(*p.blowerUp->blowerData);
  bd->blowForce = Path({{0, 50}, {1, 66}});
  bd->blowRadius = Path({{0, 10}, {1, 13}});
  bd->blowAngle = Path({{0, 35}, {1, 48}});
  p.blowerUp->blowerData = bd;
  // Ten buys at 1 coin each, so the balance can never be the reason for a refusal.
  p.SetCoins(100);

  struct Case {
    const char* name;
    std::function<bool()> buy;
    std::function<float()> read;
    // The expected tool value at level 0 and at level 1. Within one tool no two paths share these
    // numbers.
    float before, after;
  } cases[] = {
      {"hand leaves", [&] { return p.handUp->TryBuyUpgrade(HandType::LeavesPerClick); },
       [&] { return float(p.hand->leavesPerClick); }, 3, 11},
      {"hand cooldown", [&] { return p.handUp->TryBuyUpgrade(HandType::Cooldown); },
       [&] { return p.hand->pickupCooldown; }, 0.4f, 0.15f},
      {"hand radius", [&] { return p.handUp->TryBuyUpgrade(HandType::Radius); },
       [&] { return p.hand->suckRadius; }, 2, 3.5f},
      {"hand range", [&] { return p.handUp->TryBuyUpgrade(HandType::Range); },
       [&] { return p.hand->vacuumRange; }, 9, 14},
      {"rake radius", [&] { return p.rakeUp->TryBuyUpgrade(RakeType::Radius); },
       [&] { return p.rake->rakeRadius; }, 1, 1.6f},
      {"rake force", [&] { return p.rakeUp->TryBuyUpgrade(RakeType::Force); },
       [&] { return p.rake->pullForce; }, 30, 44},
      {"rake distance", [&] { return p.rakeUp->TryBuyUpgrade(RakeType::Distance); },
       [&] { return p.rake->rakeMaxAimDistance; }, 5, 7.5f},
      {"blower force", [&] { return p.blowerUp->TryBuyUpgrade(BlowerType::Force); },
       [&] { return p.blower->blowForce; }, 50, 66},
      {"blower radius", [&] { return p.blowerUp->TryBuyUpgrade(BlowerType::Radius); },
       [&] { return p.blower->blowRadius; }, 10, 13},
      {"blower angle", [&] { return p.blowerUp->TryBuyUpgrade(BlowerType::Angle); },
       [&] { return p.blower->blowAngle; }, 35, 48},
  };
  // New data does not reach the tools by itself. This writes the tier 0 value of each path, which
  // the first loop then checks before anything is bought.
  p.handUp->ApplyAllStats();
  p.rakeUp->ApplyAllStats();
  p.blowerUp->ApplyAllStats();
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.read(), c.before) << c.name;
  // Buying and reading go one path at a time. A buy wired to another path's field would leave this
  // one at its old value.
  for (const Case& c : cases) {
    EXPECT_TRUE(c.buy()) << c.name;
    EXPECT_FLOAT_EQ(c.read(), c.after) << c.name;
  }
  EXPECT_EQ(p.rakeUp->forceLevel, 1);
  EXPECT_EQ(p.blowerUp->angleLevel, 1);
  EXPECT_EQ(p.handUp->rangeLevel, 1);
}

TEST(UpgradeManager, AutoClickFollowsTheLevelAndLeavesPerClickTruncates) {
  Progression p;
  auto hd = std::make_shared<ToolHandData>(*p.handUp->handData);
  hd->autoClick = Path({{0, 7}, {10, 0}});  // the values say the opposite of the levels
  // Truncation gives 2 and 3, where rounding would give 3 and 4, so the two are told apart at both
  // levels.
  hd->leavesPerClick = Path({{0, 2.9f}, {10, 3.99f}});
  p.handUp->handData = hd;
  p.handUp->ApplyAllStats();
  EXPECT_FALSE(p.hand->isAutoClickUnlocked) << "level 0 is locked";
  EXPECT_EQ(p.hand->leavesPerClick, 2);
  // Exactly enough for the two buys of 10 below.
  p.SetCoins(20);
  EXPECT_TRUE(p.handUp->TryBuyUpgrade(HandType::AutoClick));
  EXPECT_TRUE(p.hand->isAutoClickUnlocked) << "level 1 unlocks whatever its value";
  EXPECT_TRUE(p.handUp->TryBuyUpgrade(HandType::LeavesPerClick));
  EXPECT_EQ(p.hand->leavesPerClick, 3);
}

TEST(UpgradeManager, FreeUpgradeRaisesOnlyThePathsBelowTheirMaximum) {
  Progression p;
  // Levels are set directly, as a loaded save might leave them, and the tools follow only after
  // ApplyAllStats.
  p.handUp->autoClickLevel = 2;  // at the maximum
  p.handUp->cooldownLevel = 2;
  p.handUp->ApplyAllStats();
  p.moneyEvents = 0;
  EXPECT_TRUE(p.handUp->UpgradeAllFree());
  EXPECT_EQ(p.handUp->autoClickLevel, 2);
  EXPECT_EQ(p.handUp->leavesPerClickLevel, 1);
  EXPECT_EQ(p.handUp->cooldownLevel, 2);
  EXPECT_EQ(p.handUp->radiusLevel, 1);
  EXPECT_EQ(p.handUp->rangeLevel, 1);
  EXPECT_FLOAT_EQ(p.hand->vacuumRange, 2) << "the values are applied";
  // One event for the whole upgrade, not one for each path that rose.
  EXPECT_EQ(p.moneyEvents, 1) << "the marks are told";
  EXPECT_FLOAT_EQ(p.money->currentCoins, 0) << "for free";
  EXPECT_FALSE(p.handUp->IsFullyMaxed()) << "four paths still have a next tier";
  // The second round lifts leaves, radius and range from 1 to 2, the last level of three tiers.
  // The two paths already there stay put.
  EXPECT_TRUE(p.handUp->UpgradeAllFree());
  EXPECT_TRUE(p.handUp->IsFullyMaxed());
  p.moneyEvents = 0;
  EXPECT_FALSE(p.handUp->UpgradeAllFree());
  EXPECT_EQ(p.moneyEvents, 0) << "nothing rose: no event";

  // A path without tiers counts as absent: skipped, and not in the way of "fully maxed".
  auto bd = std::make_shared<ToolLeafBlowerData>(*p.blowerUp->blowerData);
  bd->blowAngle.tiers.clear();
  p.blowerUp->blowerData = bd;
  // Radius and force go from 0 to 1 here and to 2 in the second call, while the angle level never
  // leaves 0.
  EXPECT_TRUE(p.blowerUp->UpgradeAllFree());
  EXPECT_EQ(p.blowerUp->angleLevel, 0);
  EXPECT_EQ(p.blowerUp->GetPath(BlowerType::Angle), nullptr);
  EXPECT_FALSE(p.blowerUp->TryBuyUpgrade(BlowerType::Angle));
  // After this round the empty angle path is the only one still at level 0, and it must not hold
  // back IsFullyMaxed.
  EXPECT_TRUE(p.blowerUp->UpgradeAllFree());
  EXPECT_TRUE(p.blowerUp->IsFullyMaxed());
}

TEST(UpgradeManager, IsFullyMaxedWhileAnySinglePathHasANextTier) {
  // Leaves exactly one path open per round, so a path forgotten in the check would make its own
  // round fail.
  for (int open = 0; open < 5; ++open) {
    Progression p;
    // Slots() lists the level fields as pointers to members, which lets the loop reach all five by
    // index. The order has to match only within the table itself.
    for (int i = 0; i < 5; ++i) p.handUp->*(HandUpgradeTraits::Slots()[i].level) = i == open ? 1 : 2;
    EXPECT_FALSE(p.handUp->IsFullyMaxed()) << HandUpgradeTraits::Slots()[open].name;
    // The open path is at level 1 and its next tier costs 250, so that balance is enough and 249
    // is not. The maxed paths must not offer a price.
    EXPECT_EQ(p.handUp->HasAnyAffordableUpgrade(250), true);
    EXPECT_EQ(p.handUp->HasAnyAffordableUpgrade(249), false);
  }
}

TEST(UpgradeManager, SavedLevelsOutsideTheTiersAreClampedToThem) {
  Progression p;
  // With three tiers the valid levels are 0 to 2, so 7 becomes 2, -3 becomes 0 and 99 becomes 2.
  // ApplyAllStats writes the corrected level back besides using it, as the checks on the level
  // fields show.
  p.handUp->radiusLevel = 7;  // from a save made with longer paths
  p.handUp->rangeLevel = -3;
  p.rakeUp->forceLevel = 99;
  p.handUp->ApplyAllStats();
  p.rakeUp->ApplyAllStats();
  EXPECT_EQ(p.handUp->radiusLevel, 2);
  EXPECT_FLOAT_EQ(p.hand->suckRadius, 3);
  EXPECT_EQ(p.handUp->rangeLevel, 0);
  EXPECT_FLOAT_EQ(p.hand->vacuumRange, 1);
  EXPECT_EQ(p.rakeUp->forceLevel, 2);
  EXPECT_FLOAT_EQ(p.rake->pullForce, 3);
  p.SetCoins(1000);
  // After clamping, the path counts as being at its maximum, so the buy is refused and the coins
  // stay.
  EXPECT_FALSE(p.handUp->TryBuyUpgrade(HandType::Radius));
  EXPECT_FLOAT_EQ(p.money->currentCoins, 1000);
}

TEST(UpgradeManager, OutsideTheEnumerationAndWithoutNeighbours) {
  Progression p;
  // No upgrade path has this value. Lookups answer with null or level 0 and do not index past the
  // table.
  const auto bogus = static_cast<HandType>(9);
  EXPECT_EQ(p.handUp->GetPath(bogus), nullptr);
  EXPECT_EQ(p.handUp->GetCurrentLevel(bogus), 0);
  EXPECT_FALSE(p.handUp->TryBuyUpgrade(bogus));
  EXPECT_FALSE(p.handUp->CanAfford(static_cast<HandType>(-1), 1e9f));

  // No tool: the levels stay, nothing is written. No data asset: nothing at all.
  p.handUp->handVacuumScript.Reset();
  p.hand->suckRadius = 42;
  p.handUp->radiusLevel = 1;
  p.handUp->ApplyAllStats();
  EXPECT_FLOAT_EQ(p.hand->suckRadius, 42);
  p.rakeUp->rakeData.reset();
  p.rake->rakeRadius = 17;
  p.rakeUp->ApplyAllStats();
  EXPECT_FLOAT_EQ(p.rake->rakeRadius, 17);
  EXPECT_FALSE(p.rakeUp->UpgradeAllFree());
  // Without data no path can rise, and that counts as fully maxed, just as UpgradeAllFree reports
  // that nothing rose.
  EXPECT_TRUE(p.rakeUp->IsFullyMaxed());

  // No coin manager: nothing can be bought.
  Destroy(&p.money->Object());
  // Gives the destruction a frame to finish. The money pointer is of no use from here on, so
  // SetCoins must not be called again in this test.
  p.Frames(1);
  EXPECT_FALSE(p.blowerUp->TryBuyUpgrade(BlowerType::Force));
  EXPECT_EQ(p.blowerUp->forceLevel, 0);
  EXPECT_TRUE(p.blowerUp->UpgradeAllFree()) << "a free level needs no coins";
}

// ---------------------------------------------------------------------------------------------
// Tool slots and the tool shop.

namespace {

// Adds the shop, three tool slots and the three upgrade windows to the scene above. The windows
// have no rows yet; a further scene supplies those.
struct ShopScene : Progression {
  ToolShopUI* shop = nullptr;
  GameObject* shopPanel = nullptr;
  Text* cost = nullptr;
  Button* buy = nullptr;
  Text* title = nullptr;
  ToolSlotUI* slots[3] = {};
  ToolUpgradeWindow* handWindow = nullptr;
  ToolRakeUpgradeWindow* rakeWindow = nullptr;
  ToolBlowerUpgradeWindow* blowerWindow = nullptr;

  // The shop and the windows each sit on an object of their own, apart from the panel they show
  // and hide, so switching a panel off does not switch off the component that must open it again.
  ShopScene() {
    world.BeginBuild();
    shopPanel = CreateObject("ToolShop");
    cost = CreateObject("Cost", &shopPanel->GetTransform())->AddComponent<Text>();
    buy = CreateObject("Buy", &shopPanel->GetTransform())->AddComponent<Button>();
    GameObject* t = CreateObject("Title", &shopPanel->GetTransform());
    title = t->AddComponent<Text>();
    auto* params = t->AddComponent<LocalizationParams>();
    t->AddComponent<Localize>()->SetTerm("ToolShopTitle");
    shop = CreateObject("Shop")->AddComponent<ToolShopUI>();
    shop->panel = shopPanel;
    shop->costText = cost;
    shop->_buyButton = buy;
    shop->_titleTextLPM = params;
    // Slot() uses the enum value as an index, so this order must match the enum.
    const ToolType types[] = {ToolType::Hand, ToolType::Rake, ToolType::Blower};
    // The slots share the data objects of the managers, so the lock prices are the 500 and 1500
    // set by the builders above.
    std::shared_ptr<const ToolData> data[] = {handUp->handData, rakeUp->rakeData, blowerUp->blowerData};
    for (int i = 0; i < 3; ++i) {
      GameObject* o = CreateObject(ToolTypeName(types[i]));
      slots[i] = o->AddComponent<ToolSlotUI>();
      slots[i]->toolType = types[i];
      slots[i]->toolData = data[i];
      slots[i]->lockIcon = CreateObject("Lock", &o->GetTransform());
      slots[i]->canBuyNotification = CreateObject("Mark", &o->GetTransform());
    }
    handWindow = CreateObject("HandWindow")->AddComponent<ToolUpgradeWindow>();
    handWindow->panel = CreateObject("HandUpgrades");
    rakeWindow = CreateObject("RakeWindow")->AddComponent<ToolRakeUpgradeWindow>();
    rakeWindow->panel = CreateObject("RakeUpgrades");
    blowerWindow = CreateObject("BlowerWindow")->AddComponent<ToolBlowerUpgradeWindow>();
    blowerWindow->panel = CreateObject("BlowerUpgrades");
    world.EndBuild();
    // Lets the new components start. The shop panel is hidden from here on, which the first shop
    // test relies on.
    Frames(1);
  }
  ToolSlotUI& Slot(ToolType t) { return *slots[static_cast<int>(t)]; }
  bool Lock(ToolType t) { return Slot(t).lockIcon->ActiveSelf(); }
  bool Mark(ToolType t) { return Slot(t).canBuyNotification->ActiveSelf(); }
};

}  // namespace

TEST(ToolShop, LockedRakeShowsItsLockAndAMarkFromItsPrice) {
  ShopScene s;
  EXPECT_FALSE(s.shopPanel->ActiveSelf()) << "hidden on creation";
  EXPECT_FALSE(s.Lock(ToolType::Hand)) << "the hand is always owned";
  // 499.99 would pass if the balance were rounded before comparing, so this shows that it is not.
  for (float coins : {0.f, 499.f, 499.99f}) {
    s.SetCoins(coins);
    EXPECT_TRUE(s.Lock(ToolType::Rake));
    EXPECT_FALSE(s.Mark(ToolType::Rake)) << coins;
  }
  s.SetCoins(500);
  EXPECT_TRUE(s.Mark(ToolType::Rake));
  EXPECT_FALSE(s.Mark(ToolType::Blower)) << "1500 for the blower";
  // A tool already owned takes its mark from its upgrades, and the first hand upgrade costs only
  // 100.
  EXPECT_TRUE(s.Mark(ToolType::Hand)) << "a hand upgrade is affordable";
}

TEST(ToolShop, BuyingTheRakeAtExactlyItsPrice) {
  ShopScene s;
  s.SetCoins(500);
  // Puts another tool in hand, so finding the rake there at the end shows that the purchase
  // selected it.
  s.tools->SelectHand();
  s.Slot(ToolType::Rake).OnSlotClicked();
  ASSERT_TRUE(s.shopPanel->ActiveSelf());
  EXPECT_TRUE(s.tools->isBusy);
  EXPECT_EQ(s.cost->text, "500$");
  EXPECT_TRUE(s.buy->interactable);

  // The sounds come UIbutton (opening), UpgradeButton (the spend), UIbutton, UIbutton; the
  // spend's event comes while the rake is still locked, the second one once it is owned.
  const int ui0 = Played(SoundType::UIbutton), up0 = Played(SoundType::UpgradeButton);
  std::vector<std::string> seen;
  // Each coin event adds a line with the state at that moment: ownership, both sound counts since
  // the baseline and the slot's lock. Comparing the list checks the order of the steps inside
  // BuyTool, which the final state could not show.
  s.money->OnMoneyChanged.Add([&](float) {
    seen.push_back(std::string(s.tools->isRakeUnlocked ? "owned" : "locked") + " up" +
                   std::to_string(Played(SoundType::UpgradeButton) - up0) + " ui" +
                   std::to_string(Played(SoundType::UIbutton) - ui0) + " lock" +
                   (s.Lock(ToolType::Rake) ? "1" : "0"));
  });
  s.shop->BuyTool();
  // The spend raises its event after its own sound but before the rake is owned. The second event
  // follows the unlocking and the first click, and by then the lock icon is already hidden.
  EXPECT_EQ(seen, (std::vector<std::string>{"locked up1 ui0 lock1", "owned up1 ui1 lock0"}));
  // Only one of the two clicks had sounded at the second event, so the other comes after it.
  EXPECT_EQ(Played(SoundType::UIbutton) - ui0, 2);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 0);
  EXPECT_FALSE(s.shopPanel->ActiveSelf());
  EXPECT_FALSE(s.tools->isBusy);
  EXPECT_EQ(s.tools->currentTool, ToolType::Rake);
  EXPECT_FALSE(s.Lock(ToolType::Rake));
  EXPECT_FALSE(s.Mark(ToolType::Rake)) << "no rake upgrade for 0 coins";
}

TEST(ToolShop, ShortOfCoinsTheBuyChangesNothingAndCheckButtonFollowsTheBalance) {
  ShopScene s;
  s.SetCoins(400);
  s.Slot(ToolType::Blower).OnSlotClicked();
  EXPECT_EQ(s.cost->text, "1500$");
  EXPECT_FALSE(s.buy->interactable);
  // Goes past the disabled button, so BuyTool must check the balance itself. The panel stays open
  // and the tool stays locked.
  s.shop->BuyTool();  // as a stale button would
  EXPECT_TRUE(s.shopPanel->ActiveSelf());
  EXPECT_FALSE(s.tools->isBlowerUnlocked);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 400);
  s.SetCoins(1500);
  EXPECT_FALSE(s.buy->interactable) << "the panel does not follow coins by itself";
  // Reads the balance anew and sets the button; the panel has to be told to do this after coins
  // arrive while it is open.
  s.shop->CheckButton();
  EXPECT_TRUE(s.buy->interactable);
  s.shop->ClosePanel();
  EXPECT_FALSE(s.tools->isBusy);
}

TEST(ToolShop, TappingASlotBuysSelectsOrOpensTheWindow) {
  ShopScene s;
  // Sets the flag directly, so there is no purchase and the balance plays no part in this test.
  s.tools->isRakeUnlocked = true;
  s.tools->SelectHand();
  // An owned tool not in hand: selected, nothing opens.
  s.Slot(ToolType::Rake).OnSlotClicked();
  EXPECT_EQ(s.tools->currentTool, ToolType::Rake);
  EXPECT_FALSE(s.rakeWindow->panel->ActiveSelf());
  EXPECT_FALSE(s.tools->isBusy);
  // The tool in hand: its window opens.
  s.Slot(ToolType::Rake).OnSlotClicked();
  EXPECT_TRUE(s.rakeWindow->panel->ActiveSelf());
  EXPECT_TRUE(s.tools->isBusy);
  EXPECT_FALSE(s.handWindow->panel->ActiveSelf());
  s.rakeWindow->ClosePanel();
  // The hand never opens the shop; in hand it opens the hand's window.
  s.Slot(ToolType::Hand).OnSlotClicked();
  EXPECT_EQ(s.tools->currentTool, ToolType::Hand);
  s.Slot(ToolType::Hand).OnSlotClicked();
  EXPECT_TRUE(s.handWindow->panel->ActiveSelf());
  EXPECT_FALSE(s.shopPanel->ActiveSelf());
  // A locked blower: the shop, whatever is in hand.
  s.handWindow->ClosePanel();
  s.Slot(ToolType::Blower).OnSlotClicked();
  EXPECT_TRUE(s.shopPanel->ActiveSelf());
  EXPECT_EQ(s.shop->CurrentToolType(), ToolType::Blower);
  // Opening the shop for a tool does not take it in hand; the hand stays selected until something
  // is bought.
  EXPECT_EQ(s.tools->currentTool, ToolType::Hand);
}

TEST(ToolShop, SlotsWithoutTheirNeighbours) {
  engine::World w;
  // No tool manager, no coin manager, no upgrade manager: a slot tap and a mark do nothing.
  GameObject* o = CreateObject("Rake");
  auto* slot = o->AddComponent<ToolSlotUI>();
  slot->toolType = ToolType::Rake;
  slot->toolData = RakeData(kOneTwoThree);
  slot->lockIcon = CreateObject("Lock", &o->GetTransform());
  slot->canBuyNotification = CreateObject("Mark", &o->GetTransform());
  w.RunFrame(kStep);
  // With no tool manager to ask, the tap must return without touching anything.
  slot->OnSlotClicked();
  slot->CheckAffordability(1e6f);
  // Without a tool manager the rake counts as locked, so its lock stays visible.
  EXPECT_TRUE(slot->lockIcon->ActiveSelf());
  EXPECT_TRUE(slot->canBuyNotification->ActiveSelf()) << "the price alone decides while locked";
  // The hand is never locked, so the price no longer counts and the mark depends on an upgrade
  // manager, which this world lacks.
  slot->toolType = ToolType::Hand;
  slot->CheckAffordability(1e6f);
  EXPECT_FALSE(slot->canBuyNotification->ActiveSelf()) << "no upgrade manager: no mark";
}

// ---------------------------------------------------------------------------------------------
// Upgrade windows and rows.

namespace {

// A row template as the game builds it: Name, Desc, Value, Cost, Buy.
template <class Row>
Template RowTemplate() {
  // The function runs once for each row a window creates, so every row gets children of its own.
  // The child names matter, because the tests look the parts up by path, such as "Cooldown/Cost".
  return Template("Row", [](Transform* parent) {
    GameObject* o = CreateObject("Row", parent);
    auto* row = o->AddComponent<Row>();
    // Captures the local object by reference, which is fine because it is called only while this
    // row is being built.
    auto text = [&](const char* n, bool localized) {
      GameObject* c = CreateObject(n, &o->GetTransform());
      Text* t = c->AddComponent<Text>();
      if (localized) c->AddComponent<Localize>();
      return t;
    };
    // The lambda's type depends on Row, so the compiler needs the template keyword to read
    // GetComponent as a template.
    row->nameTextLoc = text("Name", true)->Object().template GetComponent<Localize>();
    row->descTextLoc = text("Desc", true)->Object().template GetComponent<Localize>();
    Text* value = text("Value", false);
    row->valueChangeText = value;
    row->costText = text("Cost", false);
    row->buyButton = CreateObject("Buy", &o->GetTransform())->AddComponent<Button>();
    // The click handler may outlive the row, so it holds a Ref and not the bare pointer, and does
    // nothing once Get() returns null.
    Ref<Row> ref(row);
    row->buyButton->onClick.Add([ref] {
      if (Row* r = ref.Get()) r->OnBuyClicked();
    });
    // Checked at compile time: only row types that have this member get a Localize on their value
    // text, so one template serves all three tools.
    if constexpr (requires { row->valueChangeTextLoc; })
      row->valueChangeTextLoc = value->Object().template AddComponent<Localize>();
    return o;
  });
}

// Adds what the windows need to show rows and reward buttons: the ad manager with its rewarded ad
// and analytics, and a row template for each tool.
struct WindowScene : ShopScene {
  AdsManager* ads = nullptr;
  // Index 0 belongs to the hand, 1 to the rake and 2 to the blower, as passed to Setup below.
  Button* rewarded[3] = {};
  explicit WindowScene() {
    world.BeginBuild();
    GameObject* a = CreateObject("Ads");
    auto* rw = a->AddComponent<Rewarded>();
    ads = a->AddComponent<AdsManager>();
    ads->_rewarded = rw;
    ads->_analyticsManager = CreateObject("Analytics")->AddComponent<AnalyticsManager>();
    Setup(*handWindow, RowTemplate<UpgradeSlotUI>(), 0);
    Setup(*rakeWindow, RowTemplate<RakeUpgradeSlotUI>(), 1);
    Setup(*blowerWindow, RowTemplate<BlowerUpgradeSlotUI>(), 2);
    world.EndBuild();
    Frames(1);
  }
  // Gives a window its row container, row template and reward button. It must run before the
  // window is first opened, because the rows are made then.
  template <class W>
  void Setup(W& w, Template t, int i) {
    w.scrollContent = &CreateObject("Rows", &w.panel->GetTransform())->GetTransform();
    w.slotPrefab = std::move(t);
    rewarded[i] = CreateObject("Rewarded", &w.panel->GetTransform())->template AddComponent<Button>();
    w.rewardedButton = rewarded[i];
  }
  template <class W>
  std::vector<std::string> RowNames(W& w) {
    std::vector<std::string> names;
    for (int i = 0; i < w.scrollContent->ChildCount(); ++i) names.push_back(w.scrollContent->Child(i)->Object().Name());
    return names;
  }
  // The path is "Row/Child". A missing child gives a readable marker, so the comparison fails with
  // a message and does not crash on null.
  static std::string TextOf(Transform* rows, const std::string& path) {
    Transform* t = rows->Find(path);
    return t ? t->Object().GetComponent<Text>()->text : "<missing " + path + ">";
  }
  // Has no check for a missing row, so the window must have been opened and the row name must be
  // right.
  static Button* BuyOf(Transform* rows, const std::string& row) {
    return rows->Find(row + "/Buy")->Object().GetComponent<Button>();
  }
};

}  // namespace

TEST(UpgradeWindow, RowsComeInEachToolsOrderOnceAndStay) {
  WindowScene s;
  s.handWindow->OpenHandUpgrades();
  s.rakeWindow->OpenRakeUpgrades();
  s.blowerWindow->OpenBlowerUpgrades();
  // The template names every object "Row", so these names come from the window, which renames each
  // row after its upgrade.
  EXPECT_EQ(s.RowNames(*s.handWindow),
            (std::vector<std::string>{"AutoClick", "LeavesPerClick", "Cooldown", "Radius", "Range"}));
  EXPECT_EQ(s.RowNames(*s.rakeWindow), (std::vector<std::string>{"Radius", "Force", "Distance"}));
  EXPECT_EQ(s.RowNames(*s.blowerWindow), (std::vector<std::string>{"Radius", "Force", "Angle"}));
  // The blower's Radius row really shows the radius path, though it is member 1.
  std::vector<BlowerUpgradeSlotUI*> rows;
  s.blowerWindow->scrollContent->Object().GetComponentsInChildren(rows);
  ASSERT_EQ(rows.size(), 3u);
  // The name alone could be right while the row is bound to another upgrade, so the bound type is
  // checked as well.
  EXPECT_EQ(rows[0]->MyType(), BlowerType::Radius);
  EXPECT_EQ(rows[1]->MyType(), BlowerType::Force);

  s.handWindow->ClosePanel();
  s.handWindow->OpenHandUpgrades();
  s.Frames(1);
  EXPECT_EQ(s.handWindow->scrollContent->ChildCount(), 5) << "a second opening creates no rows";
  EXPECT_TRUE(s.tools->isBusy);
  s.handWindow->ClosePanel();
  // The rake and blower windows are still open here, so the busy state is a plain flag and not a
  // count of open windows: closing one clears it for all.
  EXPECT_FALSE(s.tools->isBusy);
  EXPECT_FALSE(s.handWindow->panel->ActiveSelf());
}

TEST(UpgradeWindow, RowTextsBelowAndAtTheMaximum) {
  WindowScene s;
  auto hd = std::make_shared<ToolHandData>(*s.handUp->handData);
  hd->autoClick = Path({{0, 0}, {300, 1}}, "Upgrade_Hand_AutoClick");
  hd->cooldown = Path({{0, 0.5f}, {150, 0.75f}});
  hd->range = Path({{0, 12}});  // one tier: at its maximum from the start
  // The data must be swapped before the first opening, since that is when the rows are created and
  // filled.
  s.handUp->handData = hd;
  s.SetCoins(299);
  s.handWindow->OpenHandUpgrades();
  s.Frames(1);  // the new rows start following the balance
  Transform* rows = s.handWindow->scrollContent.Get();
  // This row shows terms instead of numbers: LockedUnlocked while there is something to buy and
  // Unlocked at the maximum.
  EXPECT_EQ(rows->Find("AutoClick/Value")->Object().GetComponent<Localize>()->Term(), "LockedUnlocked");
  EXPECT_EQ(s.TextOf(rows, "AutoClick/Cost"), "300$");
  EXPECT_EQ(rows->Find("AutoClick/Name")->Object().GetComponent<Localize>()->Term(),
            "Upgrade_Hand_AutoClick_Name");
  EXPECT_EQ(rows->Find("AutoClick/Desc")->Object().GetComponent<Localize>()->Term(),
            "Upgrade_Hand_AutoClick_Desc");
  // Below the maximum the text shows the current and the next value without trailing zeros. At the
  // maximum it is the single value, as in the Range row.
  EXPECT_EQ(s.TextOf(rows, "Cooldown/Value"), "0.5 -> 0.75");
  EXPECT_EQ(s.TextOf(rows, "Cooldown/Cost"), "150$");
  EXPECT_EQ(s.TextOf(rows, "Range/Value"), "12");
  EXPECT_EQ(s.TextOf(rows, "Range/Cost"), "MAX");
  EXPECT_FALSE(s.BuyOf(rows, "Range")->interactable);
  EXPECT_EQ(rows->Find("Range/Value")->Object().GetComponent<Localize>()->Term(), "")
      << "only the AutoClick row shows terms";

  // One coin less than the price disables, exactly the price enables (through the event).
  EXPECT_FALSE(s.BuyOf(rows, "AutoClick")->interactable);
  // SetCoins raises the coin event, and that alone must enable the button; the window is not
  // opened again.
  s.SetCoins(300);
  EXPECT_TRUE(s.BuyOf(rows, "AutoClick")->interactable);
  // Takes the player's route, through the button's handler to OnBuyClicked, so the wiring is
  // tested along with the purchase.
  EXPECT_TRUE(s.BuyOf(rows, "AutoClick")->Click());
  EXPECT_EQ(rows->Find("AutoClick/Value")->Object().GetComponent<Localize>()->Term(), "Unlocked");
  EXPECT_EQ(s.TextOf(rows, "AutoClick/Cost"), "MAX");
  EXPECT_FALSE(s.BuyOf(rows, "AutoClick")->interactable);
  EXPECT_TRUE(s.hand->isAutoClickUnlocked);
  // 300 - 300 leaves nothing, and Cooldown costs 150. The spend's own event has to reach the other
  // rows too.
  EXPECT_FALSE(s.BuyOf(rows, "Cooldown")->interactable) << "0 coins left";

  // The rake's rows show numbers and costs without "$".
  s.SetCoins(0);
  s.rakeWindow->OpenRakeUpgrades();
  Transform* rakeRows = s.rakeWindow->scrollContent.Get();
  // The rake still has the standard tiers, so level 0 shows 1 and 2 with a price of 100.
  EXPECT_EQ(s.TextOf(rakeRows, "Force/Value"), "1 -> 2");
  EXPECT_EQ(s.TextOf(rakeRows, "Force/Cost"), "100");
  s.blowerWindow->OpenBlowerUpgrades();
  EXPECT_EQ(s.TextOf(s.blowerWindow->scrollContent.Get(), "Angle/Cost"), "100");
}

TEST(UpgradeWindow, ARefusedBuyChangesNothingOnScreen) {
  WindowScene s;
  s.SetCoins(50);
  s.handWindow->OpenHandUpgrades();
  Transform* rows = s.handWindow->scrollContent.Get();
  const std::string before = s.TextOf(rows, "Radius/Value");
  std::vector<UpgradeSlotUI*> r;
  rows->Object().GetComponentsInChildren(r);
  // The rows follow the fixed order AutoClick, LeavesPerClick, Cooldown, Radius, Range, so index 3
  // is Radius. Calling the handler directly goes past the button, so the refusal must come from
  // the purchase itself.
  r[3]->OnBuyClicked();  // Radius, 100 needed
  EXPECT_EQ(s.TextOf(rows, "Radius/Value"), before);
  EXPECT_EQ(s.handUp->radiusLevel, 0);
  EXPECT_FLOAT_EQ(s.money->currentCoins, 50);
}

TEST(UpgradeWindow, ClosingWithoutASaveManagerStillHidesFreesAndClicksOnce) {
  WindowScene s;
  s.handWindow->OpenHandUpgrades();
  s.blowerWindow->OpenBlowerUpgrades();
  // Taken after both openings, so only the two closings are counted: one click each.
  const int ui = Played(SoundType::UIbutton);
  s.handWindow->ClosePanel();
  s.blowerWindow->ClosePanel();
  EXPECT_EQ(Played(SoundType::UIbutton), ui + 2);
  EXPECT_FALSE(s.tools->isBusy);
}

TEST(UpgradeWindow, GrantedBonusRaisesTheOthersAndHoldsTheButtonThreeSeconds) {
  WindowScene s;
  // Puts two paths at their maximum, so the bonus has both paths to raise and paths to leave
  // alone.
  s.handUp->autoClickLevel = 2;
  s.handUp->cooldownLevel = 2;
  s.handUp->ApplyAllStats();
  s.handWindow->OpenHandUpgrades();
  Transform* rows = s.handWindow->scrollContent.Get();
  Button* rewarded = s.rewarded[0];
  EXPECT_TRUE(rewarded->interactable);
  EXPECT_EQ(s.TextOf(rows, "Radius/Value"), "1 -> 2");

  s.handWindow->OnRewardedClicked();
  // The reward does not arrive within the click. The ad service needs some frames to answer, so
  // the levels are checked only after running them.
  s.Frames(4);  // the stand-in grants: earned, then closed
  EXPECT_EQ(s.handUp->radiusLevel, 1);
  EXPECT_EQ(s.handUp->autoClickLevel, 2);
  EXPECT_EQ(s.TextOf(rows, "Radius/Value"), "2 -> 3") << "every row refreshed";
  // Cooldown was already at level 2, so its row keeps the single value 3 with no arrow.
  EXPECT_EQ(s.TextOf(rows, "Cooldown/Value"), "3");
  EXPECT_FALSE(rewarded->interactable);
  // Exactly one event for one granted ad, neither missing nor logged twice.
  EXPECT_EQ(std::count(analytics::LoggedEvents().begin(), analytics::LoggedEvents().end(),
                       std::string("ad_Hand_Upgrade")),
            1);
  s.Frames(85);  // under 3 s since the grant
  EXPECT_FALSE(rewarded->interactable);
  // Together with the frames before, this passes the three seconds, and the button returns because
  // some paths can still rise.
  s.Frames(6);
  EXPECT_TRUE(rewarded->interactable) << "three paths still below their maximum";

  // The next bonus maxes everything: the button stays off after the 3 s.
  s.handWindow->OnRewardedClicked();
  // Long enough for the ad to answer and for the whole waiting time after it. The levels go from 1
  // to 2, so nothing is left to upgrade.
  s.Frames(100);
  EXPECT_TRUE(s.handUp->IsFullyMaxed());
  EXPECT_FALSE(rewarded->interactable);
  // A bonus granted with everything at its maximum changes nothing, the button stays as it was.
  rewarded->interactable = true;
  s.handWindow->ApplyRewardedBonus();
  EXPECT_TRUE(rewarded->interactable);
}

TEST(UpgradeWindow, AnAdClosedEarlyOrLateForAGoneWindowGrantsNothing) {
  WindowScene s;
  // The answer applies to the next ad, so it must be chosen before the click.
  s.world.Get<engine::AdsService>().SetNextAnswer(engine::AdsService::Answer::Close);
  s.rakeWindow->OpenRakeUpgrades();
  s.rakeWindow->OnRewardedClicked();
  s.Frames(6);
  EXPECT_EQ(s.rakeUp->radiusLevel, 0);
  // The waiting time belongs to a granted bonus; an ad closed early leaves the button usable at
  // once.
  EXPECT_TRUE(s.rewarded[1]->interactable);

  // Granted after the window was destroyed: the reward reaches nothing and nothing crashes.
  s.world.Get<engine::AdsService>().SetNextAnswer(engine::AdsService::Answer::Grant);
  s.rakeWindow->OnRewardedClicked();
  // Destroyed between the click and the answer, so the reward arrives for a window that no longer
  // exists.
  Destroy(&s.rakeWindow->Object());
  s.Frames(6);
  // The rake manager is still alive and could have been raised, so a level of 0 shows that the
  // late reward was dropped.
  EXPECT_EQ(s.rakeUp->radiusLevel, 0);
  EXPECT_EQ(ToolRakeUpgradeWindow::Instance, nullptr);
}
