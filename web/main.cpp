// The browser's entry: the same program as the desktop's maplesweep with the window front end,
// on the page's canvas, its frames driven by the browser and its data folder in IndexedDB.
//
//   main()             mounts IndexedDB (IDBFS) at /data and reads it in; then the page's
//                      script (page.js) calls ms_web_start with whether that worked
//   ms_web_start       makes the world, opens the window on the canvas, loads scene First and
//                      hands the frame loop to the browser (one frame per animation frame,
//                      paced to the game's frame-rate target by skipping animation frames)
//   after each frame   when anything in /data changed (the store, its backup, the analytics log,
//                      a damaged file kept aside), the page writes the folder to IndexedDB; a
//                      flush is durable once ms_web_synced is called
//   ms_web_background  the page was hidden or is being left: the game saves, the sync follows
//   ms_web_dump/run    the state dump and one script command, for tests (window.maplesweep)
//   ms_web_pin_scale   holds the pixel scale (as ?scale= does) from the next frame on, for tests
//   ?finish=1          each frame waits until its drawing is done and the wait is timed
//                      (webFrames.finishMs in the dump), for measuring what the drawing costs
//   ms_web_capture     renders the frame and writes FILE.png with its widget notes, as
//                      --screenshot does, for the same frame checks
//   files for the player  a file the game hands over is downloaded by the page; a file the
//                      game asks for comes from the browser's file picker, is written to
//                      /picked and handed in by ms_web_drop as a file dropped onto the window
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/dump.h"
#include "app/game_entry.h"
#include "app/options.h"
#include "app/script.h"
#include "app/session.h"
#include "app/window_front.h"
#include "engine/core/app_events.h"
#include "engine/core/input_service.h"
#include "engine/core/player_files.h"
#include "engine/core/world.h"
#include "engine/window/frame_pacer.h"
#include "engine/window/frontend.h"
#include "engine/window/pixel_scale.h"
#include "platform/debug.h"
#include "platform/json.h"
#include "Scripts/UI/HudNotice.h"

namespace {

constexpr const char* kDataDir = "/data";
// The canvas's pixels: the device pixel ratio, but no more pixels than about 1280x720 unless
// the page itself is larger, so that a phone's high-density screen stays at its frame rate.
constexpr double kPixelBudget = 1280.0 * 720.0;

struct FileMark {
  std::string name;
  long long ino = -1, size = -1, mtime = -1;
  bool operator==(const FileMark&) const = default;
};

// Every file of the data folder as it is now: the store, its backup, the analytics log and
// whatever was kept aside beside them (a damaged store, a damaged record), so that each of
// them reaches IndexedDB.
std::vector<FileMark> FolderMark() {
  std::vector<FileMark> marks;
  DIR* dir = ::opendir(kDataDir);
  if (!dir) return marks;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::stat((std::string(kDataDir) + "/" + name).c_str(), &st) != 0) continue;
    marks.push_back({name, static_cast<long long>(st.st_ino), static_cast<long long>(st.st_size),
                     static_cast<long long>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000});
  }
  ::closedir(dir);
  std::sort(marks.begin(), marks.end(), [](const FileMark& a, const FileMark& b) { return a.name < b.name; });
  return marks;
}

// Where the last frames' time went, in milliseconds: the game's update, the drawing (building
// and issuing the GL calls), and the rest of the time between two frames of the game, spent
// by the browser (its compositor, the GPU process) or in waiting for the next frame.
struct FrameClock {
  static constexpr int kFrames = 60;
  struct Sample {
    float interval = 0, update = 0, render = 0, finish = 0;
  };
  Sample samples[kFrames];
  int count = 0;
  double lastStart = -1;
  double totalInterval = 0, totalUpdate = 0, totalRender = 0, totalFinish = 0;  // since the start

