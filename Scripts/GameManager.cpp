/*
 * Asks the platform for 30 frames per second when the component starts.
 */
#include "Scripts/GameManager.h"

namespace ms {

void GameManager::OnStart() { Time::SetTargetFrameRate(kTargetFrameRate); }

}  // namespace ms
