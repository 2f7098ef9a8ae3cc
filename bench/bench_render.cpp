// Drawing the game at 1280 x 720 on the offscreen driver (Mesa's software renderer here):
// whole frames of levels 1 and 3 (update, drawing, swap and the wait for the frame before),
// the renderer alone on the same frame (finished with glFinish, so the software rasteriser's
// work is counted, and not read back), and the cost of the leaves: the renderer on level 3's
// frame with its leaves against the same frame without them, alternating in the same run, on
// level 3 as authored (12,600 leaves) and on a copy of it with 100,000, also with each of the
// ways the leaves are drawn turned off in turn; and the cost of the contact shadows on level
// 3's frame, with against without in the same run. Counters: leaves drawn and draw calls per
// frame, and the process's peak resident memory. The window must hold
// 30 fps (33.3 ms a frame) on level 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_entry.h"
#include "engine/core/world.h"
#include "engine/render/gl.h"
#include "engine/window/frontend.h"
#include "platform/json.h"
#include "platform/particles.h"
#include "bench/bench_temp.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Makes `dst` a content folder like the game's whose level 3 holds `total` leaves: its leaf
// systems scaled alike (links to everything else). "" when it cannot be made.
std::string ContentWithLevel3Leaves(int total, const fs::path& dst) {
  const fs::path src = MS_SOURCE_CONTENT_DIR;
  std::error_code ec;
  fs::create_directories(dst / "Levels", ec);
  for (const auto& e : fs::directory_iterator(src))
    if (e.path().filename() != "Levels") fs::create_directory_symlink(e.path(), dst / e.path().filename(), ec);
  for (const auto& e : fs::directory_iterator(src / "Levels"))
    if (e.path().filename() != "Level_3.json") fs::create_symlink(e.path(), dst / "Levels" / e.path().filename(), ec);
  if (ec) return "";
  ms::Json level = ms::ReadJsonFile((src / "Levels" / "Level_3.json").string());
  std::vector<ms::Json*> systems;
  int authored = 0;
  auto walk = [&](auto& self, ms::Json& o) -> void {
    if (o.contains("components"))
      for (auto& c : o["components"])
        if (c.value("type", "") == "ParticleSystem") {
          systems.push_back(&c);
          authored += c.value("emitOnPlay", 0);
        }
    if (o.contains("children"))
      for (auto& ch : o["children"]) self(self, ch);
  };
  walk(walk, level);
  if (authored <= 0) return "";
  int given = 0;
  for (size_t i = 0; i < systems.size(); ++i) {
    ms::Json& c = *systems[i];
    const int n = i + 1 == systems.size()
                      ? total - given
                      : static_cast<int>(std::lround(c.value("emitOnPlay", 0) * double(total) / authored));
    c["emitOnPlay"] = n;
    c["maxParticles"] = n;
    given += n;
  }
  std::ofstream(dst / "Levels" / "Level_3.json") << level.dump(1);
  return dst.string();
}

struct GameInWindow {
  // The data folder and the scaled content (both go after the world).
  ms::bench::TempFolder data{"render"}, content{"render_content"};
  std::unique_ptr<ms::engine::World> world;
  ms::engine::WindowFrontend* fe = nullptr;
  bool ok = false;

  // `leaves` > 0: level 3's leaf systems scaled to hold that many.
  explicit GameInWindow(int level, int leaves = 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const fs::path& dir = data.Path();
    if (level > 1) {
      // A saved game standing at the start of `level`.
      std::ofstream(dir / "prefs.json")
          << R"({"int":{"AdsConsent":1},"float":{},"string":{"MyGameSaveData":"{\"currentLevelIndex\":)" << level
          << R"(,\"currentCoins\":40,\"highestReachedLevel\":)" << level << R"(,\"fixApplied_Level2\":true}"}})";
    }
    ms::engine::WorldOptions wo;
    wo.dataDir = dir.string();
    wo.contentDir = leaves > 0 ? ContentWithLevel3Leaves(leaves, content.Path()) : MS_SOURCE_CONTENT_DIR;
    if (wo.contentDir.empty()) return;
    wo.headless = true;  // the null sound device; the window is opened below
    world = std::make_unique<ms::engine::World>(wo);
    fe = &world->Get<ms::engine::WindowFrontend>();
    ms::engine::FrontendSettings fs;
    fs.pace = false;
    fs.devicesDriveGame = false;
    std::string why;
    if (!fe->Open(fs, why)) return;
    RegisterGame();
    world->LoadSceneNow("First");
    for (int i = 0; i < 150; ++i) world->RunFrame(1.f / 30.f);  // the splash, the level, leaves settled
    ok = world->SceneName() == "Main";
  }
};