  // `finishMs` of `workMs` waited for the drawing to be done (with ?finish=1 only).
  void Add(double start, double workMs, double renderMs, double finishMs) {
    Sample& s = samples[count % kFrames];
    s.interval = lastStart < 0 ? 0.f : static_cast<float>(start - lastStart);
    s.render = static_cast<float>(renderMs);
    s.finish = static_cast<float>(finishMs);
    s.update = static_cast<float>(std::max(0.0, workMs - renderMs - finishMs));
    lastStart = start;
    ++count;
    totalInterval += s.interval;
    totalUpdate += s.update;
    totalRender += s.render;
    totalFinish += s.finish;
  }
  ms::Json Summary() const {
    const int n = std::min(count, kFrames) - (count <= kFrames ? 1 : 0);  // the first has no interval
    double interval = 0, update = 0, render = 0, finish = 0, worst = 0;
    for (int i = 0; i < n; ++i) {
      const Sample& s = samples[(count - 1 - i) % kFrames];
      interval += s.interval;
      update += s.update;
      render += s.render;
      finish += s.finish;
      worst = std::max(worst, static_cast<double>(s.interval));
    }
    const double k = n > 0 ? 1.0 / n : 0.0;
    // The fastest and the middle wait of the window: the machine's other work only adds to it.
    std::vector<float> waits;
    for (int i = 0; i < n; ++i) waits.push_back(samples[(count - 1 - i) % kFrames].finish);
    std::sort(waits.begin(), waits.end());
    const double fastest = waits.empty() ? 0.0 : waits.front(), middle = waits.empty() ? 0.0 : waits[waits.size() / 2];
    return ms::Json{{"frames", count}, {"intervalMs", interval * k}, {"worstIntervalMs", worst},
                    {"finishFastestMs", fastest}, {"finishMiddleMs", middle},
                    {"updateMs", update * k}, {"renderMs", render * k}, {"finishMs", finish * k},
                    {"browserMs", std::max(0.0, (interval - update - render - finish) * k)},
                    {"total", {{"intervalMs", totalInterval}, {"updateMs", totalUpdate}, {"renderMs", totalRender},
                               {"finishMs", totalFinish}}}};
  }
};

struct WebGame {
  std::unique_ptr<ms::engine::World> world;
  std::unique_ptr<ms::app::Session> session;
  bool storageKept = false;
  std::vector<FileMark> folder;  // the data folder as last handed to the sync
  int syncsAsked = 0, syncsDone = 0;
  ms::engine::FramePacer pacer;
  FrameClock clock;
  ms::engine::PixelScale pixelScale;
  bool ended = false;
  bool storageNoticed = false;  // "progress will not be kept" was shown
  bool softwareGl = false;      // WebGL drawn by a software rasteriser, without a GPU
  bool finishFrames = false;    // ?finish=1: each frame waits until its drawing is done, timed
};
WebGame* g_game = nullptr;

void ShowPageError(const std::string& text) {
  std::cerr << text << std::endl;
  EM_ASM({ if (Module.msShowError) Module.msShowError(UTF8ToString($0)); }, text.c_str());
}

// Whether the browser draws WebGL without a GPU (its software rasteriser, as a browser on a
// machine without a usable GPU or with the GPU blocked does). The page may force either way
// with ?gl=software or ?gl=gpu.
bool SoftwareWebGl() {
  return EM_ASM_INT({
    var asked = /[?&]gl=(software|gpu)(&|$)/.exec(location.search);
    if (asked) return asked[1] === 'software' ? 1 : 0;
    var gl = GLctx;
    if (!gl) return 0;
    var names = [gl.getParameter(gl.RENDERER)];
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    if (info) names.push(gl.getParameter(info.UNMASKED_RENDERER_WEBGL));
    return names.some(function(n) { return /swiftshader|llvmpipe|softpipe|software/i.test(String(n)); }) ? 1 : 0;
  }) != 0;
}

// Follows the canvas's size on the page with its pixel size: the device pixel ratio within the
// pixel budget, times the pixel scale the frame times ask for. The front end resizes it, so
// that mouse events already in count where they were made.
void FitCanvas(ms::engine::WindowFrontend& fe, double scale) {
  ms::engine::Window& window = fe.GetWindow();
  double cssW = 0, cssH = 0;
  if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS || cssW < 1 || cssH < 1)
    return;
  const double dpr = std::max(0.5, emscripten_get_device_pixel_ratio());
  const double ratio = std::min(dpr, std::max(1.0, std::sqrt(kPixelBudget / (cssW * cssH)))) * scale;
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  int cw = 0, ch = 0;
  window.DrawableSize(cw, ch);
  if (cw != w || ch != h) fe.ResizePixels(w, h);
}

// Hands the data folder to IndexedDB when anything in it changed.
void SyncIfChanged() {
  if (!g_game->storageKept) return;
  std::vector<FileMark> now = FolderMark();
  if (now == g_game->folder) return;
  g_game->folder = std::move(now);
  ++g_game->syncsAsked;
  EM_ASM({ Module.msSyncData($0); }, g_game->syncsAsked);
}

void EndRun(const char* why) {
  if (g_game->ended) return;
  g_game->ended = true;
  g_game->session->End();
  SyncIfChanged();
  emscripten_cancel_main_loop();
  EM_ASM({ if (Module.msEnded) Module.msEnded(UTF8ToString($0)); }, why);
}

