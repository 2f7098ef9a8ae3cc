#pragma once
// The application's life as the game sees it: being closed and being sent to the background.
//
// Quitting() is raised once, while the world is still whole, when the game is closed
// normally: the window closed, `call Quit` in a script, SIGINT or SIGTERM. It is not raised
// by a crash or a kill. EnteringBackground() is raised when the game is about to be sent to
// the background (a phone's home button, another app in front): the process may be ended
// there without a further word. Both are raised on the main thread, between frames or in the
// input phase, never from a signal handler.
#include "platform/event.h"

namespace ms::Application {

Event<>& Quitting();
Event<>& EnteringBackground();

}  // namespace ms::Application
