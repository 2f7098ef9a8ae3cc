// The headless frame loop of a session.
#include "app/session.h"

#include <chrono>
#include <ostream>
#include <thread>

namespace ms::app {

namespace {
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// The step is computed from settings_, not from the moved-from parameter, so settings_ must stay
// declared before step_. An fps of 0 or less gives a step of 1/30.
Session::Session(engine::World& world, SessionSettings settings)
    : world_(world), settings_(std::move(settings)),
      step_(1.0f / static_cast<float>(settings_.fps > 0 ? settings_.fps : 30)) {}

// A stop signal first becomes a quit request on the world, so End raises BeforeQuit for it just as
// for the game's own quit.
void Session::CheckQuit() {
  if (settings_.stopRequested && settings_.stopRequested()) world_.RequestQuit();
  if (world_.QuitRequested()) End();
}

bool Session::RunFrames(std::int64_t n) {
  CheckQuit();
  for (std::int64_t i = 0; i < n && !ended_; ++i) {
    if (settings_.frameLimit >= 0 && framesRun_ >= settings_.frameLimit) {
      End();
      break;
    }
    const double stepStart = WallSeconds();
    if (settings_.measuredSteps) {
      const double now = stepStart;
      // A negative lastFrameAt_ means there is no earlier frame to measure from. The clamp below
      // turns a 2 s stall into a 0.1 s step.
      float step = lastFrameAt_ < 0 ? step_ : static_cast<float>(now - lastFrameAt_);
      lastFrameAt_ = now;
      step = step < 1e-4f ? 1e-4f : (step > 0.1f ? 0.1f : step);
      world_.RunFrame(step);
    } else {
      world_.RunFrame(step_);
    }
    stepMs_.push_back(static_cast<float>((WallSeconds() - stepStart) * 1000.0));
    // A scene loaded at the end of this frame is in play from the next one.
    if (world_.SceneName() != sceneName_) {
      sceneName_ = world_.SceneName();
      // stepMs_ already holds this frame, so its size is the index of the next one.
      sceneFirstFrame_ = stepMs_.size();
    }
    ++framesRun_;
    if (settings_.paceToRealTime) {
      if (paceStart_ < 0) paceStart_ = WallSeconds();
      // Due times count from one fixed start, so sleep errors do not add up: at 30 fps, frame 60
      // is due 2 s after paceStart_.
      const double due = paceStart_ + static_cast<double>(framesRun_) * step_;
      const double wait = due - WallSeconds();
      if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    if (settings_.progress && framesRun_ % settings_.fps == 0)
      *settings_.progress << "running headless: scene " << world_.SceneName() << ", frame "
                          << world_.FrameCount() << std::endl;
    CheckQuit();
  }
  return !ended_;
}

void Session::SetMeasuredSteps(bool on) {
  settings_.measuredSteps = on;
  lastFrameAt_ = -1;
}

void Session::End() {
  if (world_.QuitRequested() && !beforeQuitRaised_) {
    // Set before raising, so a handler that ends the session again cannot raise it twice.
    beforeQuitRaised_ = true;
    world_.BeforeQuit().Raise();
  }
  ended_ = true;
}

}  // namespace ms::app
