// Tweens: timing against fixed frame steps, easing, loops, punch, sequences, kill, targets,
// delayed calls on game and real time.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/event.h"
#include "engine/core/world.h"
#include "platform/tween.h"
#include "frame_step.h"

namespace ms {
namespace {


// Steps a world of its own by fixed frames and checks what the tweens have written after an exact
// number of them. Many tests build a tween with ValueTween, which moves value and bumps reads and
// completions, then advance with Frames and compare; others tween the transforms of objects they
// create. Time passes only when a frame is run, so frame counts stand for durations: at kStep, 30
// frames make one second. The curve checks in EaseTest need no world and call Evaluate directly.
class TweenTest : public ::testing::Test {
 protected:
  void Frames(int n, float dt = kStep) {
    for (int i = 0; i < n; ++i) world.RunFrame(dt);
  }
  // A float property with a getter that counts its reads.
  float value = 0;
  int reads = 0;
  int completions = 0;
  // The start is whatever value holds at the first step, so set value before running a frame. The
  // lambdas capture this and work on the fixture's own fields.
  Tween ValueTween(float end, float duration) {
    return Tweens::To([this] { ++reads; return value; }, [this](float v) { value = v; }, end,
                      duration)
        .OnComplete([this] { ++completions; });
  }
  // Declared last, so it is destroyed first, while the fields that tween callbacks reach through
  // this still exist.
  engine::World world;
};

TEST_F(TweenTest, LinearSecondAtThirtyFpsEndsExactlyOnFrameThirty) {
  value = 2;
  Tween t = ValueTween(12, 1);
  EXPECT_EQ(reads, 0);  // the start value is read on the first step
  Frames(1);
  EXPECT_EQ(reads, 1);
  // One step covers 1/30 of the range of 10: 2 + 0.333 = 2.333.
  EXPECT_NEAR(value, 2 + 10 * kStep, 1e-5);
  Frames(14);
  EXPECT_NEAR(value, 7, 1e-4);
  Frames(14);  // frame 29
  EXPECT_LT(value, 12);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(t.IsActive());
  Frames(1);  // frame 30
  // Compared exactly: the last step has to write the end value itself, with no rounding left over.
  EXPECT_EQ(value, 12.f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  Frames(30);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, EndsOnTheLastFrameForOtherRates) {
  // 1/25 s sums to a little under 1 s in float: the 25th frame must still end the tween.
  for (int fps : {25, 60, 144}) {
    SCOPED_TRACE(fps);
    completions = 0;
    value = 0;
    ValueTween(1, 1);
    // One frame short must not complete, so any allowance for rounding has to stay below a single
    // frame, even at 1/144 s.
    Frames(fps - 1, 1.f / fps);
    EXPECT_EQ(completions, 0);
    Frames(1, 1.f / fps);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(value, 1.f);
  }
}

TEST(EaseTest, Curves) {
  struct Case {
    Ease e;
    float t, expect;
  };
  // By hand at 0.25: InOutSine is (1 - cos 45°) / 2 = 0.1464, InQuad is 0.25² = 0.0625, OutQuad is
  // 1 - 0.75² = 0.4375. The last two rows feed times outside 0..1, which must clamp to the ends.
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},     {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InQuad, 0.25f, 0.0625f},
      {Ease::OutQuad, 0.25f, 0.4375f},  {Ease::InOutSine, -1.f, 0.f},
      {Ease::OutQuad, 2.f, 1.f},
  };
  for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.e, c.t), c.expect, 1e-6) << c.t;
  for (Ease e : {Ease::Linear, Ease::InOutSine, Ease::InQuad, Ease::OutQuad}) {
    EXPECT_EQ(Evaluate(e, 0), 0.f);
    EXPECT_EQ(Evaluate(e, 1), 1.f);
  }
}

TEST_F(TweenTest, InOutSineTweenIsHalfwayAtHalfTime) {
  ValueTween(8, 1).SetEase(Ease::InOutSine);
  Frames(5);
  // At 5/30 s the sine curve gives about 0.067 of the way, or 0.54, where a linear tween would be
  // at 1.33.
  EXPECT_LT(value, 8 * 5 * kStep);  // slow start
  Frames(10);
  EXPECT_NEAR(value, 4, 1e-4);
  Frames(15);
  EXPECT_EQ(value, 8.f);
}

