/*
 * Drains the bag into coins while TrashUpdate finds a can in view, the button held and at least
 * one leaf. ProcessDisposal turns time into whole leaves through drainAccumulator and, on a
 * separate timer, sends up decorative leaves from a pool filled in OnStart. disposing_ records
 * that this component set the busy flag, so EndDisposal can release it when the stepping stops.
 */
#include "Scripts/Trash/TrashInteraction.h"

#include <cmath>

#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/Trash/VisualFlyingLeaf.h"
#include "platform/random.h"

namespace ms {

void TrashInteraction::OnStart() {
  if (leafPrefabs.empty()) return;
  leafPool.reserve(static_cast<size_t>(std::max(poolSize, 0)));
  for (int i = 0; i < poolSize; ++i) {
    const Template* t = leafPrefabs[static_cast<size_t>(Random::Below(static_cast<int>(leafPrefabs.size())))];
    if (!t) continue;
    GameObject* o = Instantiate(*t, GetTransform().Position(), math::Identity());
    if (!o) continue;
    // Inactive means free: SpawnVisualLeaf takes the first inactive leaf, and a leaf frees itself
    // by going inactive on landing.
    o->SetActive(false);
    if (auto* leaf = o->GetComponent<VisualFlyingLeaf>()) leafPool.emplace_back(leaf);
  }
}

void TrashInteraction::TrashUpdate() {
  ToolManager* tools = ToolManager::Instance;
  BagManager* bag = BagManager::Instance;
  RaycastHit hit;
  bool hitCan = false;
  if (Transform* cam = _cameraTr.Get())
    hitCan = Physics::Raycast(cam->Position(), math::Normalized(cam->Forward()), hit,
                              interactionRange, trashCanLayer);
  bool held = tools && tools->isActionHeld;
  if (hitCan && held && bag && bag->currentLeaves >= 1) {
    ProcessDisposal(hit.object->GetTransform().Position());
    if (tools) tools->isBusy = true;
    disposing_ = true;
  } else {
    // Dropping the fraction here means that letting go or looking away loses the part of a leaf
    // not yet paid.
    drainAccumulator = 0;
    if (tools) tools->isBusy = false;
    disposing_ = false;
  }
}

void TrashInteraction::EndDisposal() {
  // Without a running disposal the busy flag may belong to someone else, so it is left alone.
  if (!disposing_) return;
  disposing_ = false;
  drainAccumulator = 0;
  if (ToolManager* tools = ToolManager::Instance) tools->isBusy = false;
}

void TrashInteraction::ProcessDisposal(Vec3 targetTrashPos) {
  BagManager* bag = BagManager::Instance;
  const BagUpgrades::UpgradeTier* tier = bag ? bag->CurrentTier() : nullptr;
  // The tier table is checked on load (every emptyTime above 0); without one there is no rate.
  if (!bag || !tier || !(tier->emptyTime > 0)) return;
  // A capacity of 100 with an emptyTime of 2 gives 50 leaves a second. A 0.05 s step adds 2.5: two
  // leaves are sold and 0.5 is carried to the next step.
  float rate = static_cast<float>(tier->newCapacity) / tier->emptyTime;
  float dt = Time::DeltaTime();
  drainAccumulator += rate * dt;
  if (drainAccumulator >= 1) {
    int n = static_cast<int>(std::floor(drainAccumulator));
    // A long frame can ask for more leaves than remain; the cap keeps the count from going below
    // zero and pays for real leaves only.
    if (bag->currentLeaves < n) n = bag->currentLeaves;
    bag->currentLeaves -= n;
    if (MoneyManager* m = MoneyManager::Instance) {
      m->AddCoins(m->pricePerLeaf * static_cast<float>(n), true);
      m->leavesSold += n;
    }
    drainAccumulator -= static_cast<float>(n);
    bag->UpdateUI();
  }
  visualSpawnTimer += dt;
  if (visualSpawnTimer >= spawnRate) {
    // Reset to zero rather than reduced by spawnRate, so a slow frame sends one leaf and not a
    // burst.
    visualSpawnTimer = 0;
    SpawnVisualLeaf(targetTrashPos + _yOffset);
  }
}

void TrashInteraction::SpawnVisualLeaf(Vec3 targetPos) {
  Transform* spawn = leafSpawnPoint.Get();
  if (!spawn) return;
  // With every pooled leaf in flight the new one is skipped; payment does not depend on it.
  for (auto& ref : leafPool) {
    VisualFlyingLeaf* leaf = ref.Get();
    if (leaf && !leaf->Object().ActiveSelf()) {
      leaf->Launch(spawn->Position(), targetPos);
      return;
    }
  }
}

}  // namespace ms
