/*
 * Runs the first-time loop: pick-ups are counted while a wall stands, then the wall goes down, the
 * trash can is outlined and the view turns to it, and a coin event closes the loop. OnUpdate keeps
 * the references bound to the current level, and InitTutor decides shortly after the start whether
 * the loop runs at all. AddLeaf moves it forward and CheckEndTutor finishes it. The counter and
 * the two flags _initDone and IsTutorEnd outlive a level change, so BindLevel can rebuild the
 * shown state from them.
 */
#include "Scripts/Tutorial/TutorialManager.h"

#include <functional>
#include <string>

#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Player/PlayerController.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Services/AnalyticsManager.h"
#include "Scripts/Tools/Bag/BagManager.h"

namespace ms {

TutorialManager* TutorialManager::Instance = nullptr;

namespace {

void Log(const std::string& name) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->LogEvent(name);
}

// The first object named `name` in the tree under `root` (depth first), or nullptr.
GameObject* FindInTree(GameObject& root, const std::string& name) {
  // The root's own name is not tested, and an object being destroyed is skipped with its whole
  // subtree.
  Transform& t = root.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) {
    GameObject& c = t.Child(i)->Object();
    if (c.IsBeingDestroyed()) continue;
    if (c.Name() == name) return &c;
    if (GameObject* found = FindInTree(c, name)) return found;
  }
  return nullptr;
}

}  // namespace

void TutorialManager::OnCreate() { Instance = this; }

void TutorialManager::OnStart() {
  // The manager is passed as a parameter because the coroutine frame keeps a copy of it, while a
  // capture would die with the temporary lambda.
  StartRoutine([](TutorialManager* self) -> Routine {
    co_await WaitRealSeconds(0.1);
    self->InitTutor();
  }(this));
}

void TutorialManager::OnUpdate() {
  // _bound is needed because an empty handle equals a null Current, which would look like a
  // finished bind.
  if (!_bound || _boundLevel.Get() != LevelDescriptor::Current) BindLevel(LevelDescriptor::Current);
}

void TutorialManager::OnDestroy() {
  Unsubscribe();
  if (Instance == this) Instance = nullptr;
}

std::string TutorialManager::CounterText() const {
  return std::to_string(leafCounter) + "/" + std::to_string(_maxLeaf);
}

bool TutorialManager::WallVisible() const { return _wall && _wall->ActiveInHierarchy(); }

void TutorialManager::BindLevel(LevelDescriptor* level) {
  _bound = true;
  _boundLevel = level;
  // Cleared first, so a level without a wall, counter or can does not keep the last level's
  // objects.
  _wall.Reset();
  _leafText.Reset();
  _trashTr.Reset();
  outline.Reset();
  if (!level) return;
  GameObject& root = level->Object();
  _wall = FindInTree(root, kWallName);
  if (GameObject* counter = FindInTree(root, kCounterName))
    _leafText = counter->GetComponentInChildren<WorldText>(true);
  for (const Ref<Transform>& can : level->trashCans) {
    if (!can) continue;
    _trashTr = can.Get();
    Outline* o = can->Object().GetComponentInChildren<Outline>(true);
    if (!o) {
      // The highlight the tutorial switches on; a level need not author one.
      o = can->Object().AddComponent<Outline>();
      o->SetEnabled(false);
    }
    outline = o;
    break;
  }
  // A tutorial under way carries on in the new level as it stands.
  if (!_initDone || IsTutorEnd) return;
  // With 4 of 10 pick-ups the new level's wall stands and its counter reads "4/10"; from 10 on the
  // wall is down and the can outlined, but the view is not turned again.
  if (_leafText) _leafText->text = CounterText();
  if (leafCounter < _maxLeaf) {
    if (_wall) _wall->SetActive(true);
  } else {
    if (_wall) _wall->SetActive(false);
    if (outline) outline->SetEnabled(true);
  }
}