TEST_F(TweenTest, YoyoEndlessGoesBackAndForth) {
  Vec3 v(0);
  Tween t = Tweens::To([&] { return v; }, [&](Vec3 x) { v = x; }, Vec3(1, 2, 3), 1)
                .SetLoops(-1, LoopType::Yoyo)
                .OnComplete([&] { ++completions; });
  struct Mark {
    int frame;
    float x;
  };
  // The marks are absolute frames while Frames takes a count, so this holds how many have already
  // run. Each leg lasts 30 frames; frame 600 ends the 20th leg, an even number, so the value is
  // back at 0.
  int at = 0;
  for (Mark m : {Mark{15, 0.5f}, Mark{30, 1}, Mark{45, 0.5f}, Mark{60, 0}, Mark{75, 0.5f},
                 Mark{90, 1}, Mark{600, 0}}) {
    Frames(m.frame - at);
    at = m.frame;
    EXPECT_NEAR(v.x, m.x, 1e-4) << "frame " << m.frame;
    EXPECT_NEAR(v.z, 3 * m.x, 3e-4) << "frame " << m.frame;
  }
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, FiniteLoops) {
  struct Case {
    LoopType type;
    float atFrame45, end;
  };
  // Frame 45 is halfway through the second loop, where both types read 5: Restart is climbing from
  // 0 to 10 again, Yoyo is coming down from 10 to 0. Only the end value tells them apart.
  for (Case c : {Case{LoopType::Restart, 5, 10}, Case{LoopType::Yoyo, 5, 0}}) {
    value = 0;
    completions = 0;
    ValueTween(10, 1).SetLoops(2, c.type);
    Frames(45);
    EXPECT_NEAR(value, c.atFrame45, 1e-3);
    Frames(14);
    // Frame 59: the end of the first loop at frame 30 must not have counted as a completion.
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(value, c.end);
  }
}

TEST_F(TweenTest, PunchScaleSwingsAndReturnsExactlyToStart) {
  struct Case {
    Vec3 start;
    float elasticity;
  };
  for (Case c : {Case{Vec3(1), 1.f}, Case{Vec3(1.3f, 0.7f, 2.1f), 1.f}, Case{Vec3(1), 0.f}}) {
    SCOPED_TRACE(c.elasticity);
    GameObject* icon = CreateObject("Icon");
    Transform& tr = icon->GetTransform();
    tr.SetLocalScale(c.start);
    completions = 0;
    Tween t = Tweens::PunchScale(tr, Vec3(0.2f, 0.2f, 0), 0.25f, 5, c.elasticity)
                  .OnComplete([&] { ++completions; });
    float hi = -1e9f, lo = 1e9f;
    int signChanges = 0;
    float prev = 0;
    const float dt = 1 / 600.f;
    // The 0.25 s punch is 150 of these steps. The loop stops after 149, so the tween is still
    // active below, and the two frames that follow leave room for rounding in the summed time.
    for (int i = 0; i < 149; ++i) {
      world.RunFrame(dt);
      const float off = tr.LocalScale().x - c.start.x;
      hi = std::max(hi, off);
      lo = std::min(lo, off);
      // The first sample is skipped because prev holds no real offset yet.
      if ((off > 0) != (prev > 0) && i > 0) ++signChanges;
      prev = off;
      EXPECT_EQ(tr.LocalScale().z, c.start.z);  // no punch on z
    }
    EXPECT_GT(hi, 0.15f);  // the first swing goes near the full punch
    if (c.elasticity > 0) {
      EXPECT_LT(lo, -0.1f);  // and swings back past the start
      EXPECT_GE(signChanges, 8);  // five oscillations
    } else {
      EXPECT_GE(lo, -1e-6f);  // no elasticity: never below the start
    }
    EXPECT_TRUE(t.IsActive());
    Frames(2, dt);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tr.LocalScale(), c.start);  // exactly
  }
}

