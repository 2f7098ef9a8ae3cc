#include "Scripts/GameManager.h"

namespace ms::game {

void GameManager::OnStart() { Time::SetTargetFrameRate(kTargetFrameRate); }

}  // namespace ms::game