void Counters(benchmark::State& state, GameInWindow& g) {
  const auto& st = g.fe->LastRender();
  state.counters["leaves"] = st.leaves;
  state.counters["drawn"] = st.leavesDrawn;
  state.counters["draws"] = st.drawCalls;
  state.counters["peakMB"] = ms::engine::PeakResidentMegabytes();
}

// A whole frame as the window runs it: the game's update, drawing, swap, and the wait for the
// frame before to be finished.
void BM_WindowFrame(benchmark::State& state) {
  GameInWindow g(static_cast<int>(state.range(0)));
  if (!g.ok) {
    state.SkipWithError("no offscreen window or the game did not start");
    return;
  }
  for (auto _ : state) g.world->RunFrame(1.f / 30.f);
  Counters(state, g);
}
BENCHMARK(BM_WindowFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The renderer alone on the same frame, finished so that the software rasteriser's work is
// counted.
// `cpuSeconds`, when given, receives the processor time the whole process spent on it (the
// software rasteriser's threads included): unlike the time that passes, it does not grow while
// other programs on the machine hold the cores.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double RenderFinished(GameInWindow& g, double* cpuSeconds = nullptr) {
  int w = 0, h = 0;
  g.fe->GetWindow().DrawableSize(w, h);
  const double c0 = ProcessCpuSeconds();
  const auto t0 = Clock::now();
  g.fe->GetRenderer().Render(*g.world, w, h, ms::render::UiDrawOptions{});
  ms::gl::Finish();
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  if (cpuSeconds) *cpuSeconds = ProcessCpuSeconds() - c0;
  return wall;
}

void BM_RenderOnly(benchmark::State& state) {
  GameInWindow g(static_cast<int>(state.range(0)));
  if (!g.ok) {
    state.SkipWithError("no offscreen window or the game did not start");
    return;
  }
  for (auto _ : state) RenderFinished(g);
  Counters(state, g);
}
BENCHMARK(BM_RenderOnly)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The q-th quantile of `v` (0.5: the median), 0 when it is empty.
double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// Level 3 in the window with `leaves` leaves (12,600: as authored), and its leaf systems.
struct Level3WithLeaves {
  GameInWindow g;
  std::vector<ms::ParticleSystem*> systems;
  explicit Level3WithLeaves(int leaves) : g(3, leaves == 12600 ? 0 : leaves) {
    if (g.ok) ms::FindObjectsOfType(systems);
  }
};

