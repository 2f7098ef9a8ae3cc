// Tweens: a per-world list of running tweens, stepped once a frame in the routine phase.
//
// Every tween keeps its own clock (game or real seconds since its first step). A frame adds
// the step to the clock and writes the value for that time; loops and yoyo are worked out from
// the clock, so a tween never drifts. Sequences hold their tweens themselves: a tween added to
// a sequence leaves the world's list and is driven by the sequence's clock.
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/event.h"  // world.h uses Event
#include "engine/core/world.h"

namespace ms {

namespace {
// Clock times this close to an end count as the end: steps of 1/25 s, say, sum to a hair
// under one second in float, and a 1 s tween must still end on the 25th frame.
constexpr double kEps = 1e-5;
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

struct Tween::State {
  enum class Kind { Value, Call, Sequence };
  struct Item {
    std::shared_ptr<State> tween;
    double start = 0;
    bool ended = false;  // its completion has been reported
  };

  Kind kind = Kind::Value;
  double duration = 0;  // one loop (a sequence works its own out)
  Ease ease = Ease::Linear;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool realTime = false;
  bool active = true;
  bool paused = false;
  bool started = false;
  bool nested = false;  // driven by a sequence
  double clock = 0;

  std::function<void()> capture;       // reads the start value (first step)
  std::function<void(float)> apply;    // writes the value at an eased fraction: 0 start, 1 end
  std::function<void()> call;          // a delayed call's function
  std::function<void()> onComplete;
  std::shared_ptr<Liveness> targetLife;     // SetTarget
  std::shared_ptr<Liveness> transformLife;  // the object of a transform being tweened

  std::vector<Item> items;  // a sequence's tweens
  double lastStart = 0;     // where Join places the next tween
};

namespace {

using State = Tween::State;

// The world's running tweens.
class TweenService : public engine::Service {
 public:
  void Add(std::shared_ptr<State> s) { list_.push_back(std::move(s)); }
  void StepAll(float gameDt, float realDt);
  void KillAll();
  int ActiveCount() const;

