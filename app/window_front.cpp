#include "app/window_front.h"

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

bool WriteWindowScreenshot(engine::World& world, const std::string& path, std::ostream& err) {
  auto* fe = world.Find<engine::WindowFrontend>();
  render::ImageRgba img;
  std::vector<engine::WindowFrontend::WidgetNote> notes;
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

void ReportFrameStats(engine::World& world, std::ostream& err) {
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
  }
  o << "peak resident " << engine::PeakResidentMegabytes() << " MB" << std::endl;
  o.flags(flags);
}

}  // namespace ms::app
