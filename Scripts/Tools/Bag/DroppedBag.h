#pragma once
// A tied bag lying in the level: its leaf count, its registration with the bag manager, and
// the short suck-in animation into a trash zone (0.4 s, accelerating, spinning, shrinking).
#include <functional>

#include "platform/scene.h"

namespace ms {

class DroppedBag : public Component {
 public:
  int leafCount = 0;

  void Initialize(int count) { leafCount = count; }
  // Starts the suck-in toward targetPoint; then runs onComplete (may be empty) and destroys
  // the bag. Calls after the first are ignored.
  void SuckIntoTrash(Transform* targetPoint, std::function<void()> onComplete);
  bool IsBeingSucked() const { return _isBeingSucked; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  Routine SuckRoutine(Ref<Transform> target, std::function<void()> onComplete);
  bool _isBeingSucked = false;
  bool _registered = false;
};

}  // namespace ms
