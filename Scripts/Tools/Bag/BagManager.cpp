/*
 * Keeps the bag's fill, capacity and tier in step. The tier index selects the capacity from the
 * table, and each method that changes fill or capacity ends by pushing both to BagUI. The two
 * upgrade paths move up one tier at a time, and only the coin path charges for it. Tying moves a
 * full bag's leaves into a new object in the level and empties the fill.
 */
#include "Scripts/Tools/Bag/BagManager.h"

#include <algorithm>

#include "Scripts/Save/SaveManager.h"
#include "Scripts/Tools/Bag/BagUI.h"
#include "Scripts/Tools/Bag/DroppedBag.h"
#include "Scripts/Money/MoneyManager.h"

namespace ms {

BagManager* BagManager::Instance = nullptr;

void BagManager::OnCreate() { Instance = this; }

void BagManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
  _shakeTween.Kill();
}

const BagUpgrades::UpgradeTier* BagManager::CurrentTier() const {
  if (!upgradesData || upgradesData->tiers.empty()) return nullptr;
  int last = static_cast<int>(upgradesData->tiers.size()) - 1;
  // Clamps for the lookup only and leaves the stored level alone: with 5 tiers, level 7 reads tier
  // 4.
  return &upgradesData->tiers[static_cast<size_t>(std::clamp(currentUpgradeLevel, 0, last))];
}

void BagManager::SetUpBag() {
  if (upgradesData && !upgradesData->tiers.empty()) {
    // A saved level beyond the table (after the table was shortened) keeps the last tier.
    int last = static_cast<int>(upgradesData->tiers.size()) - 1;
    currentUpgradeLevel = std::clamp(currentUpgradeLevel, 0, last);
    maxLeaves = upgradesData->tiers[static_cast<size_t>(currentUpgradeLevel)].newCapacity;
  } else {
    maxLeaves = 50;
  }
  // A fill larger than the capacity is cut: 80 leaves in a bag for 50 become 50.
  currentLeaves = std::clamp(currentLeaves, 0, maxLeaves);
  UpdateUI();
}

void BagManager::AddLeaves(int amount) {
  // Leaves beyond the capacity are lost: 45 + 10 in a bag for 50 gives 50. Callers that must not
  // lose any have to check GetRemainingCapacity first.
  currentLeaves = std::min(maxLeaves, currentLeaves + amount);
  UpdateUI();
}

bool BagManager::CanUpdate() const {
  // With 5 tiers level 3 can still go up and level 4 can't. The size is cast to int before the
  // subtraction, so an empty table gives -1 and the answer is false.
  return upgradesData && currentUpgradeLevel < static_cast<int>(upgradesData->tiers.size()) - 1;
}

void BagManager::UpgradeBag() {
  if (!upgradesData) return;
  int l = currentUpgradeLevel;
  if (l >= static_cast<int>(upgradesData->tiers.size()) - 1) return;
  const auto& next = upgradesData->tiers[static_cast<size_t>(l + 1)];
  // Spending is the last check, after the next tier is known to exist, so a bag at the top tier is
  // not charged. A refused payment leaves tier and capacity as they were.
  if (!MoneyManager::Instance || !MoneyManager::Instance->SpendCoins(next.cost)) return;
  currentUpgradeLevel = l + 1;
  maxLeaves = next.newCapacity;
  UpdateUI();
}

void BagManager::VideoUpgrade() {
  if (!upgradesData || !CanUpdate()) return;
  currentUpgradeLevel += 1;
  maxLeaves = upgradesData->tiers[static_cast<size_t>(currentUpgradeLevel)].newCapacity;
  UpdateUI();
}

void BagManager::UpdateUI() {
  if (BagUI* ui = bagUI.Get()) ui->UpdateBagUI(currentLeaves, maxLeaves);
}

void BagManager::TieBag() {
  if (currentLeaves < maxLeaves) return;
  // Without a tied-bag template or a drop point the leaves would vanish: keep the bag as it is.
  if (!droppedBagPrefab || !dropPoint) return;
  Transform& dp = *dropPoint;
  GameObject* bag = Instantiate(*droppedBagPrefab, dp.Position(), dp.Rotation());
  // The count is handed over before the fill is zeroed below, and the save comes after both, so
  // the leaves are neither lost nor counted twice.
  if (bag)
    if (DroppedBag* d = bag->GetComponent<DroppedBag>()) d->leafCount = currentLeaves;
  currentLeaves = 0;
  UpdateUI();
  if (SaveManager::Instance) SaveManager::Instance->SaveGame();
}

void BagManager::RegisterDroppedBag(DroppedBag* bag) {
  for (auto& b : activeDroppedBags)
    if (b.Raw() == bag) return;
  activeDroppedBags.emplace_back(bag);
}

void BagManager::UnregisterDroppedBag(DroppedBag* bag) {
  std::erase_if(activeDroppedBags, [bag](const Ref<DroppedBag>& b) { return b.Raw() == bag; });
}

void BagManager::ShakeBagUI() {
  Transform* icon = bagIconRect.Get();
  if (!icon) return;
  // A call during a running shake is ignored, so frequent calls don't keep restarting it.
  if (_shakeTween.IsActive() && _shakeTween.IsPlaying()) return;
  Ref<Transform> iconRef(icon);
  _shakeTween = Tweens::PunchScale(*icon, Vec3(0.2f, 0.2f, 0), 0.25f, 5, 1.f);
  _shakeTween.SetTarget(&icon->Object());
  _shakeTween.OnComplete([iconRef] {
    // Puts the icon back to exactly full size, whatever the punch left behind.
    if (Transform* t = iconRef.Get()) t->SetLocalScale(Vec3(1));
  });
}

}  // namespace ms
