/*
 * Runs one pass per rendered frame: it draws the world, swaps, sleeps out the rest of the target
 * period, records the timings and then reads device events for the next update. The window,
 * renderer and device input are created together by Open, and other calls rely on that having
 * succeeded. World, UI size, options and preferences are process-wide state, so the right world
 * must be current. Events go to the device input one by one, and its axes are set only once the
 * queue is empty. Captures and statistics read what these passes leave behind.
 */
#include "engine/window/frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "engine/core/app_events.h"
#include "engine/render/gl.h"
#include "platform/options.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace ms::engine {

namespace {
constexpr size_t kStatFrames = 1 << 15;  // the last ~18 minutes at 30 fps
}

// The origin is arbitrary, so only differences between two calls mean anything; the clock never
// jumps back, which the pacing loop needs.
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Scans for the line that starts with VmHWM, given in kB: 204800 becomes 200. Where the file
// cannot be opened the loop never runs and the result is -1.
double PeakResidentMegabytes() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::istringstream in(line.substr(6));
      double kb = 0;
      in >> kb;
      return kb / 1024.0;
    }
  }
  return -1;
}

// Widgets are keyed by path, so of two notes with the same path the later one replaces the
// earlier.
Json ScreenshotNotes(const std::vector<WindowFrontend::WidgetNote>& notes, int width, int height) {
  Json widgets = Json::object();
  for (const auto& n : notes) {
    Json w = {{"rect", {n.rect[0], n.rect[1], n.rect[2], n.rect[3]}}};
    if (n.hasImage) w["color"] = {n.color.r, n.color.g, n.color.b, n.color.a};
    if (!n.text.empty()) w["text"] = n.text;
    widgets[n.path] = std::move(w);
  }
  return Json{{"width", width}, {"height", height}, {"widgets", widgets}};
}

WindowFrontend::~WindowFrontend() {
  // The fence belongs to the GL context, so it can only be deleted while the window still exists.
  if (lastFence_ && window_) gl::DeleteSync(static_cast<GLsync>(lastFence_));
  input_.reset();
  renderer_.reset();  // GL objects go while the context is still there
  window_.reset();
}

// On failure window_ is left null, which is what IsOpen, Capture and OnRender test.
bool WindowFrontend::Open(const FrontendSettings& settings, std::string& why) {
  settings_ = settings;
  window_ = Window::Open(settings.window, why);
  if (!window_) return false;
  render::RendererSettings rs;
  rs.fonts = settings.fonts;
  rs.spritesDir = settings.spritesDir;
  if (rs.spritesDir.empty() && !World::Current().Options().contentDir.empty())
    rs.spritesDir = (std::filesystem::path(World::Current().Options().contentDir) / "Sprites").string();
  rs.warn = settings.log;
  renderer_ = render::Renderer::Create(rs, why);
  if (!renderer_) {
    window_.reset();
    return false;
  }
  input_ = std::make_unique<DeviceInput>(World::Current());
  input_->SetDrivesGame(settings.devicesDriveGame);
  // Sized up front so that OnRender can write any slot without a bounds check.
  intervals_.assign(kStatFrames, 0.f);
  work_.assign(kStatFrames, 0.f);
  render_.assign(kStatFrames, 0.f);
  int w = 0, h = 0;
  window_->DrawableSize(w, h);
  UI::SetScreenSize(w, h);
  input_->SetScreenSize(w, h);
  PollEvents();
  return true;
}

int WindowFrontend::TargetFps() const {
  const int fps = Prefs::HasKey(Options::kFrameRateKey) ? Options::FrameRate() : Time::TargetFrameRate();
  // The lower bound keeps the period 1 / fps finite when the setting is zero or negative.
  return std::clamp(fps, 1, 1000);
}

void WindowFrontend::Draw(int width, int height) {
  render::UiDrawOptions ui;
  ui.hovered = input_->Hovered();
  ui.colorBlindCrosshair = Options::ColorBlindCrosshair();
  ui.overlay = input_->Overlay();
  renderer_->Render(World::Current(), width, height, ui);
}

