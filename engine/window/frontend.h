#pragma once
// The window front end of a world: a service that, in the render phase of every frame, draws
// the world into the window, swaps, waits out the rest of the frame (the target frame rate:
// the player's "FrameRate" option when set, else Time::TargetFrameRate()), then reads the
// devices for the next frame.
//
// Closing the window asks the world to quit (the program then raises Quitting and the game
// saves); SDL_APP_WILLENTERBACKGROUND raises Application::EnteringBackground. F11 and
// Alt+Enter toggle fullscreen; F12 writes a screenshot into <data-dir>/screenshots.
// Frame times are measured: the interval between frames and the work of each frame (update,
// drawing and swap, without the wait).
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/window/device_input.h"
#include "engine/window/window.h"
#include "platform/json.h"

namespace ms::engine {

struct FrontendSettings {
  WindowSettings window;
  bool devicesDriveGame = true;   // false while a script plays: devices move nothing
  bool pace = true;               // wait out each frame to the target rate
  render::FontPaths fonts;
  std::string spritesDir;         // "" : <content>/Sprites
  std::string screenshotDir;      // F12; "" : <data-dir>/screenshots (or the working folder)
  std::ostream* log = nullptr;    // one line per problem or screenshot
};

struct FrameStats {
  int frames = 0;
  double meanIntervalMs = 0, p95IntervalMs = 0, maxIntervalMs = 0;
  double meanWorkMs = 0, p95WorkMs = 0, maxWorkMs = 0;
  double meanRenderMs = 0;
};

class WindowFrontend : public Service {
 public:
  WindowFrontend() = default;
  ~WindowFrontend() override;

  // Opens the window and the renderer for the current world; false with one line in `why`.
  bool Open(const FrontendSettings& settings, std::string& why);
  bool IsOpen() const { return window_ != nullptr; }

  // Renders the world as it is now and reads the picture back (no swap): the last frame, as
  // shown, for --screenshot. With `notes`, also where every drawn widget landed.
  struct WidgetNote {
    std::string path;
    int rect[4];            // x0, y0, x1, y1 in image pixels (y down)
    bool hasImage = false;
    Color color;            // the Image's colour
    std::string text;       // the Text's text
  };
  bool Capture(render::ImageRgba& out, std::vector<WidgetNote>* notes = nullptr);
  // Reads the devices now (the front end also does so after every frame).
  void PollEvents();
  // Gives the window another pixel size while it keeps its place and size on screen (the
  // browser's canvas, whose pixels follow the frame times). The device events waiting now
  // count in the old pixels, as the widgets of this frame are laid out: they are read first
  // (a click that came in just before lands where it was made), then the window changes, and
  // the places the devices hold move to the same spots in the new pixels.
  void ResizePixels(int width, int height);

  FrameStats Stats() const;
  const render::RenderStats& LastRender() const { return renderer_->Stats(); }
  DeviceInput& Devices() { return *input_; }
  Window& GetWindow() { return *window_; }
  render::Renderer& GetRenderer() { return *renderer_; }
  int TargetFps() const;
  void SetPacing(bool on) { settings_.pace = on; }

  void OnRender() override;

 private:
  void Draw(int width, int height);
  void WriteScreenshot();
  void HandleWaitingEvents();

  FrontendSettings settings_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<render::Renderer> renderer_;
  std::unique_ptr<DeviceInput> input_;
  double frameStart_ = -1;
  std::vector<float> intervals_, work_, render_;  // ring buffers, sized once
  size_t recorded_ = 0;
  int screenshots_ = 0;
  void* lastFence_ = nullptr;  // GLsync of the frame before
};

// The notes of a captured frame as JSON: {"width","height","widgets":{path:{"rect":[x0,y0,x1,y1],
// "color":[r,g,b,a],"text":...}}} (rectangles in image pixels, y down).
Json ScreenshotNotes(const std::vector<WindowFrontend::WidgetNote>& notes, int width, int height);

// Seconds on a steady clock.
double WallSeconds();
// Peak resident memory of this process in megabytes (VmHWM), or -1 when unknown.
double PeakResidentMegabytes();

}  // namespace ms::engine
