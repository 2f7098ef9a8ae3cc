#pragma once
// The first loop of the game for a new player: collect leaves with the hand vacuum (a wall
// stands and a counter in the world shows pick-ups, 0/10), then, from the tenth pick-up, go
// to the trash can (wall hidden, trash can outlined, the view turned to it) and sell: the
// first coin change after that leaving a positive balance ends the tutorial. A player who
// starts with coins or leaves in the bag skips it, and so does one whose game has been past
// the first level (it went round the yards and started over). Not saved: decided anew at
// every start.
//
// The wall, the counter and the trash can belong to the level in play: the manager binds to
// the level's objects named "TutorialWall" and "TutorialCounter" and its first trash can
// whenever a level is loaded (a level without them has no wall or counter to show).
#include <string>

#include "platform/event.h"
#include "platform/outline.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class LevelDescriptor;
class MoneyManager;

class TutorialManager : public Component {
 public:
  static TutorialManager* Instance;

  bool IsTutorEnd = false;
  Ref<GameObject> _wall;
  Ref<WorldText> _leafText;
  int _maxLeaf = 10;
  Ref<Transform> _trashTr;
  Ref<Outline> outline;
  int leafCounter = 0;
  float rotationDuration = 0.5f;

  static constexpr const char* kWallName = "TutorialWall";
  static constexpr const char* kCounterName = "TutorialCounter";

  void InitTutor();
  // One pick-up (however many leaves it took).
  void AddLeaf();
  void CheckEndTutor(float money);
  void LookAtTarget(Transform* target);
  Routine RotateTowardsTarget(Ref<Transform> target);

  // Binds _wall, _leafText, _trashTr and outline to the level in play (LevelDescriptor::
  // Current); called when the level changes. Keeps the shown state of a running tutorial.
  void BindLevel(LevelDescriptor* level);
  // "count/max".
  std::string CounterText() const;
  bool Started() const { return _initDone; }
  bool WallVisible() const;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void Subscribe();
  void Unsubscribe();
  Ref<MoneyManager> _money;       // the coin manager CheckEndTutor is subscribed to
  SubscriptionId _moneySub = 0;
  bool _subscribed = false;
  bool _initDone = false;
  Ref<LevelDescriptor> _boundLevel;
  bool _bound = false;            // bound at least once (a level may be absent)
  RoutineId _turn = 0;            // the view turn under way, if any
};

}  // namespace ms
