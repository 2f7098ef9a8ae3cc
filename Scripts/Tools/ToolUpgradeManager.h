#pragma once
// The shape shared by the three upgrade managers (hand vacuum, rake, leaf blower): the level of
// each upgrade path of one tool, buying the next level for coins, a free level on every path
// after a rewarded ad, affordability questions for the HUD, and writing the values in force
// into the tool's parameters.
//
// A manager is ToolUpgradeManager<Traits> where Traits names the manager class, its path type,
// its data asset and tool types and, through Slots(), one entry per path in the enumeration's
// order: the path of the data asset, the manager's level field and how the value reaches the
// tool. The enumeration's order is also the data asset's order, used by UpgradeAllFree and
// ApplyAllStats.
//
// Levels start at 0 and only grow. A level outside 0..tiers-1 (a save from other content) is
// clamped to the path's tiers by ApplyAllStats, which loading calls after writing the levels.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Tools/UpgradePath.h"
#include "platform/scene.h"

namespace ms {

// One upgrade path as its manager sees it.
template <class Manager, class Data, class Tool>
struct UpgradePathSlot {
  const char* name;                      // the path type's member name ("AutoClick")
  UpgradePath Data::*path;               // the path in the data asset
  int Manager::*level;                   // the manager's level field
  void (*apply)(Tool& tool, const UpgradePath& path, int level);  // writes the value in force
};

template <class Traits>
class ToolUpgradeManager : public Component {
 public:
  using Manager = typename Traits::Manager;
  using Type = typename Traits::Type;
  using Data = typename Traits::Data;
  using Tool = typename Traits::Tool;
  using Slot = UpgradePathSlot<Manager, Data, Tool>;
  static constexpr int kPathCount = Traits::kPathCount;

  static inline Manager* Instance = nullptr;

  // The path of that type; nullptr without a data asset, for a value outside the enumeration
  // or for a path without tiers.
  const UpgradePath* GetPath(Type type) const {
    const Slot* s = SlotOf(type);
    const Data* d = DataAsset();
    if (!s || !d) return nullptr;
    const UpgradePath& p = d->*(s->path);
    return p.Present() ? &p : nullptr;
  }
  // The level of that path; 0 for a value outside the enumeration.
  int GetCurrentLevel(Type type) const {
    const Slot* s = SlotOf(type);
    return s ? Self().*(s->level) : 0;
  }
  // Buys the next level of one path with coins. The coin spend plays its sound and raises the
  // coin-change event before the level rises.
  bool TryBuyUpgrade(Type type) {
    const Slot* s = SlotOf(type);
    const UpgradePath* p = GetPath(type);
    if (!s || !p) return false;
    int& level = Self().*(s->level);
    if (level < 0) level = 0;
    if (p->IsMaxed(level)) return false;
    MoneyManager* money = MoneyManager::Instance;
    if (!money || !money->SpendCoins(p->tiers[static_cast<size_t>(level) + 1].cost)) return false;
    level += 1;
    ApplyAllStats();
    return true;
  }
  // The path has a next level and `coins` covers its price.
  bool CanAfford(Type type, float coins) const {
    const UpgradePath* p = GetPath(type);
    if (!p) return false;
    const int level = std::max(0, GetCurrentLevel(type));
    if (p->IsMaxed(level)) return false;
    return coins >= static_cast<float>(p->tiers[static_cast<size_t>(level) + 1].cost);
  }
  // CanAfford for any path, in enumeration order.
  bool HasAnyAffordableUpgrade(float currentCoins) const {
    for (int i = 0; i < kPathCount; ++i)
      if (CanAfford(static_cast<Type>(i), currentCoins)) return true;
    return false;
  }
  // Raises every path below its maximum by one level, free. False (and no event) when none
  // rose; otherwise applies the values and raises the coin-change event with the unchanged
  // balance so the affordability marks follow.
  bool UpgradeAllFree() {
    bool any = false;
    for (const Slot& s : Traits::Slots()) {
      const UpgradePath* p = DataAsset() ? &(DataAsset()->*(s.path)) : nullptr;
      if (TryUpgradeFree(p, Self().*(s.level))) any = true;
    }
    if (!any) return false;
    ApplyAllStats();
    if (MoneyManager* money = MoneyManager::Instance)
      money->OnMoneyChanged.Raise(money->currentCoins);
    return true;
  }
  // False when `path` is absent or `currentLvl` is at its maximum; otherwise one level up.
  bool TryUpgradeFree(const UpgradePath* path, int& currentLvl) {
    if (!path || !path->Present()) return false;
    if (currentLvl < 0) currentLvl = 0;
    if (path->IsMaxed(currentLvl)) return false;
    currentLvl += 1;
    return true;
  }
  // Every path at its maximum (a path without tiers has nothing left to buy).
  bool IsFullyMaxed() const {
    for (int i = 0; i < kPathCount; ++i) {
      const UpgradePath* p = GetPath(static_cast<Type>(i));
      if (p && !p->IsMaxed(GetCurrentLevel(static_cast<Type>(i)))) return false;
    }
    return true;
  }
  // Writes the values in force into the tool, in the data asset's order. Without a data asset
  // or a tool it does nothing. Clamps each level into its path's tiers first.
  void ApplyAllStats() {
    const Data* d = DataAsset();
    Tool* tool = Traits::ToolOf(Self());
    if (!d || !tool) return;
    for (const Slot& s : Traits::Slots()) {
      const UpgradePath& p = d->*(s.path);
      if (!p.Present()) continue;
      int& level = Self().*(s.level);
      level = std::clamp(level, 0, p.TierCount() - 1);
      s.apply(*tool, p, level);
    }
  }

  // The member name of a path type ("AutoClick"), "" outside the enumeration.
  static const char* TypeName(Type type) {
    const Slot* s = SlotOf(type);
    return s ? s->name : "";
  }

  void OnCreate() override { Instance = &Self(); }
  void OnStart() override { ApplyAllStats(); }
  void OnDestroy() override {
    if (Instance == &Self()) Instance = nullptr;
  }

 protected:
  const Data* DataAsset() const { return Traits::DataOf(Self()); }
  static const Slot* SlotOf(Type type) {
    const auto i = static_cast<std::int64_t>(type);
    if (i < 0 || i >= kPathCount) return nullptr;
    return &Traits::Slots()[static_cast<size_t>(i)];
  }
  Manager& Self() { return static_cast<Manager&>(*this); }
  const Manager& Self() const { return static_cast<const Manager&>(*this); }
};

}  // namespace ms