void TutorialManager::Subscribe() {
  if (_subscribed || !MoneyManager::Instance) return;
  // Remembered so that Unsubscribe removes the handler from this same manager, even if Instance
  // has changed.
  _money = MoneyManager::Instance;
  _moneySub = _money->OnMoneyChanged.Add([this](float money) { CheckEndTutor(money); });
  _subscribed = true;
}

void TutorialManager::Unsubscribe() {
  if (!_subscribed) return;
  if (MoneyManager* m = _money.Get()) m->OnMoneyChanged.Remove(_moneySub);
  _subscribed = false;
  _money.Reset();
}

void TutorialManager::InitTutor() {
  if (_boundLevel.Get() != LevelDescriptor::Current || !_bound) BindLevel(LevelDescriptor::Current);
  // Set only after the bind, so BindLevel leaves the wall and counter alone until the skip test
  // below is settled.
  _initDone = true;
  const bool hasCoins = MoneyManager::Instance && MoneyManager::Instance->currentCoins > 0;
  const bool hasLeaves = BagManager::Instance && BagManager::Instance->currentLeaves >= 1;
  if (hasCoins || hasLeaves || SaveManager::PlayedPastFirstLevel()) {
    IsTutorEnd = true;
    return;
  }
  Subscribe();
  if (_wall) _wall->SetActive(true);
  if (_leafText) _leafText->text = CounterText();
}

void TutorialManager::AddLeaf() {
  if (IsTutorEnd) return;  // a skipped or finished tutorial counts nothing
  ++leafCounter;
  if (_leafText) _leafText->text = CounterText();
  if (leafCounter < _maxLeaf) {
    Log("LeafCount_" + std::to_string(leafCounter));
    return;
  }
  // Later pick-ups before the sale come through here too, and each starts the turn to the can
  // afresh.
  Log("WallDisable");
  if (_wall) _wall->SetActive(false);
  LookAtTarget(_trashTr.Get());
}

void TutorialManager::LookAtTarget(Transform* target) {
  if (!target) return;
  if (outline) outline->SetEnabled(true);
  // A new turn replaces one still running (the last pick-up's turn wins).
  if (_turn) StopRoutine(_turn);
  _turn = StartRoutine(RotateTowardsTarget(Ref<Transform>(target)));
}

Routine TutorialManager::RotateTowardsTarget(Ref<Transform> target) {
  co_await WaitSeconds(0.25);
  Ref<PlayerController> pc(PlayerController::Instance);
  if (!pc || !target) co_return;
  Transform& body = pc->GetTransform();
  const Quat camStart = pc->CameraLocalRot();
  const Quat start = body.Rotation();
  Vec3 dir = target->Position() - body.Position();
  dir.y = 0;
  // Standing right above or below the target leaves no horizontal direction, so the present
  // rotation is kept.
  const Quat end = math::SqrMagnitude(dir) > 1e-8f ? math::LookRotation(dir, math::kUp) : start;
  const float duration = rotationDuration;
  float time = 0;
  while (time < duration) {
    time += Time::DeltaTime();
    // The last step can pass 1 (0.51 s of 0.5 s gives 1.02): the body's share is clamped, the
    // camera gets it raw.
    const float f = duration > 0 ? time / duration : 1.f;
    body.SetRotation(math::Slerp(start, end, math::Clamp01(f)));
    pc->RotateCam(camStart, f);
    co_await NextFrame();
    // The player may have gone during the wait for the frame.
    if (!pc) co_return;
  }
  // Lands exactly on the end rotation, and makes the whole turn at once when the duration is zero.
  pc->GetTransform().SetRotation(end);
  pc->EndRot();
  _turn = 0;
}

void TutorialManager::CheckEndTutor(float money) {
  if (IsTutorEnd || money <= 0 || leafCounter < 10) return;
  IsTutorEnd = true;
  Log("EndTutor");
  if (outline) outline->SetEnabled(false);
  Unsubscribe();
}

}  // namespace ms
