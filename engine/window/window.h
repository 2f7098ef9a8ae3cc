#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context (GL functions loaded from
// the context), resizable, with a desktop fullscreen toggle.
//
// Without a display, SDL_VIDEODRIVER=offscreen renders into an EGL surface of the window's
// size (Mesa llvmpipe): everything works the same, screenshots included, nothing is shown.
// Opening fails (nullptr and one line in `why`) when there is no display and the offscreen
// driver was not asked for, or when no GL 3.3 core context can be made.
#include <memory>
#include <string>

struct SDL_Window;

namespace ms::engine {

struct WindowSettings {
  std::string title = "Maple Sweep";
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = false;  // pacing is ours (the game's frame-rate target)
  // An OpenGL ES 3.0 context instead of GL 3.3 core: what the browser build always gets
  // (WebGL 2); on the desktop it lets tests draw with the shaders' ES variants.
  bool gles = false;
};

class Window {
 public:
  static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& why);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* Handle() const { return window_; }
  // The drawable size in pixels (follows resizes).
  void DrawableSize(int& width, int& height) const;
  // Sets the window's size in pixels (the browser entry follows the page's canvas with it).
  void SetSize(int width, int height);
  // Desktop fullscreen on / off (the offscreen driver keeps its size: nothing to toggle).
  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  bool Fullscreen() const { return fullscreen_; }
  bool Offscreen() const { return offscreen_; }
  const std::string& VideoDriver() const { return driver_; }
  const std::string& GlRenderer() const { return glRenderer_; }
  void Swap();

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool offscreen_ = false;
  bool ownsVideo_ = false;
  std::string driver_, glRenderer_;
};

}  // namespace ms::engine
