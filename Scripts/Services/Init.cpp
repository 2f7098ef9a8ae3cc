#include "Scripts/Services/Init.h"

namespace ms {

void Init::OnStart() { StartRoutine(LoadMainAfterDelay()); }

Routine Init::LoadMainAfterDelay() {
  co_await WaitSeconds(kDelaySeconds);
  LoadScene("Main");
}

}  // namespace ms
