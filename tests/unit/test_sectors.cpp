// Sectors and rewards: the progress formula, the check timing, the first-check reward rules
// and the stored first-completion flag, progress reports, the level-completion test, the
// respawn, and the re-applied rewards of earlier levels.
#include <gtest/gtest.h>

#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "flow_fixture.h"

namespace {

using namespace flowtest;
using ms::RewardType;

// A lone sector in a fresh world: systems of the given capacities (0: an unset entry).
struct LoneSector {
  std::unique_ptr<World> world;
  ms::Sector* sector = nullptr;
  std::vector<ms::ParticleSystem*> systems;

  LoneSector(std::vector<int> capacities, std::shared_ptr<const ms::SectorData> data,
             std::function<void()> neighbours = {}) {
    WorldOptions o;
    o.contentDir = SourceContent();
    world = std::make_unique<World>(o);
    ms::RegisterGameLayers();
    world->BeginBuild();
    if (neighbours) neighbours();
    ms::GameObject* so = ms::CreateObject("Sector");
    sector = so->AddComponent<ms::Sector>();
    sector->_sectorData = std::move(data);
    for (int cap : capacities) {
      if (cap == 0) {
        sector->_particles.emplace_back(nullptr);
        systems.push_back(nullptr);
        continue;
      }
      auto* ps = ms::CreateObject("Leaves", &so->GetTransform())->AddComponent<ms::ParticleSystem>();
      ps->maxParticles = cap;
      ps->playOnStart = false;
      sector->_particles.emplace_back(ps);
      systems.push_back(ps);
    }
    world->EndBuild();
    Frame();  // starts: buffers and the initial leaf count
  }
  void Frame() { world->RunFrame(1.f / 30.f); }
  // Puts `lying` unmarked and `marked` collected leaves into system i.
  void Fill(size_t i, int lying, int marked = 0) {
    ms::ParticleSystem* ps = systems.at(i);
    std::vector<ms::Particle> buf(static_cast<size_t>(lying + marked));
    for (int k = 0; k < lying + marked; ++k) {
      buf[static_cast<size_t>(k)].remainingLifetime = 1e9f;
      buf[static_cast<size_t>(k)].position = ms::Vec3(0.01f * k, 0, 0);
      if (k >= lying) buf[static_cast<size_t>(k)].startColor.a = 254;
    }
    ps->SetParticles(buf, lying + marked);
  }
};

TEST(SectorProgress, FormulaTable) {
  struct Case {
    const char* name;
    std::vector<int> capacities;
    int countOfLeafs;  // -1: no sector data
    std::vector<std::pair<int, int>> fill;  // per system: lying, marked
    int initial;
    float progress;
  };
  const Case cases[] = {
      {"authored 500 in systems of 800, 400 lying", {800}, 500, {{400, 0}}, 500, 0.2f},
      {"more lying than authored gives 0", {800}, 500, {{600, 0}}, 500, 0.f},
      {"no data: the capacity is the base", {600, 200}, -1, {{150, 0}, {50, 0}}, 800, 0.75f},
      {"a leaf count of 0 falls back to the capacity", {400}, 0, {{100, 0}}, 400, 0.75f},
      {"taken leaves still flying do not count", {500}, 500, {{100, 50}}, 500, 0.8f},
      {"the last taken leaves still flying: already 1", {500}, 500, {{0, 30}}, 500, 1.f},
      {"unset systems are skipped", {300, 0, 100}, -1, {{100, 0}, {0, 0}, {0, 0}}, 400, 0.75f},
      {"no capacity at all reports 1", {}, -1, {}, 0, 1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoneSector s(c.capacities, c.countOfLeafs < 0 ? nullptr : Data(c.countOfLeafs));
    for (size_t i = 0; i < c.fill.size(); ++i)
      if (s.systems[i]) s.Fill(i, c.fill[i].first, c.fill[i].second);
    EXPECT_EQ(s.sector->initialLeafCount, c.initial);
    EXPECT_FLOAT_EQ(s.sector->GetCollectionProgress(), c.progress);
  }
}

TEST(SectorProgress, FirstCheckAfterOnePointFiveSecondsThenTenTimesASecond) {
  LoneSector s({100}, Data(100));
  s.Fill(0, 100);
  // The constructor ran the first frame; frames are 1/30 s.
  for (int i = 1; i < 45; ++i) s.Frame();  // 1.5 s of life
  EXPECT_TRUE(s.sector->_isFirstCheck);
  for (int i = 45; i < 47; ++i) s.Frame();  // about 1.57 s: the 0.1 s after 1.5 s not yet over
  EXPECT_TRUE(s.sector->_isFirstCheck) << "the first check waits 0.1 s more";
  for (int i = 47; i < 49; ++i) s.Frame();  // past 1.6 s
  EXPECT_FALSE(s.sector->_isFirstCheck);
  // Reports only rises of more than 0.0001 above the highest value reported.
  EXPECT_FLOAT_EQ(s.sector->_lastReportedProgress, 0.f);
  s.Fill(0, 60);
  for (int i = 0; i < 4; ++i) s.Frame();
  EXPECT_FLOAT_EQ(s.sector->_lastReportedProgress, 0.4f);
  s.Fill(0, 80);  // progress falls (a respawn): nothing reported
  for (int i = 0; i < 4; ++i) s.Frame();
  EXPECT_FLOAT_EQ(s.sector->_lastReportedProgress, 0.4f);
  s.Fill(0, 59);
  for (int i = 0; i < 4; ++i) s.Frame();
  EXPECT_FLOAT_EQ(s.sector->_lastReportedProgress, 0.41f);
}

// Rewards at 0.5 (100 coins) and 1.0 (50 coins) over a sector of 10 leaves.
std::shared_ptr<const ms::SectorData> TwoRewards() {
  return Data(10, {Reward(0.5f, RewardType::Coins, 100), Reward(1.f, RewardType::Coins, 50)});
}

struct WithCoins {
  ms::MoneyManager* money = nullptr;
  std::function<void()> Add() {
    return [this] {
      money = ms::CreateObject("Money")->AddComponent<ms::MoneyManager>();
      ms::CreateObject("Rewards")->AddComponent<ms::RewardManager>();
    };
  }
};

void RunChecks(LoneSector& s, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 30); ++i) s.Frame();
}

