// Drawing the game at 1280 x 720 on the offscreen driver (Mesa's software renderer here):
// whole frames of levels 1 and 3 (update, drawing, swap and the wait for the frame before),
// and the renderer alone on the same frame. Counters: leaves and draw calls per frame, and the
// process's peak resident memory. The window must hold 30 fps (33.3 ms a frame) on level 1.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/game_entry.h"
#include "engine/core/world.h"
#include "engine/window/frontend.h"

namespace {

namespace fs = std::filesystem;

struct GameInWindow {
  std::unique_ptr<ms::engine::World> world;
  ms::engine::WindowFrontend* fe = nullptr;
  bool ok = false;

  explicit GameInWindow(int level) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const fs::path dir = fs::temp_directory_path() / ("ms_bench_render_" + std::to_string(level));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (level > 1) {
      // A saved game standing at the start of `level`.
      std::ofstream(dir / "prefs.json")
          << R"({"int":{"AdsConsent":1},"float":{},"string":{"MyGameSaveData":"{\"currentLevelIndex\":)" << level
          << R"(,\"currentCoins\":40,\"highestReachedLevel\":)" << level << R"(,\"fixApplied_Level2\":true}"}})";
    }
    ms::engine::WorldOptions wo;
    wo.dataDir = dir.string();
    wo.contentDir = MS_SOURCE_CONTENT_DIR;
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

// The renderer alone on the same frame, finished (read back) so that the software
// rasteriser's work is counted.
void BM_RenderOnly(benchmark::State& state) {
  GameInWindow g(static_cast<int>(state.range(0)));
  if (!g.ok) {
    state.SkipWithError("no offscreen window or the game did not start");
    return;
  }
  ms::render::ImageRgba img;
  for (auto _ : state) g.fe->Capture(img);
  Counters(state, g);
}
BENCHMARK(BM_RenderOnly)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