TEST_F(TweenTest, SequenceJoinRunsTogetherAppendRunsAfter) {
  GameObject* button = CreateObject("Button");
  Transform& tr = button->GetTransform();
  Tween seq = Tweens::Sequence();
  Tweens::Join(seq, Tweens::Scale(tr, Vec3(2), 1));
  Tweens::Join(seq, Tweens::Rotate(tr, Vec3(0, 0, 90), 0.5f));
  // The longer joined tween lasts 1 s, so this one runs from frame 30 to frame 45.
  Tweens::Append(seq, ValueTween(1, 0.5f));  // starts when the joined pair has ended
  int seqDone = 0;
  seq.OnComplete([&] { ++seqDone; });

  Frames(15);
  EXPECT_NEAR(tr.LocalScale().x, 1.5f, 1e-4);
  // The half-second rotation is already done while the scale is only halfway.
  EXPECT_NEAR(tr.LocalEulerAngles().z, 90, 1e-3);
  EXPECT_EQ(reads, 0);  // the appended tween has not started
  EXPECT_EQ(Tweens::ActiveCount(), 1);  // the sequence holds its tweens
  Frames(15);
  EXPECT_EQ(tr.LocalScale(), Vec3(2));
  EXPECT_LT(value, 0.01f);  // the appended tween begins here
  Frames(1);
  EXPECT_EQ(reads, 1);
  EXPECT_NEAR(value, 2 * kStep, 1e-4);
  Frames(13);
  EXPECT_EQ(seqDone, 0);
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(value, 1.f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(seqDone, 1);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, YoyoSequenceWobblesUntilKilled) {
  GameObject* button = CreateObject("Button");
  Transform& tr = button->GetTransform();
  Tween seq = Tweens::Sequence();
  Tweens::Join(seq, Tweens::Scale(tr, Vec3(1.1f), 1).SetEase(Ease::InOutSine));
  Tweens::Join(seq, Tweens::Rotate(tr, Vec3(0, 0, 5), 1).SetEase(Ease::InOutSine));
  // The loop is set on the sequence, so scale and rotation reverse together.
  seq.SetLoops(-1, LoopType::Yoyo);
  Frames(30);
  EXPECT_NEAR(tr.LocalScale().y, 1.1f, 1e-5);
  EXPECT_NEAR(tr.LocalEulerAngles().z, 5, 1e-3);
  Frames(30);
  EXPECT_NEAR(tr.LocalScale().y, 1.f, 1e-5);
  // Frame 100 lies 10 frames into the fourth leg, so the kill lands in mid-swing and the scale
  // must stay there.
  Frames(40);
  EXPECT_TRUE(seq.IsActive());
  seq.Kill();
  const Vec3 held = tr.LocalScale();
  Frames(10);
  EXPECT_EQ(tr.LocalScale(), held);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, RotateTakesTheShortWayRound) {
  struct Case {
    float from, to, halfway;
  };
  for (Case c : {Case{350, 10, 0}, Case{10, 350, 0}, Case{30, 90, 60}}) {
    SCOPED_TRACE(c.from);
    GameObject* o = CreateObject("Dial");
    Transform& tr = o->GetTransform();
    tr.SetLocalEulerAngles(Vec3(0, c.from, 0));
    Tweens::Rotate(tr, Vec3(0, c.to, 0), 1);
    Frames(15);
    const float y = tr.LocalEulerAngles().y;
    // Wraps the difference into -180..180 before comparing, so 359.999 against 0 counts as 0.001
    // off and not as nearly a full turn.
    EXPECT_LT(std::abs(math::Repeat360(y - c.halfway + 180) - 180), 1e-2f) << y;
    Frames(15);
    EXPECT_NEAR(tr.LocalEulerAngles().y, c.to, 1e-3);
  }
}

TEST_F(TweenTest, KillWithAndWithoutComplete) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    value = 0;
    completions = 0;
    Tween t = ValueTween(10, 1);
    Frames(6);
    const float mid = value;
    t.Kill(complete);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(value, complete ? 10.f : mid);
    EXPECT_EQ(completions, complete ? 1 : 0);
    t.Kill(true);  // a dead handle does nothing
    Frames(40);
    EXPECT_EQ(value, complete ? 10.f : mid);
    EXPECT_EQ(completions, complete ? 1 : 0);
  }
  Tween none;
  none.Kill(true);
  EXPECT_FALSE(none.IsActive());
}

