// The browser's pixel scale: fewer pixels when frames come too slow, more again once they hold
// the target, never below the floor, and no see-saw between a size that holds and one that
// does not.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/window/pixel_scale.h"

namespace {

using ms::engine::PixelScale;

// Frames of a machine whose frame time grows with the pixels drawn: `fullMs` at scale 1 and
// the share of it that does not depend on the pixels. Returns the scales seen, one per frame.
std::vector<double> Play(PixelScale& ps, int frames, const std::function<double(double)>& frameMs) {
  std::vector<double> seen;
  for (int i = 0; i < frames; ++i) {
    ps.AddFrame(frameMs(ps.Scale()));
    seen.push_back(ps.Scale());
  }
  return seen;
}

// Pixels cost in proportion to their count (the scale applies to both sides of the canvas).
std::function<double(double)> FillBound(double fullMs, double fixedMs) {
  return [=](double s) { return fixedMs + (fullMs - fixedMs) * s * s; };
}

int Changes(const std::vector<double>& seen) {
  int n = 0;
  for (size_t i = 1; i < seen.size(); ++i) n += seen[i] != seen[i - 1];
  return n;
}

TEST(PixelScale, SlowFramesDrawFewerPixelsUntilTheTargetHolds) {
  struct Case {
    const char* what;
    double fullMs, fixedMs;
    double minScale, maxScale;  // where it settles
  };
  const Case cases[] = {
      {"frames that hold the target keep every pixel", 30, 5, 1.0, 1.0},
      {"twice too slow, all of it fill", 66, 0, 0.6, 0.76},
      {"half again too slow", 50, 10, 0.6, 0.85},
      // At 0.8 its frames take 35 ms, 28.5 fps: that size misses the target and is left.
      {"a size a few per cent too slow is left for one that holds the target", 48, 12, 0.6, 0.78},
      {"too slow at any size stops at the floor", 120, 60, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    PixelScale ps;
    const std::vector<double> seen = Play(ps, 3000, FillBound(c.fullMs, c.fixedMs));
    EXPECT_GE(ps.Scale(), c.minScale - 1e-9) << c.what;
    EXPECT_LE(ps.Scale(), c.maxScale + 1e-9) << c.what;
    EXPECT_GE(*std::min_element(seen.begin(), seen.end()), 0.5 - 1e-9) << c.what << ": never below the floor";
    // Settled: over the last 2000 frames (more than a minute) the size changes seldom.
    EXPECT_LE(Changes(std::vector<double>(seen.end() - 2000, seen.end())), 12) << c.what;
  }
}

TEST(PixelScale, ASizeThatFailedIsTriedLessAndLessOften) {
  // Holds the target up to 0.7 of the pixels, too slow above: every try above 0.7 fails.
  PixelScale ps;
  const std::vector<double> seen = Play(ps, 9000, [](double s) { return s > 0.7 ? 45.0 : 30.0; });
  std::vector<int> tries;  // frames at which the scale rose above 0.7
  for (size_t i = 1; i < seen.size(); ++i)
    if (seen[i] > 0.7 && seen[i - 1] <= 0.7) tries.push_back(static_cast<int>(i));
  ASSERT_GE(tries.size(), 4u);
  for (size_t i = 2; i < tries.size(); ++i) {
    const int gap = tries[i] - tries[i - 1], before = tries[i - 1] - tries[i - 2];
    if (before >= 64 * 15) break;  // the longest wait reached
    EXPECT_GT(gap, before) << "the wait grows after each failed try (try " << i << ")";
  }
  EXPECT_LT(tries.size(), 16u) << "five minutes of frames: not a see-saw";
  EXPECT_LE(ps.Scale(), 0.7 * 1.12) << "it stays at a size that holds";
  // Settled at the largest notch that holds, a failed try goes back to it, not below it: a
  // try is one change up and one back.
  const auto settled = seen.begin() + tries[0];  // the first try up from a size that holds
  const double holds = *(settled - 1);
  EXPECT_GT(holds, 0.7 / 1.12) << "the largest notch at or under 0.7";
  EXPECT_DOUBLE_EQ(*std::min_element(settled, seen.end()), holds) << "a failed try goes back to the size that held";
  EXPECT_EQ(Changes(std::vector<double>(settled - 1, seen.end())), 2 * static_cast<int>(tries.size()));
}

TEST(PixelScale, ComesBackToFullPixelsWhenTheLoadGoes) {
  PixelScale ps;
  Play(ps, 300, [](double) { return 80.0; });  // a heavy moment
  ASSERT_LT(ps.Scale(), 0.6);
  Play(ps, 600, [](double) { return 33.3; });  // 20 s of frames on time
  EXPECT_DOUBLE_EQ(ps.Scale(), 1.0);
}

TEST(PixelScale, PausesAndPinsAreNotFrameTimes) {
  PixelScale ps;
  Play(ps, 200, [](double) { return 2000.0; });  // the page blocked (a long script, a hidden tab)
  EXPECT_DOUBLE_EQ(ps.Scale(), 1.0) << "gaps longer than a frame could take say nothing of the pixels";
  Play(ps, 200, [](double) { return 0.0; });
  EXPECT_DOUBLE_EQ(ps.Scale(), 1.0);

  ps.Pin(0.3);
  EXPECT_DOUBLE_EQ(ps.Scale(), 0.5) << "a pin stays within the floor";
  Play(ps, 300, [](double) { return 33.3; });
  EXPECT_DOUBLE_EQ(ps.Scale(), 0.5) << "pinned: frames on time do not raise it";
  ps.Pin(0);
  Play(ps, 600, [](double) { return 33.3; });
  EXPECT_DOUBLE_EQ(ps.Scale(), 1.0) << "unpinned, it adapts again";
}

}  // namespace
