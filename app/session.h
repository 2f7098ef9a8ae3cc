#pragma once
// A running game session: the world and the headless frame loop with its fixed step
// (1/fps of game time per frame; real time equals game time). The run ends at the frame
// limit, on a quit request (the game's, a script's `call Quit`, or a stop signal) or when the
// caller stops stepping. On a quit the world's BeforeQuit is raised once, as the run ends.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace ms::app {

struct SessionSettings {
  int fps = 30;
  std::int64_t frameLimit = -1;        // frames to run at most (-1: no limit)
  bool paceToRealTime = false;         // sleep so that frames follow the wall clock
  bool measuredSteps = false;          // the window: each step is the real time since the last
                                       // frame began (1/fps for the first, at most 0.1 s)
  std::ostream* progress = nullptr;    // a line each second of game time (scene, frame)
  std::function<bool()> stopRequested; // polled between frames (a signal arrived)
};

class Session {
 public:
  Session(engine::World& world, SessionSettings settings);

  // Runs up to n frames; false once the run has ended (now or before). The run ends when a
  // frame past the limit is asked for, so commands after the last allowed frame still see it.
  bool RunFrames(std::int64_t n);
  bool Ended() const { return ended_; }
  // Ends the run (raising BeforeQuit if a quit was asked for and it was not raised yet).
  void End();
  // Measured steps on or off from the next frame. Frames a script runs back to back take
  // fixed steps, so that its "wait 1" is one second of game time however quickly they run;
  // measuring starts afresh when it is switched back on (the next step is 1/fps).
  void SetMeasuredSteps(bool on);

  engine::World& World() { return world_; }
  int Fps() const { return settings_.fps; }
  float Step() const { return step_; }
  std::int64_t FramesRun() const { return framesRun_; }
  // The wall time each frame's world step took, in milliseconds, frame by frame (--frame-stats).
  const std::vector<float>& StepMs() const { return stepMs_; }
  // The first frame (0-based index into StepMs) of the scene in play, and its name.
  size_t SceneFirstFrame() const { return sceneFirstFrame_; }
  const std::string& SceneName() const { return sceneName_; }

 private:
  void CheckQuit();

  engine::World& world_;
  SessionSettings settings_;
  float step_;
  std::int64_t framesRun_ = 0;
  bool ended_ = false;
  bool beforeQuitRaised_ = false;
  double paceStart_ = -1;
  double lastFrameAt_ = -1;
  std::vector<float> stepMs_;
  size_t sceneFirstFrame_ = 0;
  std::string sceneName_;
};

}  // namespace ms::app
