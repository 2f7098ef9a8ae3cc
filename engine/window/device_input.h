#pragma once
// Keyboard, mouse, touch and game controllers (SDL events) turned into the world's input
// (engine/core/input_service.h): the named axes, the action button, tool slots, the menu and
// pointers on widgets.
//
//   keyboard   W A S D / arrows -> "Horizontal", "Vertical"; Space -> action; 1 2 3 -> tool
//              slots; Esc -> menu; Tab frees or captures the mouse pointer
//   mouse      captured while playing (relative mode): motion -> "Look X"/"Look Y", left button
//              -> action. Free while a panel is open (or after Tab): it points, clicks and drags
//              widgets, the wheel and drags scroll lists; a click on the world captures it again
//   touch      a floating joystick in the bottom-left of the screen -> walking; drags on the
//              right half -> looking; taps on widgets press them (HUD/Action is a pointer area)
//   controller left stick -> walking (or the pointer while a panel is open), right stick ->
//              looking, A or the right trigger -> action (A clicks at the pointer on a panel),
//              shoulder buttons -> previous / next tool, Start -> menu; plugged in and out at will
// Look amounts follow the options (sensitivity, inverted vertical look). The action button is
// down while any of its sources (Space, mouse, A, trigger) is held.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/ui_draw.h"
#include "platform/math.h"

union SDL_Event;
struct _SDL_GameController;

namespace ms::engine {

class InputService;

// Whether a panel is open: a visible widget under a root canvas named "Panels", or any other
// visible root canvas than "HUD" showing something that takes or blocks pointers.
bool PanelOpen(World& world);

class DeviceInput {
 public:
  explicit DeviceInput(World& world);
  ~DeviceInput();
  DeviceInput(const DeviceInput&) = delete;
  DeviceInput& operator=(const DeviceInput&) = delete;

  // false: devices drive nothing of the game (a script does); window keys still work.
  void SetDrivesGame(bool on) { drives_ = on; }
  void SetScreenSize(int width, int height);
  // The window keeps its place and size on screen but counts another number of pixels (the
  // browser's canvas, whose pixels follow the frame times): every place the devices hold (the
  // mouse, touches, the joystick, the controller's pointer) moves to the same spot in the new
  // pixels, so that a drag or a held finger goes on without a jump.
  void Rescale(int width, int height);
  // One SDL event. Call with the world current.
  void Handle(const SDL_Event& e);
  // After the frame's events: sets the axes for the next frame. `dt` is the frame step the
  // world ran last (steady-rate input, a held stick, turns by rate times step).
  void EndOfEvents(float dt);

  // Whether the mouse should be captured now (relative mode).
  bool WantsCapturedMouse() const { return captured_; }
  // What the interface draws for the devices (joystick, controller pointer) and the hovered
  // control under a free mouse.
  render::UiOverlay Overlay() const;
  const GameObject* Hovered() const { return hovered_.Get(); }

  // Window requests seen since the last call (F11 or Alt+Enter, F12, closing).
  bool TakeFullscreenToggle() { return std::exchange(fullscreenToggle_, false); }
  bool TakeScreenshotRequest() { return std::exchange(screenshot_, false); }
  bool ActionHeld() const { return actionSources_ != 0; }
  int ControllerCount() const { return static_cast<int>(controllers_.size()); }

 private:
  enum ActionSource : unsigned { kSpace = 1, kMouse = 2, kPadA = 4, kPadTrigger = 8 };
  enum class Finger { None, Widget, Joystick, Look, Scroll };
  struct Touch {
    std::int64_t id = 0;
    Finger role = Finger::None;
    Vec2 start{0}, last{0};
    int pointer = 0;
  };
  struct Pad {
    _SDL_GameController* controller = nullptr;
    int instance = -1;
  };

  void Action(unsigned source, bool down);
  void QueuePointer(int kind, int pointer, Vec2 screen);
  void UpdateCapture();
  void Scroll(Vec2 screen, float canvasUnits);
  GameObject* ScrollTarget(Vec2 screen) const;
  Touch* FindTouch(std::int64_t id);
  void ReleaseAll();
  float LookScale() const;
  void OpenController(int deviceIndex);
  void CloseController(int instance);
  void ReadControllers();
  InputService& Service();

  World& world_;
  bool drives_ = true;
  int width_ = 1280, height_ = 720;
  bool captured_ = false, freedByUser_ = false, focused_ = true, panelOpen_ = false;
  bool usedTouch_ = false, usedPad_ = false;
  unsigned actionSources_ = 0;
  bool keys_[4] = {false, false, false, false};  // left, right, down, up
  Vec2 mouseAt_{0}, mouseLook_{0};
  // Where SDL last put the mouse, in the pixels of its event: a button event repeats it when
  // the mouse has not moved since, also when the window's pixels changed in between.
  Vec2 sdlMouseAt_{-1};
  bool rescaled_ = false;  // since the last mouse move
  bool mouseDown_ = false, mouseDragScroll_ = false;
  Vec2 mouseDownAt_{0};
  Ref<GameObject> hovered_;
  std::vector<Touch> touches_;
  Vec2 touchLook_{0};
  Vec2 joystick_{0};             // -1..1 each (y up)
  Vec2 joystickCentre_{0}, joystickKnob_{0};
  std::vector<Pad> controllers_;
  Vec2 leftStick_{0}, rightStick_{0};
  float trigger_ = 0;
  Vec2 padCursor_{0};
  bool padCursorDown_ = false;
  int nextTouchPointer_ = 0;
  bool fullscreenToggle_ = false, screenshot_ = false;
};

}  // namespace ms::engine