bool WindowFrontend::Capture(render::ImageRgba& out, std::vector<WidgetNote>* notes) {
  if (!window_) return false;
  int w = 0, h = 0;
  window_->DrawableSize(w, h);
  render::WidgetPainter& painter = renderer_->Widgets();
  painter.SetRecording(notes != nullptr);
  Draw(w, h);
  painter.SetRecording(false);
  if (notes) {
    notes->clear();
    // The canvas is fitted to the height and centred across the width, so offsetX is negative when
    // the image is narrower than the scaled canvas. Canvas y runs up and image y down: at scale
    // 1.5, a canvas edge at y 10 lands at h - 15, and max.y gives the top edge.
    const float scale = static_cast<float>(h) / Canvas::kReferenceHeight;
    const float offsetX = (static_cast<float>(w) - Canvas::kReferenceWidth * scale) * 0.5f;
    for (const auto& p : painter.Recorded()) {
      WidgetNote n;
      n.path = p.object->Path();
      // Minimum edges round down and maximum edges up, so the rectangle covers partly touched
      // pixels: 10.2 to 20.1 becomes 10 to 21.
      n.rect[0] = static_cast<int>(std::floor(p.canvas.min.x * scale + offsetX));
      n.rect[1] = static_cast<int>(std::floor(static_cast<float>(h) - p.canvas.max.y * scale));
      n.rect[2] = static_cast<int>(std::ceil(p.canvas.max.x * scale + offsetX));
      n.rect[3] = static_cast<int>(std::ceil(static_cast<float>(h) - p.canvas.min.y * scale));
      if (const Image* img = p.object->GetComponent<Image>()) {
        n.hasImage = true;
        n.color = img->color;
      }
      if (const Text* t = p.object->GetComponent<Text>()) n.text = t->text;
      notes->push_back(std::move(n));
    }
  }
  return renderer_->ReadPixels(w, h, out);
}

void WindowFrontend::WriteScreenshot() {
  int w = 0, h = 0;
  window_->DrawableSize(w, h);
  render::ImageRgba img;
  if (!renderer_->ReadPixels(w, h, img)) return;
  std::string dir = settings_.screenshotDir;
  if (dir.empty()) dir = Prefs::DataDir().empty() ? "." : (std::filesystem::path(Prefs::DataDir()) / "screenshots").string();
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  // The counter keeps apart two screenshots taken within the same second.
  const std::string path = (std::filesystem::path(dir) / ("maplesweep-" + std::string(stamp) + "-" +
                                                          std::to_string(++screenshots_) + ".png")).string();
  std::string why;
  if (settings_.log) {
    if (render::WritePng(path, img, why)) *settings_.log << "maplesweep: screenshot " << path << std::endl;
    else *settings_.log << "maplesweep: screenshot " << path << ": " << why << std::endl;
  }
}

