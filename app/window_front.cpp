/*
 * Opens the game window from the run's options, saves its picture and reports frame times. The
 * window frontend is held by the world: OpenWindow configures and opens it, and the other
 * functions look it up there again, treating a missing or closed one as no window. A screenshot
 * then fails, while the frame report falls back to the step times passed in by the caller.
 */
#include "app/window_front.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <ostream>

#include "engine/services/ads_service.h"
#include "engine/window/ad_panels.h"
#include "engine/window/frontend.h"
#include "platform/json.h"

namespace ms::app {

bool OpenWindow(engine::World& world, const Options& o, std::ostream& err) {
  engine::FrontendSettings fs;
  // Devices drive the game only when neither a script nor autoplay does.
  fs.devicesDriveGame = o.script.empty() && !o.autoplay;
  fs.window.width = o.windowWidth;
  fs.window.height = o.windowHeight;
  fs.log = &err;
  std::string why;
  auto& fe = world.Get<engine::WindowFrontend>();
  if (!fe.Open(fs, why)) {
    err << "maplesweep: " << why << std::endl;
    return false;
  }
  // A player answers the consent question and watches the stand-in videos in the window; a
  // script keeps the ad layer's scripted answers.
  if (o.script.empty() && !o.autoplay) engine::InstallAdPanels(world.Get<engine::AdsService>());
  if (fe.GetWindow().Offscreen()) {
    // Nobody watches an offscreen run: draw every frame, but do not wait between them.
    fe.SetPacing(false);
  }
  return true;
}

bool WindowIsOffscreen(engine::World& world) {
  auto* fe = world.Find<engine::WindowFrontend>();
  return fe && fe->IsOpen() && fe->GetWindow().Offscreen();
}

// Writes the PNG first and then the notes as PATH.json, so a false result can still leave the
// picture behind.
bool WriteWindowScreenshot(engine::World& world, const std::string& path, std::ostream& err) {
  auto* fe = world.Find<engine::WindowFrontend>();
  render::ImageRgba img;
  std::vector<engine::WindowFrontend::WidgetNote> notes;
  // The order matters: the null test guards both calls, and Capture, which fills the image and the
  // notes, is reached only on an open window.
  if (!fe || !fe->IsOpen() || !fe->Capture(img, &notes)) {
    err << "maplesweep: --screenshot " << path << ": no rendered frame to write" << std::endl;
    return false;
  }
  std::string why;
  if (!render::WritePng(path, img, why)) {
    err << "maplesweep: --screenshot " << path << ": " << why << std::endl;
    return false;
  }
  // Beside the picture, where each widget was drawn (for checks of the picture).
  Json doc = engine::ScreenshotNotes(notes, img.width, img.height);
  doc["scene"] = world.SceneName();
  std::ofstream f(path + ".json");
  f << doc.dump(1) << '\n';
  if (!f) {
    err << "maplesweep: --screenshot " << path << ".json: cannot write the file" << std::endl;
    return false;
  }
  return true;
}

// sceneFrom is a 0-based index into stepMs, while the frame numbers printed start at 1.
void ReportFrameStats(engine::World& world, const std::vector<float>& stepMs, size_t sceneFrom,
                      std::ostream& err) {
  std::ostream& o = err;
  const auto flags = o.flags();
  o << std::fixed << std::setprecision(1);
  if (auto* fe = world.Find<engine::WindowFrontend>(); fe && fe->IsOpen()) {
    const engine::FrameStats s = fe->Stats();
    o << "frame stats: " << s.frames << " frames; interval ms mean " << s.meanIntervalMs << " p95 "
      << s.p95IntervalMs << " max " << s.maxIntervalMs << "; work ms mean " << s.meanWorkMs << " p95 "
      << s.p95WorkMs << " max " << s.maxWorkMs << "; render ms mean " << s.meanRenderMs << "; ";
  } else {
    o << "frame stats: headless; ";
    if (!stepMs.empty()) {
      // Sorting works on a copy because stepMs must keep its frame order to tell which frame was
      // the slowest.
      std::vector<float> sorted = stepMs;
      std::sort(sorted.begin(), sorted.end());
      double sum = 0;
      for (float x : stepMs) sum += x;
      const size_t worst = static_cast<size_t>(std::max_element(stepMs.begin(), stepMs.end()) - stepMs.begin());
      // The p95 index is 95% of the count, rounded down: 30 frames give 28.5, so entry 28, the
      // second largest.
      o << stepMs.size() << " frames; step ms mean " << sum / static_cast<double>(stepMs.size()) << " p95 "
        << sorted[std::min(sorted.size() - 1, static_cast<size_t>(static_cast<double>(sorted.size()) * 0.95))]
        << " max " << stepMs[worst] << " (frame " << worst + 1 << "); ";
    }
  }
  // A scene loaded by the last frame has no steps yet, and the range below would be empty. Zero is
  // left out because the list of first frames starts at sceneFrom - 1.
  if (sceneFrom > 0 && sceneFrom < stepMs.size()) {
    const size_t w = static_cast<size_t>(
        std::max_element(stepMs.begin() + static_cast<std::ptrdiff_t>(sceneFrom), stepMs.end()) - stepMs.begin());
    std::vector<float> scene(stepMs.begin() + static_cast<std::ptrdiff_t>(sceneFrom), stepMs.end());
    // Only the middle entry needs to be in its sorted place. With an even count this is the upper
    // of the two middle values: of 4 steps, the third smallest.
    std::nth_element(scene.begin(), scene.begin() + static_cast<std::ptrdiff_t>(scene.size() / 2), scene.end());
    o << "scene " << world.SceneName() << " from frame " << sceneFrom + 1 << ": max " << stepMs[w]
      << " (frame " << w + 1 << ") median " << scene[scene.size() / 2] << "; first frames ms";
    // The frame that built the scene, then the scene's first ten: where a load's hitch shows.
    for (size_t i = sceneFrom - 1; i < std::min(stepMs.size(), sceneFrom + 10); ++i) o << ' ' << stepMs[i];
    o << "; ";
  }
  o << "peak resident " << engine::PeakResidentMegabytes() << " MB" << std::endl;
  o.flags(flags);
}

}  // namespace ms::app
