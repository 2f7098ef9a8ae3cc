#include "Scripts/Services/Init.h"

namespace ms::game {

void Init::OnStart() { StartRoutine(LoadMainAfterDelay()); }

Routine Init::LoadMainAfterDelay() {
  co_await WaitSeconds(kDelaySeconds);
  LoadScene("Main");
}

}  // namespace ms::game
