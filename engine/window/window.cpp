#include "engine/window/window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/render/gl.h"

namespace ms::engine {

std::unique_ptr<Window> Window::Open(const WindowSettings& s, std::string& why) {
#ifdef __EMSCRIPTEN__
  // The page's canvas: always there; WebGL 2 may not be.
  const bool offscreenAsked = false;
#else
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool offscreenAsked = asked && std::strcmp(asked, "offscreen") == 0;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!asked && !(x11 && *x11) && !(wayland && *wayland)) {
    why = "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); set "
          "SDL_VIDEODRIVER=offscreen to render without one, or use --headless";
    return nullptr;
  }
#endif
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are handled as touches
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("no display to open the window on (") + SDL_GetError() +
          "); set SDL_VIDEODRIVER=offscreen to render without one, or use --headless";
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  w->ownsVideo_ = true;
  w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  w->offscreen_ = w->driver_ == "offscreen";
  if (w->offscreen_ && !offscreenAsked) {
    // SDL fell back to drawing nowhere: a player would see nothing.
    why = "no display to open the window on; set SDL_VIDEODRIVER=offscreen to render without one, or use --headless";
    return nullptr;
  }
  // The GL library stays loaded for the life of the process (SDL would unload it with the
  // last window, orphaning what the driver keeps; a later window reuses it).
  static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)glLoaded;
#ifdef __EMSCRIPTEN__
  const bool gles = true;  // WebGL 2 is OpenGL ES 3.0
  const char* contextName = "a WebGL 2 context";
#else
  const bool gles = s.gles;
  const char* contextName = gles ? "an OpenGL ES 3.0 context" : "an OpenGL 3.3 core context";
#endif
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas on screen (CSS); the browser entry sets its pixel size to match
  // (SetSize), so that the window, the drawable and the pointer all count in canvas pixels.
  Uint32 flags = SDL_WINDOW_OPENGL;
#else
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  w->window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
  if (!w->window_) {
    why = std::string("cannot open the window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    why = std::string("cannot make ") + contextName + ": " + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
  if (!gl::Load([](const char* name) { return SDL_GL_GetProcAddress(name); }, why)) return nullptr;
  const GLubyte* renderer = gl::GetString(GL_RENDERER);
  w->glRenderer_ = renderer ? reinterpret_cast<const char*>(renderer) : "";
  if (s.fullscreen) w->SetFullscreen(true);
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  // The video subsystem (and with it the GL driver) stays loaded until the process ends:
  // unloading the driver would orphan what it keeps, and a later window reuses it.
  (void)ownsVideo_;
}

void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void Window::SetSize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

void Window::SetFullscreen(bool on) {
#ifdef __EMSCRIPTEN__
  (void)on;  // the page asks the browser for fullscreen (on the first touch, or F11)
#else
  if (offscreen_ || on == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
#endif
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace ms::engine
