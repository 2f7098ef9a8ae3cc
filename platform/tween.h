#pragma once
// Tweens: values animated over game (or real) time, stepped in the routine phase of the frame.
//
// A tween starts at once (its start value is read on its first step), eases its value from
// start to end over `duration`, and then completes (running OnComplete) unless it loops. A tween
// with a target object ends, without completing, when that object is destroyed.
#include <functional>
#include <memory>

#include "platform/math.h"
#include "platform/scene.h"

namespace ms {

enum class Ease { Linear, InOutSine, OutQuad, InQuad };
enum class LoopType { Restart, Yoyo };

// A handle to a tween or a sequence; all operations on a dead handle do nothing.
class Tween {
 public:
  Tween() = default;
  bool IsActive() const;   // exists and has not been killed or completed
  bool IsPlaying() const;  // active and not paused
  // Ends the tween; with complete, first jumps to its end value and runs OnComplete.
  void Kill(bool complete = false);
  Tween& SetEase(Ease e);
  // loops < 0: endless. Yoyo plays every second loop backwards.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& OnComplete(std::function<void()> fn);
  // Ends the tween when this object is destroyed.
  Tween& SetTarget(GameObject* target);
  // Runs on real time instead of game time.
  Tween& SetUpdateRealTime(bool realTime);
  // Holds the tween where it is (it stays active but is not playing) / lets it go on.
  Tween& Pause();
  Tween& Play();

  struct State;
  explicit Tween(std::shared_ptr<State> s) : s_(std::move(s)) {}
  const std::shared_ptr<State>& state() const { return s_; }

 private:
  std::shared_ptr<State> s_;
};

namespace Tweens {
Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
// Local scale of a transform to `end`.
Tween Scale(Transform& t, Vec3 end, float duration);
// Local rotation of a transform to the Euler angles `endEuler` (degrees).
Tween Rotate(Transform& t, Vec3 endEuler, float duration);
// Shakes the local scale by `punch` and returns exactly to the start value: the offset
// oscillates `vibrato` times over the duration with an amplitude that decays to 0;
// elasticity 0..1 sets how far it swings back past the start.
Tween PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10,
                 float elasticity = 1.f);
// Calls fn after `delay` seconds (of real time when realTime).
Tween DelayedCall(float delay, std::function<void()> fn, bool realTime = false);
// An empty sequence; Join adds tweens that run together, Append ones that follow.
Tween Sequence();
void Join(Tween& sequence, Tween t);
void Append(Tween& sequence, Tween t);
// Steps every tween (called by the engine).
void StepAll(float gameDt, float realDt);
// Kills every tween.
void KillAll();
int ActiveCount();
}  // namespace Tweens

// The eased fraction for t in 0..1.
float Evaluate(Ease e, float t);

}  // namespace ms