TEST(SectorRewards, FirstCheckTakesOverRestoredProgressWithoutPayingAgain) {
  WithCoins n;
  LoneSector s({10}, TwoRewards(), n.Add());
  s.Fill(0, 4);  // restored at 0.6
  RunChecks(s, 1.7);
  ASSERT_FALSE(s.sector->_isFirstCheck);
  ASSERT_EQ(s.sector->_claimedRewards.size(), 1u);
  EXPECT_EQ(s.sector->_claimedRewards[0], &s.sector->GetSectorData()->rewards[0]);
  EXPECT_EQ(n.money->currentCoins, 0.f);
  EXPECT_FALSE(ms::Prefs::HasKey(ms::Sector::kFirstCompletedKey));
  EXPECT_TRUE(ms::Sector::IsSectorFirstCompleted());  // absent reads as true
  // Collecting the rest grants the 1.0 reward in play and spends the first-completion flag.
  s.Fill(0, 0);
  RunChecks(s, 0.2);
  EXPECT_EQ(s.sector->_claimedRewards.size(), 2u);
  EXPECT_EQ(n.money->currentCoins, 50.f);
  EXPECT_EQ(ms::Prefs::GetInt(ms::Sector::kFirstCompletedKey, -1), 0);
  EXPECT_FALSE(ms::Sector::IsSectorFirstCompleted());
  RunChecks(s, 1);
  EXPECT_EQ(n.money->currentCoins, 50.f) << "a claimed reward is granted once";
}

TEST(SectorRewards, RestoredBelowTheThresholdPaysWhenPassedInPlay) {
  WithCoins n;
  LoneSector s({10}, TwoRewards(), n.Add());
  s.Fill(0, 6);  // 0.4
  RunChecks(s, 1.7);
  EXPECT_TRUE(s.sector->_claimedRewards.empty());
  s.Fill(0, 5);
  RunChecks(s, 0.2);
  EXPECT_EQ(n.money->currentCoins, 100.f);
  EXPECT_TRUE(ms::Sector::IsSectorFirstCompleted()) << "not complete yet";
}

TEST(SectorRewards, RestoredCompleteSectorClaimsSilentlyAndKeepsTheFlag) {
  WithCoins n;
  LoneSector s({10}, TwoRewards(), n.Add());
  s.Fill(0, 0);
  RunChecks(s, 1.7);
  EXPECT_EQ(s.sector->_claimedRewards.size(), 2u);
  EXPECT_EQ(n.money->currentCoins, 0.f);
  EXPECT_TRUE(ms::Sector::IsSectorFirstCompleted());
}

TEST(SectorRewards, AbsentManagersOnlySkipTheGrant) {
  LoneSector s({10}, TwoRewards());
  s.Fill(0, 10);
  RunChecks(s, 1.7);
  s.Fill(0, 0);
  RunChecks(s, 0.2);
  EXPECT_EQ(s.sector->_claimedRewards.size(), 2u);
  EXPECT_FALSE(ms::Sector::IsSectorFirstCompleted());
}