// Level 3's frame with its leaves against the same frame without them (every leaf system
// switched off for that draw), one after the other in every iteration, the order swapped each
// time. range(0): the leaves of the level (12,600 as authored). Counter "ratio": the median of
// the iterations' with-over-without ratios, so that a burst of load from elsewhere on the
// machine, which lands on one draw of a pair, does not move it (goals: 1.5 as authored, 2 at
// 100,000); "ratio_q1" and "ratio_q3", their quartiles; with_ms and without_ms, the medians;
// "cpu_ratio", the median ratio of the processor time the two draws took.
void BM_RenderLeaves(benchmark::State& state) {
  const int leaves = static_cast<int>(state.range(0));
  Level3WithLeaves level(leaves);
  GameInWindow& g = level.g;
  const auto& systems = level.systems;
  if (!g.ok) {
    state.SkipWithError("no offscreen window or the game did not start");
    return;
  }
  double cpuWith = 0, cpuWithout = 0;
  auto without = [&] {
    for (ms::ParticleSystem* ps : systems) ps->SetEnabled(false);
    const double t = RenderFinished(g, &cpuWithout);
    for (ms::ParticleSystem* ps : systems) ps->SetEnabled(true);
    return t;
  };
  std::vector<double> withs, withouts, ratios, cpuRatios;
  ms::render::RenderStats stats;
  for (auto _ : state) {
    double w = 0, wo = 0;
    if (withs.size() % 2) {
      wo = without();
      w = RenderFinished(g, &cpuWith);
      stats = g.fe->LastRender();
    } else {
      w = RenderFinished(g, &cpuWith);
      stats = g.fe->LastRender();
      wo = without();
    }
    withs.push_back(w);
    withouts.push_back(wo);
    ratios.push_back(wo > 0 ? w / wo : 0);
    cpuRatios.push_back(cpuWithout > 0 ? cpuWith / cpuWithout : 0);
  }
  state.counters["with_ms"] = Quantile(withs, 0.5) * 1e3;
  state.counters["without_ms"] = Quantile(withouts, 0.5) * 1e3;
  state.counters["ratio"] = Quantile(ratios, 0.5);
  state.counters["ratio_q1"] = Quantile(ratios, 0.25);
  state.counters["ratio_q3"] = Quantile(ratios, 0.75);
  state.counters["cpu_ratio"] = Quantile(cpuRatios, 0.5);
  state.counters["goal"] = leaves == 12600 ? 1.5 : 2.0;
  state.counters["leaves"] = stats.leaves;
  state.counters["drawn"] = stats.leavesDrawn;
  state.counters["draws"] = stats.drawCalls;
}
BENCHMARK(BM_RenderLeaves)->Arg(12600)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// What the ways of drawing the leaves save: level 3's frame with its leaves as the renderer
// draws them, then with one way turned off at a time (the leaves drawn system by system instead
// of nearest first; the frame handed to the driver only at its end), each
// against the frame without leaves, all taking turns in every iteration. Counters: "ratio_*",
// the medians of each way's with-over-without ratios; "*_ms", the medians of the times.
void BM_RenderLeavesWays(benchmark::State& state) {
  Level3WithLeaves level(static_cast<int>(state.range(0)));
  GameInWindow& g = level.g;
  const auto& systems = level.systems;
  if (!g.ok) {
    state.SkipWithError("no offscreen window or the game did not start");
    return;
  }
  ms::render::Renderer& r = g.fe->GetRenderer();
  const char* names[] = {"without", "as_drawn", "system_by_system", "flushed_at_end"};
  constexpr int kWays = 4;
  auto draw = [&](int way) {
    for (ms::ParticleSystem* ps : systems) ps->SetEnabled(way != 0);
    r.SetLeavesNearestFirst(way != 2);
    r.SetFlushBeforeLeaves(way != 3);
    const double t = RenderFinished(g);
    for (ms::ParticleSystem* ps : systems) ps->SetEnabled(true);
    r.SetLeavesNearestFirst(true);
    r.SetFlushBeforeLeaves(true);
    return t;
  };
  std::vector<double> times[kWays], ratios[kWays];
  int turn = 0;
  for (auto _ : state) {
    double t[kWays] = {};
    for (int i = 0; i < kWays; ++i) {
      const int way = (turn + i) % kWays;
      t[way] = draw(way);
    }
    ++turn;
    for (int i = 0; i < kWays; ++i) {
      times[i].push_back(t[i]);
      ratios[i].push_back(t[0] > 0 ? t[i] / t[0] : 0);
    }
  }
  for (int i = 0; i < kWays; ++i) {
    state.counters[std::string(names[i]) + "_ms"] = Quantile(times[i], 0.5) * 1e3;
    if (i > 0) state.counters["ratio_" + std::string(names[i])] = Quantile(ratios[i], 0.5);
  }
}
BENCHMARK(BM_RenderLeavesWays)->Arg(12600)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The light's share of level 3's frame: the renderer with the props' and the held tool's
// contact shadows against the same frame without them, one after the other in every
// iteration (the sides' shading by the sun costs no draw of its own). Counters: "share", the
// shadows' part of the frame with them; "ratio", with over without, whose goal 1/0.9 is that
// share at 10 %.
void BM_RenderShadows(benchmark::State& state) {
  GameInWindow g(3);
  if (!g.ok) {
    state.SkipWithError("no offscreen window or the game did not start");
    return;
  }
  ms::render::Renderer& r = g.fe->GetRenderer();
  double with = 0, without = 0;
  int shadows = 0;
  for (auto _ : state) {
    r.SetContactShadows(true);
    with += RenderFinished(g);
    shadows = g.fe->LastRender().shadows;
    r.SetContactShadows(false);
    without += RenderFinished(g);
  }
  r.SetContactShadows(true);
  const double n = static_cast<double>(state.iterations());
  state.counters["with_ms"] = with / n * 1e3;
  state.counters["without_ms"] = without / n * 1e3;
  state.counters["share"] = with > 0 ? (with - without) / with : 0;
  state.counters["ratio"] = without > 0 ? with / without : 0;
  state.counters["goal"] = 1.0 / 0.9;
  state.counters["shadows"] = shadows;
}
BENCHMARK(BM_RenderShadows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
