// The application's life events (platform/app.h) on the current world.
//
// Quitting is the world's BeforeQuit event, raised by the program's session once a quit has
// been asked for. EnteringBackground lives in a small per-world service; the window front end
// raises it through RaiseEnteringBackground() (engine/core/app_events.h).
#include "engine/core/app_events.h"

#include "platform/app.h"

namespace ms {

namespace engine {
namespace {
struct AppEvents : Service {
  Event<> enteringBackground;
};
}  // namespace

void RaiseEnteringBackground() { World::Current().Get<AppEvents>().enteringBackground.Raise(); }
}  // namespace engine

namespace Application {
Event<>& Quitting() { return engine::World::Current().BeforeQuit(); }
Event<>& EnteringBackground() { return engine::World::Current().Get<engine::AppEvents>().enteringBackground; }
}  // namespace Application

}  // namespace ms