TEST(SectorRewards, PastLevelsAreReappliedAtStartUpWithoutCoins) {
  std::unique_ptr<World> w = std::make_unique<World>();
  ms::RegisterGameLayers();
  auto* money = ms::CreateObject("Money")->AddComponent<ms::MoneyManager>();
  auto* bag = ms::CreateObject("Bag")->AddComponent<ms::BagManager>();
  auto* rewards = ms::CreateObject("Rewards")->AddComponent<ms::RewardManager>();
  rewards->allGameSectors = {
      Data(10, {Reward(0.5f, RewardType::Coins, 100), Reward(1.f, RewardType::LeafPriceBonus, 0.5f)}, 1),
      Data(10, {Reward(0.5f, RewardType::LeafPriceBonus, 0.5f), Reward(0.9f, RewardType::UnlockBagTie, 0)}, 2),
      Data(10, {Reward(1.f, RewardType::LeafPriceBonus, 4.f)}, 3),
      nullptr,
  };
  const float price = money->pricePerLeaf;
  rewards->RecalculatePastRewards(3);
  EXPECT_FLOAT_EQ(money->pricePerLeaf, price + 1.f);  // the two 0.5 bonuses; not level 3's
  EXPECT_TRUE(bag->isTieBagUnlocked);
  EXPECT_EQ(money->currentCoins, 0.f);
  rewards->RecalculatePastRewards(1);  // level 1 re-applies nothing
  EXPECT_FLOAT_EQ(money->pricePerLeaf, price + 1.f);
  // A reward type outside the four grants nothing.
  ms::SectorReward odd = Reward(0, static_cast<RewardType>(9), 5);
  rewards->GiveReward(odd, false);
  EXPECT_FLOAT_EQ(money->pricePerLeaf, price + 1.f);
  EXPECT_EQ(money->currentCoins, 0.f);
}

TEST(SectorRewards, ALastingBonusCountsOncePerRewardWhileCoinsPayOnEveryReplay) {
  std::unique_ptr<World> w = std::make_unique<World>();
  ms::RegisterGameLayers();
  auto* money = ms::CreateObject("Money")->AddComponent<ms::MoneyManager>();
  auto* rewards = ms::CreateObject("Rewards")->AddComponent<ms::RewardManager>();
  const auto one = Data(10, {Reward(0.5f, RewardType::Coins, 100), Reward(1.f, RewardType::LeafPriceBonus, 0.5f)}, 1, "A");
  const auto two = Data(10, {Reward(1.f, RewardType::LeafPriceBonus, 0.5f)}, 2, "B");
  const auto three = Data(10, {Reward(1.f, RewardType::LeafPriceBonus, 2.f)}, 3, "C");
  rewards->allGameSectors = {one, two, three};
  const float price = money->pricePerLeaf;

  // After the game went round all three levels, a start on level 1 has every level's bonus.
  rewards->RecalculatePastRewards(1, 4);
  EXPECT_FLOAT_EQ(money->pricePerLeaf, price + 3.f);
  EXPECT_EQ(money->currentCoins, 0.f);
  // Replaying level 1 (its first check of restored progress, then play): the bonus is
  // already in force; the coins pay on each replay in play.
  for (int replay = 0; replay < 2; ++replay) {
    rewards->GiveReward(*one, 0, true);
    rewards->GiveReward(*one, 1, true);
    rewards->GiveReward(*one, 0, false);
    rewards->GiveReward(*one, 1, false);
  }
  EXPECT_FLOAT_EQ(money->pricePerLeaf, price + 3.f);
  EXPECT_EQ(money->currentCoins, 200.f);
  // The same bonus of another sector is its own reward.
  rewards->GiveReward(*two, 0, false);
  EXPECT_FLOAT_EQ(money->pricePerLeaf, price + 3.f) << "level 2's was re-applied at start-up";
  rewards->GiveReward(*one, 7, false);  // no such reward
  EXPECT_FLOAT_EQ(money->pricePerLeaf, price + 3.f);
}

// ---- the sector manager in a level ----------------------------------------------------------

class SectorsInLevel : public testing::Test {
 protected:
  void SetUp() override { dir_ = FreshDir("sectors"); }
  std::unique_ptr<FlowScene> Make(LevelSpec def) {
    auto s = std::make_unique<FlowScene>(dir_, 2);
    RegisterTestLevel(1, def);
    RegisterTestLevel(2, def);
    s->Build();
    return s;
  }
  fs::path dir_;
};

