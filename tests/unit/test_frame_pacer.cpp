// The browser build's frames: which of the display's calls run a game frame, so that the game
// keeps its target rate on any display, however the calls jitter, and never goes above it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/window/frame_pacer.h"

namespace {

using ms::engine::FramePacer;

// The times of the display's calls over `seconds`: one per `refreshMs`, each off by up to
// `jitterMs` either way (the same pseudo-random offsets every run), with an optional pause.
std::vector<double> Calls(double refreshMs, double jitterMs, double seconds, double pauseAtMs = -1, double pauseMs = 0) {
  std::vector<double> t;
  std::uint32_t r = 12345;
  for (double at = 0; at < seconds * 1000; at += refreshMs) {
    r = r * 1664525u + 1013904223u;
    const double off = jitterMs * ((r >> 8) / double(1u << 24) * 2 - 1);
    const double shift = pauseAtMs >= 0 && at >= pauseAtMs ? pauseMs : 0;
    t.push_back(at + off + shift);
  }
  return t;
}

std::vector<double> FramesRun(FramePacer& p, const std::vector<double>& calls) {
  std::vector<double> frames;
  for (const double t : calls)
    if (p.Due(t)) frames.push_back(t);
  return frames;
}

// The most frames in any second.
int MostInASecond(const std::vector<double>& frames) {
  int most = 0;
  for (size_t i = 0, j = 0; i < frames.size(); ++i) {
    while (frames[i] - frames[j] >= 1000) ++j;
    most = std::max(most, static_cast<int>(i - j + 1));
  }
  return most;
}

TEST(FramePacer, TheGameKeepsItsTargetOnAnyDisplayAndNeverGoesAboveIt) {
  struct Case {
    const char* what;
    double refreshMs, jitterMs, targetFps;
    double minFps, maxFps;
  };
  const Case cases[] = {
      {"60 Hz, calls on time", 1000.0 / 60, 0, 30, 29.9, 30.1},
      {"60 Hz, calls up to 6 ms early or late", 1000.0 / 60, 6, 30, 29.6, 30.1},
      {"90 Hz", 1000.0 / 90, 1, 30, 29.6, 30.1},
      {"120 Hz", 1000.0 / 120, 1, 30, 29.6, 30.1},
      {"144 Hz", 1000.0 / 144, 1, 30, 29.6, 30.1},
      {"a 60 fps target on a 60 Hz display runs in every call", 1000.0 / 60, 3, 60, 59.5, 60.1},
      {"a 60 fps target on 120 Hz", 1000.0 / 120, 1, 60, 59.5, 60.1},
      // The calls come as slowly as the machine draws: every one runs a frame.
      {"a machine that takes 37 ms a frame", 37, 2, 30, 26.9, 27.1},
  };
  for (const Case& c : cases) {
    FramePacer p(1000.0 / c.targetFps);
    const double seconds = 20;
    const std::vector<double> frames = FramesRun(p, Calls(c.refreshMs, c.jitterMs, seconds));
    const double fps = static_cast<double>(frames.size()) / seconds;
    EXPECT_GE(fps, c.minFps) << c.what;
    EXPECT_LE(fps, c.maxFps) << c.what;
    EXPECT_LE(MostInASecond(frames), static_cast<int>(c.targetFps) + 1) << c.what << ": never above the target in any second";
  }
}

// After a pause (the page hidden, the tab blocked) the frames go on at the target: the game
// does not run a frame in every call to make up for the ones it did not have.
TEST(FramePacer, AfterAPauseTheFramesGoOnAtTheTargetWithoutCatchingUp) {
  for (const double pauseMs : {50.0, 400.0, 3000.0}) {
    FramePacer p(1000.0 / 30);
    const std::vector<double> frames = FramesRun(p, Calls(1000.0 / 60, 2, 10, 5000, pauseMs));
    EXPECT_LE(MostInASecond(frames), 31) << "a pause of " << pauseMs << " ms";
    int after = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
      if (frames[i] < 5000 + pauseMs) continue;
      ++after;
      EXPECT_GT(frames[i] - frames[i - 1], 20.0) << "frames back to back " << i << " after a pause of " << pauseMs << " ms";
    }
    EXPECT_GE(after, 148) << "the frames go on after a pause of " << pauseMs << " ms";
  }
}

}  // namespace