TEST_F(TweenTest, DestroyedTargetEndsWithoutCompleting) {
  GameObject* model = CreateObject("Model");
  GameObject* owner = CreateObject("Owner");
  int scaleDone = 0;
  Tween scale = Tweens::Scale(model->GetTransform(), Vec3(3), 1).OnComplete([&] { ++scaleDone; });
  // This tween only knows a getter and a setter, so SetTarget is what ties its life to owner. The
  // scale tween above needs no such call.
  Tween targeted = ValueTween(10, 1).SetTarget(owner);
  Frames(10);
  Destroy(model);
  Destroy(owner);
  Frames(2);
  EXPECT_FALSE(scale.IsActive());
  EXPECT_FALSE(targeted.IsActive());
  const float held = value;
  Frames(40);
  EXPECT_EQ(value, held);
  EXPECT_EQ(scaleDone, 0);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayedCallOnGameOrRealTime) {
  struct Case {
    bool realTime;
    int firesOnFrame;
  };
  // Game steps of 1/30 s, real steps of 1/10 s: 1 s of real time passes in 10 frames.
  for (Case c : {Case{false, 30}, Case{true, 10}}) {
    SCOPED_TRACE(c.realTime);
    int calls = 0;
    Tween t = Tweens::DelayedCall(1.f, [&] { ++calls; }, c.realTime);
    for (int f = 1; f <= 40; ++f) {
      world.RunFrame(kStep, 0.1f);
      EXPECT_EQ(calls, f >= c.firesOnFrame ? 1 : 0) << "frame " << f;
    }
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, RealTimeTweenFollowsRealSteps) {
  ValueTween(1, 1).SetUpdateRealTime(true);
  // The game step is 0, so only the real steps can move the value: 5 × 0.1 s is half of the
  // second.
  for (int i = 0; i < 5; ++i) world.RunFrame(0, 0.1f);
  EXPECT_NEAR(value, 0.5f, 1e-5);
}

TEST_F(TweenTest, TweensMadeDuringAStepStartNextFrame) {
  float second = 0;
  int secondReads = 0;
  Tweens::DelayedCall(0.1f, [&] {
    // The returned handle is dropped at once, yet the tween must still run.
    Tweens::To([&] { ++secondReads; return second; }, [&](float v) { second = v; }, 1, 1);
  });
  Frames(3);  // the call runs on frame 3
  EXPECT_EQ(secondReads, 0);
  EXPECT_EQ(second, 0.f);
  Frames(1);
  EXPECT_EQ(secondReads, 1);
  EXPECT_NEAR(second, kStep, 1e-6);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  Tween t = ValueTween(1, 1);
  Frames(3);
  t.Pause();
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  const float held = value;
  Frames(10);
  EXPECT_EQ(value, held);
  t.Play();
  EXPECT_TRUE(t.IsPlaying());
  // 3 + 27 makes the full 30 frames; the ten paused ones do not count.
  Frames(27);
  EXPECT_EQ(value, 1.f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EndedTweenIsFreedEvenIfItsCallbackHoldsIt) {
  // Weak pointers watch the states without keeping them alive. Each callback below holds a handle
  // to its own tween, a cycle that is broken only if the callback is let go when the tween ends or
  // is killed.
  std::weak_ptr<Tween::State> done, killed;
  {
    Tween a = ValueTween(1, 0.1f);
    a.OnComplete([a] {});  // the handle inside its own callback
    done = a.state();
    Tween b = Tweens::DelayedCall(5, [] {});
    b.OnComplete([b] {});
    killed = b.state();
    b.Kill();
  }
  Frames(4);
  EXPECT_TRUE(done.expired());
  EXPECT_TRUE(killed.expired());
}

TEST_F(TweenTest, KillAll) {
  Tween a = ValueTween(1, 1);
  Tween b = Tweens::DelayedCall(0.5f, [&] { ++completions; });
  EXPECT_EQ(Tweens::ActiveCount(), 2);
  Tweens::KillAll();
  EXPECT_FALSE(a.IsActive());
  EXPECT_FALSE(b.IsActive());
  // Runs past both due times, 0.5 s and 1 s, to show that neither tween fires late.
  Frames(30);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace ms
