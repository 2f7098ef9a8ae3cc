/*
 * Publishes the latest descriptor as Current; an older one's destruction leaves it alone.
 */
#include "Scripts/Levels/LevelDescriptor.h"

namespace ms {

LevelDescriptor* LevelDescriptor::Current = nullptr;

void LevelDescriptor::OnCreate() { Current = this; }
void LevelDescriptor::OnDestroy() {
  if (Current == this) Current = nullptr;
}

}  // namespace ms
