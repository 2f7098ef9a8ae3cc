// Drawing the game at 1280 x 720 on the offscreen driver (Mesa's software renderer here):
// whole frames of levels 1 and 3 (update, drawing, swap and the wait for the frame before),
// the renderer alone on the same frame (finished with glFinish, so the software rasteriser's
// work is counted, and not read back), and the cost of the leaves: the renderer on level 3's
// frame with its leaves against the same frame without them, alternating in the same run, on
// level 3 as authored (12,600 leaves) and on a copy of it with 100,000; and the cost of the
// contact shadows on level 3's frame, with against without in the same run. Counters: leaves drawn
// and draw calls per frame, and the process's peak resident memory. The window must hold
// 30 fps (33.3 ms a frame) on level 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
double RenderFinished(GameInWindow& g) {
  int w = 0, h = 0;
  g.fe->GetWindow().DrawableSize(w, h);
  const auto t0 = Clock::now();
  g.fe->GetRenderer().Render(*g.world, w, h, ms::render::UiDrawOptions{});
  ms::gl::Finish();
  return std::chrono::duration<double>(Clock::now() - t0).count();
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

// Level 3's frame with its leaves against the same frame without them (every leaf system
// switched off for that draw), one after the other in every iteration. range(0): the leaves of
// the level (12,600 as authored). Counter "ratio": with over without (goals: 1.5 as authored,
// 2 at 100,000).
void BM_RenderLeaves(benchmark::State& state) {
  const int leaves = static_cast<int>(state.range(0));
  GameInWindow g(3, leaves == 12600 ? 0 : leaves);
  if (!g.ok) {
    state.SkipWithError("no offscreen window or the game did not start");
    return;
  }
  std::vector<ms::ParticleSystem*> systems;
  ms::FindObjectsOfType(systems);
  double with = 0, without = 0;
  ms::render::RenderStats stats;
  for (auto _ : state) {
    with += RenderFinished(g);
    stats = g.fe->LastRender();
    for (ms::ParticleSystem* ps : systems) ps->SetEnabled(false);
    without += RenderFinished(g);
    for (ms::ParticleSystem* ps : systems) ps->SetEnabled(true);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["with_ms"] = with / n * 1e3;
  state.counters["without_ms"] = without / n * 1e3;
  state.counters["ratio"] = without > 0 ? with / without : 0;
  state.counters["goal"] = leaves == 12600 ? 1.5 : 2.0;
  state.counters["leaves"] = stats.leaves;
  state.counters["drawn"] = stats.leavesDrawn;
  state.counters["draws"] = stats.drawCalls;
}
BENCHMARK(BM_RenderLeaves)->Arg(12600)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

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