 private:
  std::vector<std::shared_ptr<State>> list_;
};

bool Gone(const std::shared_ptr<Liveness>& l) { return l && !l->alive; }

// A tween whose target (or whose transform's object) is gone ends; so does a sequence when
// one of its tweens' targets is gone.
bool TargetGone(const State& s) {
  if (Gone(s.targetLife) || Gone(s.transformLife)) return true;
  for (const State::Item& it : s.items)
    if (TargetGone(*it.tween)) return true;
  return false;
}

int LoopCount(const State& s, bool nestedUse) {
  if (s.loops < 0) return nestedUse ? 1 : -1;  // an endless tween plays once inside a sequence
  return std::max(s.loops, 1);
}

double FullDuration(const State& s, bool nestedUse);

double OneLoop(const State& s) {
  if (s.kind != State::Kind::Sequence) return s.duration;
  double d = 0;
  for (const State::Item& it : s.items) d = std::max(d, it.start + FullDuration(*it.tween, true));
  return d;
}

// The whole length over every loop; infinite when endless.
double FullDuration(const State& s, bool nestedUse) {
  const int n = LoopCount(s, nestedUse);
  const double one = OneLoop(s);
  if (n < 0) return one > 0 ? kInf : 0.0;  // an endless tween of no length just ends
  return one * n;
}

void RenderItems(State& seq, double t);

// Writes the tween's value for clock time `time` (0..full).
void Render(State& s, double time, double full) {
  if (!s.started) {
    s.started = true;
    if (s.capture) s.capture();
  }
  const double one = OneLoop(s);
  double frac;
  if (one <= 0 || time >= full) {
    // The very end: a yoyo with an even number of loops ends where it began.
    const int n = LoopCount(s, s.nested);
    frac = (s.loopType == LoopType::Yoyo && n > 0 && n % 2 == 0) ? 0.0 : 1.0;
  } else {
    const double x = std::max(time, 0.0) / one;
    const double k = std::floor(x);
    frac = x - k;
    if (s.loopType == LoopType::Yoyo && static_cast<long long>(k) % 2 == 1) frac = 1.0 - frac;
  }
  const float e = Evaluate(s.ease, static_cast<float>(frac));
  if (s.kind == State::Kind::Value) {
    if (s.apply) s.apply(e);
  } else if (s.kind == State::Kind::Sequence) {
    RenderItems(s, e >= 1.f ? one : static_cast<double>(e) * one);
  }
}

void Deactivate(State& s) {
  s.active = false;
  for (State::Item& it : s.items) Deactivate(*it.tween);
}

void RunCompletion(State& s) {
  // Copies: a callback may replace the tween's own callbacks.
  auto call = s.call;
  auto done = s.onComplete;
  if (call) call();
  if (done) done();
}

void Complete(State& s) {
  Deactivate(s);
  RunCompletion(s);
}

void RenderItems(State& seq, double t) {
  for (State::Item& it : seq.items) {
    State& c = *it.tween;
    if (!c.active) continue;
    const double cf = FullDuration(c, true);
    double lt = t - it.start;
    if (lt < 0) {
      if (!c.started) continue;  // not reached yet: its start value is read when it is
      lt = 0;
    }
    if (lt >= cf - kEps) lt = cf;
    Render(c, lt, cf);
    if (lt >= cf && !it.ended) {
      it.ended = true;
      RunCompletion(c);
    }
  }
}

void StepOne(State& s, float gameDt, float realDt) {
  if (!s.active || s.nested) return;
  if (TargetGone(s)) {
    Deactivate(s);
    return;
  }
  if (s.paused) return;
  s.clock += s.realTime ? realDt : gameDt;
  const double full = FullDuration(s, false);
  if (s.clock >= full - kEps) {
    Render(s, full, full);
    Complete(s);
  } else {
    Render(s, s.clock, full);
  }
}

// Drops an ended tween's functions and tweens, so that a handle captured by its own callback
// does not keep it alive for ever. Runs only between steps, never inside a callback.
void Release(State& s) {
  s.capture = nullptr;
  s.apply = nullptr;
  s.call = nullptr;
  s.onComplete = nullptr;
  for (State::Item& it : s.items) Release(*it.tween);
  s.items.clear();
}

void TweenService::StepAll(float gameDt, float realDt) {
  // Tweens made by callbacks during this walk are appended past `n`: they first step next frame.
  const size_t n = list_.size();
  for (size_t i = 0; i < n; ++i) {
    State* s = list_[i].get();  // the State stays put even if list_ grows
    StepOne(*s, gameDt, realDt);
  }
  std::erase_if(list_, [](const std::shared_ptr<State>& s) {
    if (!s->active) Release(*s);
    return !s->active || s->nested;
  });
}

void TweenService::KillAll() {
  for (auto& s : list_) Deactivate(*s);
}

int TweenService::ActiveCount() const {
  int n = 0;
  for (auto& s : list_) n += (s->active && !s->nested) ? 1 : 0;
  return n;
}

TweenService& WorldTweens() { return engine::World::Current().Get<TweenService>(); }

Tween Make(std::shared_ptr<State> s) {
  WorldTweens().Add(s);
  return Tween(std::move(s));
}

std::shared_ptr<State> NewValue(double duration) {
  auto s = std::make_shared<State>();
  s->kind = State::Kind::Value;
  s->duration = std::max(duration, 0.0);
  return s;
}

// Per-axis shortest turn from a to b, in degrees (-180, 180].
float DeltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d <= -180.f) d += 360.f;
  return d;
}

// The punch offset's shape over t in 0..1: `vibrato` swings whose size falls off to 0 at the
// end; the swings back past the start are scaled by elasticity.
float PunchCurve(float t, int vibrato, float elasticity) {
  const float w = std::sin(2.f * math::kPi * static_cast<float>(vibrato) * t);
  const float swing = w >= 0 ? w : w * elasticity;
  return (1.f - t) * swing;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Easing.

float Evaluate(Ease e, float t) {
  if (!(t > 0.f)) return 0.f;
  if (t >= 1.f) return 1.f;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InOutSine: return -(std::cos(math::kPi * t) - 1.f) / 2.f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
  }
  return t;
}

// ---------------------------------------------------------------------------------------------
// The handle.

bool Tween::IsActive() const { return s_ && s_->active; }
bool Tween::IsPlaying() const { return s_ && s_->active && !s_->paused; }

void Tween::Kill(bool complete) {
  if (!s_ || !s_->active) return;
  if (!complete) {
    Deactivate(*s_);
    return;
  }
  State& s = *s_;
  if (!TargetGone(s)) {
    double full = FullDuration(s, s.nested);
    if (std::isinf(full)) full = OneLoop(s);  // endless: the end of a forward loop
    Render(s, full, full);
  }
  Complete(s);
}

Tween& Tween::SetEase(Ease e) {
  if (s_) s_->ease = e;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (s_) {
    s_->loops = loops == 0 ? 1 : loops;
    s_->loopType = type;
  }
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (s_) s_->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::SetTarget(GameObject* target) {
  if (s_) s_->targetLife = target ? target->Life() : nullptr;
  return *this;
}
Tween& Tween::SetUpdateRealTime(bool realTime) {
  if (s_) s_->realTime = realTime;
  return *this;
}
Tween& Tween::Pause() {
  if (s_) s_->paused = true;
  return *this;
}
Tween& Tween::Play() {
  if (s_) s_->paused = false;
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Making tweens.

namespace Tweens {

Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  auto s = NewValue(duration);
  auto start = std::make_shared<float>(0.f);
  s->capture = [get = std::move(get), start] { *start = get ? get() : 0.f; };
  s->apply = [set = std::move(set), start, end](float e) {
    if (!set) return;
    if (e >= 1.f) set(end);
    else if (e <= 0.f) set(*start);
    else set(*start + (end - *start) * e);
  };
  return Make(std::move(s));
}

Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  auto s = NewValue(duration);
  auto start = std::make_shared<Vec3>(0.f);
  s->capture = [get = std::move(get), start] { *start = get ? get() : Vec3(0.f); };
  s->apply = [set = std::move(set), start, end](float e) {
    if (!set) return;
    if (e >= 1.f) set(end);
    else if (e <= 0.f) set(*start);
    else set(*start + (end - *start) * e);
  };
  return Make(std::move(s));
}

Tween Scale(Transform& t, Vec3 end, float duration) {
  auto s = NewValue(duration);
  s->transformLife = t.Object().Life();
  Transform* tr = &t;
  auto start = std::make_shared<Vec3>(1.f);
  auto life = s->transformLife;
  s->capture = [tr, start, life] {
    if (life->alive) *start = tr->LocalScale();
  };
  s->apply = [tr, start, end, life](float e) {
    if (!life->alive) return;
    if (e >= 1.f) tr->SetLocalScale(end);
    else if (e <= 0.f) tr->SetLocalScale(*start);
    else tr->SetLocalScale(*start + (end - *start) * e);
  };
  return Make(std::move(s));
}

Tween Rotate(Transform& t, Vec3 endEuler, float duration) {
  auto s = NewValue(duration);
  s->transformLife = t.Object().Life();
  Transform* tr = &t;
  struct From {
    Quat rotation{1, 0, 0, 0};
    Vec3 euler{0};
    Vec3 delta{0};  // the shorter way round, per axis
  };
  auto from = std::make_shared<From>();
  auto life = s->transformLife;
  s->capture = [tr, from, endEuler, life] {
    if (!life->alive) return;
    from->rotation = tr->LocalRotation();
    from->euler = tr->LocalEulerAngles();
    from->delta = Vec3(DeltaAngle(from->euler.x, endEuler.x), DeltaAngle(from->euler.y, endEuler.y),
                       DeltaAngle(from->euler.z, endEuler.z));
  };
  s->apply = [tr, from, endEuler, life](float e) {
    if (!life->alive) return;
    if (e >= 1.f) tr->SetLocalEulerAngles(endEuler);
    else if (e <= 0.f) tr->SetLocalRotation(from->rotation);
    else tr->SetLocalEulerAngles(from->euler + from->delta * e);
  };
  return Make(std::move(s));
}

Tween PunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  auto s = NewValue(duration);
  s->transformLife = t.Object().Life();
  Transform* tr = &t;
  auto start = std::make_shared<Vec3>(1.f);
  auto life = s->transformLife;
  vibrato = std::max(vibrato, 1);
  elasticity = math::Clamp01(elasticity);
  s->capture = [tr, start, life] {
    if (life->alive) *start = tr->LocalScale();
  };
  s->apply = [tr, start, punch, vibrato, elasticity, life](float e) {
    if (!life->alive) return;
    if (e <= 0.f || e >= 1.f) tr->SetLocalScale(*start);  // both ends: exactly the start
    else tr->SetLocalScale(*start + punch * PunchCurve(e, vibrato, elasticity));
  };
  return Make(std::move(s));
}

Tween DelayedCall(float delay, std::function<void()> fn, bool realTime) {
  auto s = std::make_shared<State>();
  s->kind = State::Kind::Call;
  s->duration = std::max(static_cast<double>(delay), 0.0);
  s->call = std::move(fn);
  s->realTime = realTime;
  return Make(std::move(s));
}

Tween Sequence() {
  auto s = std::make_shared<State>();
  s->kind = State::Kind::Sequence;
  return Make(std::move(s));
}

namespace {
bool CanAdd(const Tween& sequence, const Tween& t) {
  const auto& q = sequence.state();
  const auto& c = t.state();
  return q && c && q != c && q->kind == State::Kind::Sequence && !c->nested;
}
}  // namespace

void Join(Tween& sequence, Tween t) {
  if (!CanAdd(sequence, t)) return;
  State& q = *sequence.state();
  t.state()->nested = true;
  q.items.push_back(State::Item{t.state(), q.lastStart, false});
}

void Append(Tween& sequence, Tween t) {
  if (!CanAdd(sequence, t)) return;
  State& q = *sequence.state();
  const double at = OneLoop(q);
  t.state()->nested = true;
  q.items.push_back(State::Item{t.state(), at, false});
  q.lastStart = at;
}

void StepAll(float gameDt, float realDt) {
  if (!engine::World::HasCurrent()) return;
  if (auto* s = engine::World::Current().Find<TweenService>()) s->StepAll(gameDt, realDt);
}

void KillAll() {
  if (!engine::World::HasCurrent()) return;
  if (auto* s = engine::World::Current().Find<TweenService>()) s->KillAll();
}

int ActiveCount() {
  if (!engine::World::HasCurrent()) return 0;
  auto* s = engine::World::Current().Find<TweenService>();
  return s ? s->ActiveCount() : 0;
}

}  // namespace Tweens
}  // namespace ms