void Frame() {
  WebGame& game = *g_game;
  if (game.ended) return;
  auto& fe = game.world->Get<ms::engine::WindowFrontend>();
  // The browser calls at the display's rate; the game runs at its target (30 or 60 fps): an
  // animation frame before the next game frame is due is let go by, so nothing waits.
  game.pacer.SetPeriod(1000.0 / fe.TargetFps());
  const double started = emscripten_get_now();
  if (!game.pacer.Due(started)) return;
  try {
    FitCanvas(fe, game.pixelScale.Scale());
    game.session->RunFrames(1);
  } catch (const std::exception& e) {
    ShowPageError(e.what());
    EndRun("error");
    return;
  }
  // For measuring: how long the drawing of the frame takes to be done (the GPU's share, which
  // the browser otherwise overlaps with the next frames), instead of frame intervals that come
  // in whole display refreshes.
  double finishMs = 0;
  if (game.finishFrames) {
    const double f0 = emscripten_get_now();
    EM_ASM({ GLctx.readPixels(0, 0, 1, 1, GLctx.RGBA, GLctx.UNSIGNED_BYTE, new Uint8Array(4)); });  // waits, as finish() may not
    finishMs = emscripten_get_now() - f0;
  }
  const double lastStart = game.clock.lastStart;
  game.clock.Add(started, emscripten_get_now() - started, fe.LastRender().cpuMs, finishMs);
  if (lastStart >= 0) game.pixelScale.AddFrame(started - lastStart);
  SyncIfChanged();
  // Without storage the player is told once, on the HUD's notice line, as soon as it exists.
  if (!game.storageKept && !game.storageNoticed && ms::HudNotice::Instance) {
    ms::HudNotice::Instance->Post("storage", "NoticeProgressNotKept", {}, 10.f);
    game.storageNoticed = true;
  }
  if (game.session->Ended()) EndRun("quit");
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void ms_web_start(int storageKept) {
  if (g_game) return;
  g_game = new WebGame();
  g_game->storageKept = storageKept != 0;
  // The folder as IndexedDB gave it back, before the store is read: a damaged store moved
  // aside while it is read is then a change to hand back.
  g_game->folder = FolderMark();
  try {
    ms::engine::WorldOptions wo;
    wo.headless = false;
    wo.contentDir = ms::app::DefaultContentDir();
    wo.dataDir = kDataDir;
    wo.seed = static_cast<std::uint64_t>(emscripten_get_now() * 1000.0);
    g_game->world = std::make_unique<ms::engine::World>(wo);
    auto& world = *g_game->world;
    world.SetTargetFrameRate(30);
    // Files for the player go through the page: a download, and the browser's file picker.
    auto& files = world.Get<ms::engine::PlayerFilesService>();
    files.SetOfferer([](const std::string& path, const std::string& name, std::string& why) {
      const int ok = EM_ASM_INT({ return Module.msOfferFile ? Module.msOfferFile(UTF8ToString($0), UTF8ToString($1)) : 0; },
                                path.c_str(), name.c_str());
      if (ok) return ms::PlayerFiles::Handed::Downloaded;
      why = "the browser did not take the download";
      return ms::PlayerFiles::Handed::Failed;
    });
    files.SetAsker([](const std::string& accept) {
      return EM_ASM_INT({ return Module.msAskFile ? Module.msAskFile(UTF8ToString($0)) : 0; }, accept.c_str()) != 0;
    });
    RegisterGame();
    ms::Debug::RegisterDumpSection("storage", [] {
      return ms::Json{{"kept", g_game->storageKept},
                      {"synced", g_game->syncsDone == g_game->syncsAsked},
                      {"syncs", g_game->syncsDone}};
    });
    ms::Debug::RegisterDumpSection("webFrames", [] {
      ms::Json j = g_game->clock.Summary();
      j["softwareGl"] = g_game->softwareGl;
      j["pixelScale"] = g_game->pixelScale.Scale();
      j["pixelScalePinned"] = g_game->pixelScale.Pinned();
      if (auto* fe = g_game->world->Find<ms::engine::WindowFrontend>(); fe && fe->IsOpen()) {
        int w = 0, h = 0;
        fe->GetWindow().DrawableSize(w, h);
        j["canvas"] = {w, h};
      }
      return j;
    });
    ms::app::Options o;
    std::ostringstream why;
    if (!ms::app::OpenWindow(world, o, why)) {
      EM_ASM({ if (Module.msNoWebGL) Module.msNoWebGL(UTF8ToString($0)); }, why.str().c_str());
      return;
    }
    auto& fe = world.Get<ms::engine::WindowFrontend>();
    fe.SetPacing(false);  // the browser paces the frames
    g_game->softwareGl = SoftwareWebGl();
    fe.GetRenderer().SetInstancing(!g_game->softwareGl);
    fe.GetRenderer().SetMipBlending(!g_game->softwareGl);
    // ?scale=S holds the pixel scale at S (0.5 to 1) instead of following the frame times.
    g_game->pixelScale.Pin(EM_ASM_DOUBLE({
      var m = /[?&]scale=([0-9.]+)(&|$)/.exec(location.search);
      return m ? Number(m[1]) : 0;
    }));
    g_game->finishFrames = EM_ASM_INT({ return /[?&]finish=1(&|$)/.test(location.search) ? 1 : 0; }) != 0;
    FitCanvas(fe, g_game->pixelScale.Scale());
    world.LoadSceneNow("First");
    ms::app::SessionSettings ss;
    ss.fps = 30;
    ss.measuredSteps = true;
    g_game->session = std::make_unique<ms::app::Session>(world, ss);
  } catch (const std::exception& e) {
    ShowPageError(e.what());
    return;
  }
  EM_ASM({ if (Module.msStarted) Module.msStarted(); });
  emscripten_set_main_loop(Frame, 0, 0);
}

// The sync numbered `n` reached IndexedDB (ok) or failed.
EMSCRIPTEN_KEEPALIVE void ms_web_synced(int n, int ok) {
  if (!g_game) return;
  if (ok) g_game->syncsDone = std::max(g_game->syncsDone, n);
}

EMSCRIPTEN_KEEPALIVE void ms_web_background() {
  if (!g_game || !g_game->session || g_game->ended) return;
  try {
    ms::engine::RaiseEnteringBackground();
  } catch (const std::exception& e) {
    ShowPageError(e.what());
  }
  SyncIfChanged();
}

// The file the player chose in the page's file picker, written at `path`: the game takes it as
// a file dropped onto the window.
EMSCRIPTEN_KEEPALIVE void ms_web_drop(const char* path) {
  if (!g_game || !g_game->world || g_game->ended) return;
  g_game->world->Get<ms::engine::InputService>().QueueDrop(path);
}

// Holds the pixel scale at `scale` from the next frame on (<= 0: follows the frame times again).
EMSCRIPTEN_KEEPALIVE void ms_web_pin_scale(double scale) {
  if (g_game) g_game->pixelScale.Pin(scale);
}

// The state dump as JSON text (the caller frees it).
EMSCRIPTEN_KEEPALIVE char* ms_web_dump() {
  std::string text = "null";
  if (g_game && g_game->session) text = ms::app::MakeDump(*g_game->world).dump();
  return strdup(text.c_str());
}

// Runs one script command; returns "" when it ran, else the failure (the caller frees it).
EMSCRIPTEN_KEEPALIVE char* ms_web_run(const char* line) {
  if (!g_game || !g_game->session) return strdup("the game has not started");
  ms::app::Script script;
  ms::app::ScriptError se;
  if (!ms::app::ParseScript(line, "run", script, se)) return strdup(se.Message().c_str());
  std::ostringstream err;
  int status = 0;
  // The script's frames run back to back inside this call: each is a fixed step, so that
  // "wait 2" is two seconds of game time (as in the headless scenarios), not the few hundred
  // milliseconds the frames took to run.
  auto& session = *g_game->session;
  session.SetMeasuredSteps(false);
  try {
    status = ms::app::RunScript(script, session, err);
  } catch (const std::exception& e) {
    session.SetMeasuredSteps(true);
    return strdup(e.what());
  }
  session.SetMeasuredSteps(true);
  SyncIfChanged();
  if (g_game->session->Ended()) EndRun("quit");
  std::string out = err.str();
  if (status != 0 && out.empty()) out = "failed with status " + std::to_string(status);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return strdup(out.c_str());
}

// Renders the frame now and writes `path` (PNG) and `path`.json (widget notes); 1 when written.
EMSCRIPTEN_KEEPALIVE int ms_web_capture(const char* path) {
  if (!g_game || !g_game->session) return 0;
  return ms::app::WriteWindowScreenshot(*g_game->world, path, std::cerr) ? 1 : 0;
}

}  // extern "C"

int main() {
  // The data folder lives in IndexedDB; read it in before the game starts. Private modes and
  // blocked storage fail here: the game then runs on a folder in memory and says once, on the
  // HUD, that progress will not be kept.
  EM_ASM({
    FS.mkdir('/data');
    var start = function(kept) {
      Module.ccall('ms_web_start', null, ['number'], [kept ? 1 : 0]);
    };
    var kept = false;
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      FS.mount(IDBFS, {}, '/data');
      kept = true;
    } catch (e) {
      console.warn('maplesweep: storage: ' + e);
    }
    if (!kept) { start(false); return; }
    FS.syncfs(true, function(err) {
      if (err) {
        console.warn('maplesweep: storage: ' + err);
        try { FS.unmount('/data'); } catch (e) {}
        start(false);
      } else {
        start(true);
      }
    });
  });
  return 0;
}