TEST_F(SectorsInLevel, CombinedListIsSectorBySectorAndEveryCallAFreshArray) {
  LevelSpec l;
  l.sectors = {SectorSpec{"A", ms::Vec3(0), {SystemSpec{3}, SystemSpec{4}}, nullptr},
               SectorSpec{"B", ms::Vec3(0, 0, 10), {SystemSpec{5}}, nullptr}};
  auto s = Make(l);
  s->Frames(1);
  auto all = s->sectors->GetAllParticles();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].Get(), s->SectorAt(0)->GetParticles()[0].Get());
  EXPECT_EQ(all[1].Get(), s->SectorAt(0)->GetParticles()[1].Get());
  EXPECT_EQ(all[2].Get(), s->SectorAt(1)->GetParticles()[0].Get());
  all.clear();
  EXPECT_EQ(s->sectors->GetAllParticles().size(), 3u);
}

TEST_F(SectorsInLevel, LevelCompletesAtPointNineNineNineNineAfterTwoSecondsAndThePanelTwoSecondsLater) {
  LevelSpec l;
  // 10,000 leaves with one left is 0.9999: clean. 1,000 with one left is 0.999: not.
  l.sectors = {SectorSpec{"Big", ms::Vec3(0), {SystemSpec{10000, -1, 0.5f, 8}}, nullptr},
               SectorSpec{"Small", ms::Vec3(0, 0, 12), {SystemSpec{1000}}, nullptr}};
  auto s = Make(l);
  s->Frames(1);
  auto keep = [&](size_t sector, int n) {
    ms::ParticleSystem* ps = s->SectorAt(sector)->GetParticles()[0].Get();
    std::vector<ms::Particle> buf(static_cast<size_t>(ps->MaxParticles()));
    const int have = ps->GetParticles(buf);
    ps->SetParticles(buf, std::min(have, n));
  };
  keep(0, 1);
  keep(1, 1);
  s->Run(3);
  EXPECT_FALSE(s->sectors->_isLevelCompleted) << "one leaf left of 1,000 keeps the level open";
  keep(1, 0);
  s->Frames(1);
  EXPECT_TRUE(s->sectors->_isLevelCompleted);
  EXPECT_FALSE(s->complete->completePanel->ActiveSelf());
  s->Run(1.9);
  EXPECT_FALSE(s->complete->completePanel->ActiveSelf());
  s->Run(0.2);
  EXPECT_TRUE(s->complete->completePanel->ActiveSelf());
  EXPECT_FALSE(s->complete->endOfContentMessage->ActiveSelf()) << "level 1 of 2";
}

TEST_F(SectorsInLevel, CompletionTestWaitsTwoSecondsFromSetUp) {
  LevelSpec l;
  l.sectors = {SectorSpec{"A", ms::Vec3(0), {SystemSpec{5}}, nullptr}};
  auto s = Make(l);
  s->Frames(2);
  s->sectors->TestCompleteLevel();
  s->Frames(1);
  EXPECT_EQ(s->Lying(), 0) << "every leaf gone after the next particle update";
  s->Run(1.8);
  EXPECT_FALSE(s->sectors->_isLevelCompleted);
  s->Run(0.2);
  EXPECT_TRUE(s->sectors->_isLevelCompleted);
  // A new level returns it to not completed.
  s->levels->LoadLevel(2, false);
  EXPECT_FALSE(s->sectors->_isLevelCompleted);
}

TEST_F(SectorsInLevel, RespawnPutsTheSameNumberOfNewLeavesOnTheGroundAndSaves) {
  LevelSpec l;
  l.heightForDrop = 3;
  l.sectors = {SectorSpec{"A", ms::Vec3(0), {SystemSpec{20, -1, 0.5f}}, nullptr}};
  auto s = Make(l);
  s->Run(1);  // fresh leaves settled
  ms::ParticleSystem* ps = s->SectorAt(0)->GetParticles()[0].Get();
  std::vector<ms::Particle> buf(20);
  int n = ps->GetParticles(buf);
  buf[0].startColor.a = 254;  // one taken, still flying: it is in the bag already
  for (auto& p : buf) p.position += ms::Vec3(0, 0, 30);  // scattered far away
  ps->SetParticles(buf, 12);
  const int saves = s->save->SaveCount();
  s->SectorAt(0)->RespawnRemainingLeaves();
  EXPECT_EQ(s->save->SaveCount(), saves + 1);
  n = ps->GetParticles(buf);
  ASSERT_EQ(n, 11);  // the 11 still lying come back, the taken one does not
  for (int i = 0; i < n; ++i) {
    const ms::Particle& p = buf[static_cast<size_t>(i)];
    EXPECT_NE(p.startColor.a, 254);
    EXPECT_LE(std::abs(p.position.x), 2.f);  // under the spawn box (4 x 4 at the centre)
    EXPECT_LE(std::abs(p.position.z), 2.f);
    EXPECT_GE(p.position.y, 0.01f - 1e-5f);
    EXPECT_LE(p.position.y, 0.02f + 1e-5f);
  }
}

}  // namespace
