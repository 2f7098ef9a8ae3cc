#pragma once
// Raising the application's life events of platform/app.h from the front ends.
// Quitting is World::BeforeQuit(), raised by the program's session when it ends on a quit.
#include "engine/core/world.h"

namespace ms::engine {

// The game is about to be sent to the background (SDL_APP_WILLENTERBACKGROUND).
void RaiseEnteringBackground();

}  // namespace ms::engine
