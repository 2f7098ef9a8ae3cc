/*
 * Picks at most one tutorial hint per frame from the state of the bag, coins, tools and nearby
 * trash cans. OnUpdate first marks hints done from what the player has achieved, then chooses the
 * next among those not done, and calls Show when the choice changes. Done hints are bits of one
 * integer in Prefs, so they are not offered again. Until startDelay has passed nothing is marked
 * or chosen.
 */
#include "Scripts/Tutorial/HintManager.h"

#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Player/PlayerController.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/Tools/ToolShopUI.h"
#include "Scripts/Tools/ToolSlotUI.h"
#include "platform/prefs.h"

namespace ms {

HintManager* HintManager::Instance = nullptr;

void HintManager::OnCreate() {
  Instance = this;
  if (GameObject* p = hintPanel.Get()) p->SetActive(false);
}

void HintManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

const char* HintManager::HintName(Hint h) {
  switch (h) {
    case Hint::Aim: return "Aim";
    case Hint::BagFull: return "BagFull";
    case Hint::HoldToEmpty: return "HoldToEmpty";
    case Hint::BuyTool: return "BuyTool";
    default: return "";
  }
}

const char* HintManager::HintTerm(Hint h) {
  switch (h) {
    case Hint::Aim: return "Hint_Aim";
    case Hint::BagFull: return "Hint_BagFull";
    case Hint::HoldToEmpty: return "Hint_HoldToEmpty";
    case Hint::BuyTool: return "Hint_BuyTool";
    default: return "";
  }
}

bool HintManager::IsDone(Hint h) const {
  // None is answered before its value is used as a shift count, which also makes MarkDone ignore
  // it.
  if (h == Hint::None) return true;
  // Bit h stands for the hint of value h: a stored 5, binary 101, means hints 0 and 2 are done.
  return (Prefs::GetInt(kDoneKey, 0) >> static_cast<int>(h)) & 1;
}

void HintManager::MarkDone(Hint h) {
  if (IsDone(h)) return;
  // Written to disk with the game's next save.
  Prefs::SetInt(kDoneKey, Prefs::GetInt(kDoneKey, 0) | (1 << static_cast<int>(h)));
}

bool HintManager::AtTrashCan() const {
  const PlayerController* pc = PlayerController::Instance;
  const LevelDescriptor* level = LevelDescriptor::Current;
  if (!pc || !level) return false;
  const Vec3 p = pc->GetTransform().Position();
  for (const Ref<Transform>& t : level->trashCans) {
    if (!t) continue;
    const Vec3 d = t->Position() - p;
    // Height is left out, so a can above or below the player counts by ground distance. Comparing
    // squares avoids a root: with a range of 3, offsets of 2 and 2 give 8 against 9 and count as
    // near.
    if (d.x * d.x + d.z * d.z <= canRange * canRange) return true;
  }
  return false;
}

void HintManager::OnStart() {
  std::vector<ToolSlotUI*> slots;
  FindObjectsOfType<ToolSlotUI>(slots, true);
  // The slots are collected once; one created later is not considered for the tool price.
  for (ToolSlotUI* s : slots) _slots.emplace_back(s);
}

// Returns the lowest price among tools not yet owned, or -1 when there is none, since 0 is a valid
// price. Locked tools at 300 and 120 give 120. Without a tool manager each slot but the hand's
// counts as locked.
int HintManager::LockedToolPrice() const {
  int best = -1;
  for (const Ref<ToolSlotUI>& ref : _slots) {
    const ToolSlotUI* slot = ref.Get();
    if (!slot || !slot->toolData || slot->toolType == ToolType::Hand) continue;
    if (ToolManager::Instance && ToolManager::Instance->IsToolUnlocked(slot->toolType)) continue;
    if (best < 0 || slot->toolData->unlockCost < best) best = slot->toolData->unlockCost;
  }
  return best;
}

void HintManager::OnUpdate() {
  _age += Time::DeltaTime();
  const BagManager* bag = BagManager::Instance;
  const MoneyManager* money = MoneyManager::Instance;
  const ToolManager* tools = ToolManager::Instance;
  const int leaves = bag ? bag->currentLeaves : 0;
  const bool full = bag && bag->maxLeaves > 0 && leaves >= bag->maxLeaves;
  const bool atCan = AtTrashCan();
  const float coins = money ? money->currentCoins : 0;

  // What the player has done so far.
  if (_age >= startDelay) {
    if (leaves > 0 || coins > 0) MarkDone(Hint::Aim);
    // A game that has been past the first level has done the first loop, whatever its coins
    // and bag hold now (after going round the yards, or a record brought from elsewhere).
    if (SaveManager::PlayedPastFirstLevel())
      for (Hint h : {Hint::Aim, Hint::BagFull, Hint::HoldToEmpty}) MarkDone(h);
    if (full && (atCan || (tools && tools->isHoldingBag))) MarkDone(Hint::BagFull);
    if (tools && tools->isHoldingBag) MarkDone(Hint::BagFull);
    // _shown still holds the previous frame's choice here. Requiring it keeps a player who merely
    // walks up to a can with an empty bag from completing the hint.
    if (_shown == Hint::HoldToEmpty && atCan && leaves == 0) MarkDone(Hint::HoldToEmpty);
    const ToolShopUI* shop = ToolShopUI::Instance;
    const bool shopOpen = shop && shop->panel && shop->panel->ActiveInHierarchy();
    if (shopOpen || (tools && (tools->isRakeUnlocked || tools->isBlowerUnlocked))) MarkDone(Hint::BuyTool);
  }

  Hint next = Hint::None;
  // The first match wins. A full bag at a can has just had BagFull marked, so HoldToEmpty shows if
  // still open; away from the can BagFull comes first. Aim is last because any leaf or coin
  // completes it.
  if (_age >= startDelay) {
    const int price = LockedToolPrice();
    if (atCan && leaves > 0 && !IsDone(Hint::HoldToEmpty)) next = Hint::HoldToEmpty;
    else if (full && !IsDone(Hint::BagFull)) next = Hint::BagFull;
    else if (price >= 0 && coins >= static_cast<float>(price) && !IsDone(Hint::BuyTool)) next = Hint::BuyTool;
    else if (!IsDone(Hint::Aim)) next = Hint::Aim;
  }
  // _hidden becomes true in Show and is not cleared here, so the second test can force one call
  // even if the choice has not changed.
  if (next != _shown || !_hidden) Show(next);
}

void HintManager::Show(Hint h) {
  _shown = h;
  _hidden = true;
  // For None the old term stays in place, as the panel is switched off anyway.
  if (h != Hint::None)
    if (Localize* t = hintText.Get()) t->SetTerm(HintTerm(h));
  if (GameObject* p = hintPanel.Get()) p->SetActive(h != Hint::None);
}

}  // namespace ms