void WindowFrontend::OnRender() {
  if (!window_) return;
  // Normally the moment the previous wait ended, so the interval and work times include the
  // world's update; only the first frame starts counting here.
  const double start = frameStart_ < 0 ? WallSeconds() : frameStart_;
  int w = 0, h = 0;
  window_->DrawableSize(w, h);
  UI::SetScreenSize(w, h);
  input_->SetScreenSize(w, h);
  Draw(w, h);
  // Must come before the swap, after which the back buffer's contents are undefined.
  if (input_->TakeScreenshotRequest()) WriteScreenshot();
  window_->Swap();
#ifndef __EMSCRIPTEN__
  // At most one frame in flight: wait for the one before this to be drawn. Without this a
  // software renderer queues frames without bound (memory grows, timings mean nothing).
  // (The browser presents each frame when the page's frame callback returns; WebGL cannot
  // block on a fence.)
  if (lastFence_) {
    // Gives up after one second (the timeout is in nanoseconds), so a stalled driver delays the
    // frame but cannot hang the loop here.
    gl::ClientWaitSync(static_cast<GLsync>(lastFence_), GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000ull);
    gl::DeleteSync(static_cast<GLsync>(lastFence_));
  }
  lastFence_ = gl::FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif

  // Wait out the frame, then read the devices for the next one.
  const double workDone = WallSeconds();
  const double due = start + 1.0 / TargetFps();
  if (settings_.pace && due > workDone) {
    const double wait = due - workDone;
    // Sleeps can overrun, so this one ends a millisecond early and the loop below yields until the
    // due time. At 30 fps with 12 ms of work, about 21.3 ms remain: 20.3 asleep, the rest
    // yielding. A frame already late skips the wait, and the next is timed from its own start,
    // with no catching up.
    if (wait > 0.002) std::this_thread::sleep_for(std::chrono::duration<double>(wait - 0.001));
    while (WallSeconds() < due) std::this_thread::yield();
  }
  const double next = WallSeconds();
  const size_t slot = recorded_ % kStatFrames;
  intervals_[slot] = static_cast<float>((next - start) * 1000.0);
  work_[slot] = static_cast<float>((workDone - start) * 1000.0);
  render_[slot] = static_cast<float>(renderer_->Stats().cpuMs);
  ++recorded_;
  // Set before polling, so time spent on events counts towards the next frame's work.
  frameStart_ = next;
  PollEvents();
}

void WindowFrontend::PollEvents() {
  World& world = World::Current();
  HandleWaitingEvents();
  if (input_->TakeFullscreenToggle()) window_->ToggleFullscreen();
  // Steady-rate input (a held stick) is scaled by the frame step the world just ran.
  const float dt = world.FrameCount() > 0 ? world.DeltaTime() : 1.f / static_cast<float>(TargetFps());
  // The cap limits a held stick after a hitch: a 0.5 s step turns the view only as far as 0.1 s
  // would.
  input_->EndOfEvents(std::min(dt, 0.1f));
}

void WindowFrontend::ResizePixels(int width, int height) {
  if (!window_ || width <= 0 || height <= 0) return;
  int w = 0, h = 0;
  window_->DrawableSize(w, h);
  if (w == width && h == height) return;
  HandleWaitingEvents();
  window_->SetSize(width, height);
  // The size is read back, so the held positions are rescaled to what the window really has.
  window_->DrawableSize(w, h);
  input_->Rescale(w, h);
}

void WindowFrontend::HandleWaitingEvents() {
  World& world = World::Current();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: world.RequestQuit(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) world.RequestQuit();
        break;
      case SDL_APP_WILLENTERBACKGROUND: RaiseEnteringBackground(); break;
      default: break;
    }
    input_->Handle(e);
  }
}

FrameStats WindowFrontend::Stats() const {
  FrameStats s;
  // Until the ring has wrapped only the first n slots hold data; afterwards all do, and their
  // order does not matter because each copy is sorted. The frame count still includes overwritten
  // frames.
  const size_t n = std::min(recorded_, kStatFrames);
  if (n == 0) return s;
  s.frames = static_cast<int>(recorded_);
  auto summarise = [&](const std::vector<float>& v, double& mean, double& p95, double& mx) {
    std::vector<float> sorted(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (float x : sorted) sum += x;
    mean = sum / static_cast<double>(n);
    // With 50 frames the index is 47, the 48th smallest value; the bound keeps it inside the
    // array.
    p95 = sorted[std::min(n - 1, static_cast<size_t>(static_cast<double>(n) * 0.95))];
    mx = sorted.back();
  };
  summarise(intervals_, s.meanIntervalMs, s.p95IntervalMs, s.maxIntervalMs);
  summarise(work_, s.meanWorkMs, s.p95WorkMs, s.maxWorkMs);
  double unused1, unused2;
  summarise(render_, s.meanRenderMs, unused1, unused2);
  return s;
}

}  // namespace ms::engine
