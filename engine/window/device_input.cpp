/*
 * Turns SDL events and controller state into the game's input: queued events for presses, pointers
 * and tools, and axes for walking and looking. Handle takes the events of a frame one by one, and
 * EndOfEvents must follow once per frame to read the controllers, decide on mouse capture and set
 * the axes. Handle therefore works with the panel and capture state found at the end of the
 * previous frame. While drives_ is false, device state is still followed but no game input is
 * queued, dropped files excepted. Rescale keeps stored positions valid when the window's pixel
 * size changes, and Overlay tells the renderer which touch or controller aids to draw.
 */
#include "engine/window/device_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/input_service.h"
#include "platform/options.h"
#include "platform/ui.h"

namespace ms::engine {
namespace {

// Pointer ids must not overlap: touches count up from 10, clear of the mouse and the controller.
constexpr int kMousePointer = 0, kPadPointer = 1, kFirstTouchPointer = 10;
constexpr float kStickDeadZone = 0.2f;
constexpr float kDragStartPixels = 10.f;

// A stick's position with a radial dead zone, rescaled to 0..1 beyond it.
Vec2 DeadZone(Vec2 v) {
  // The length is tested, not each axis, so slow diagonal pushes are treated like straight ones.
  // Beyond the zone the range starts again from 0: a length of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5
  // in the same direction. The cap holds corners longer than 1 down to 1.
  const float m = std::sqrt(v.x * v.x + v.y * v.y);
  if (m < kStickDeadZone) return Vec2(0);
  const float k = std::min(1.f, (m - kStickDeadZone) / (1.f - kStickDeadZone)) / m;
  return v * k;
}

// The raw range is lopsided: -32768 / 32767 falls just below -1 and is clamped.
float AxisValue(Sint16 raw) { return std::max(-1.f, static_cast<float>(raw) / 32767.f); }

// True when the object or something active below it can take a click. An inactive object hides its
// whole subtree, and a canvas with only pictures that ignore clicks does not count.
bool ShowsSomething(const GameObject& o) {
  if (!o.ActiveSelf() || o.IsBeingDestroyed()) return false;
  const Image* img = o.GetComponent<Image>();
  if ((img && img->Enabled() && img->raycastTarget) || o.GetComponent<Button>()) return true;
  const Transform& t = o.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i)
    if (ShowsSomething(t.Child(i)->Object())) return true;
  return false;
}

bool AnyVisibleChild(const GameObject& o) {
  const Transform& t = o.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i)
    if (t.Child(i)->Object().ActiveSelf()) return true;
  return false;
}

}  // namespace

// Decides whether input belongs to panels or to the world. The root "HUD" is ignored because it is
// on screen during play; "Panels" counts as soon as a direct child is active, and other canvases
// only when they hold something clickable.
bool PanelOpen(World& world) {
  for (GameObject* r : world.Roots()) {
    if (!r || r->IsBeingDestroyed() || !r->ActiveSelf() || !r->GetComponent<Canvas>()) continue;
    if (r->Name() == "HUD") continue;
    if (r->Name() == "Panels" ? AnyVisibleChild(*r) : ShowsSomething(*r)) return true;
  }
  return false;
}

DeviceInput::DeviceInput(World& world) : world_(world) {
  // SDL passes controller input only to a focused window; an offscreen one never has focus.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string(driver) == "offscreen") SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Without the controller subsystem there are no controllers; keyboard, mouse and touch work.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_GameControllerEventState(SDL_ENABLE);
}

DeviceInput::~DeviceInput() {
  // The controllers have to be closed while their subsystem is still running.
  for (Pad& p : controllers_)
    if (p.controller) SDL_GameControllerClose(p.controller);
  if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

InputService& DeviceInput::Service() { return world_.Get<InputService>(); }

// Only records the size. When positions are already stored in the old pixels, Rescale is the one
// to call.
void DeviceInput::SetScreenSize(int width, int height) {
  if (width > 0 && height > 0) {
    width_ = width;
    height_ = height;
  }
}

void DeviceInput::Rescale(int width, int height) {
  // A size of zero, as from a minimised window, is ignored; storing it would make the next rescale
  // divide by zero.
  if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
  // Going from 1280x720 to 1920x1080 gives a factor of 1.5 on both axes, so a pointer at (640,
  // 360) moves to (960, 540) and stays over the same widget.
  const Vec2 k(static_cast<float>(width) / static_cast<float>(width_), static_cast<float>(height) / static_cast<float>(height_));
  mouseAt_ *= k;
  mouseDownAt_ *= k;
  for (Touch& t : touches_) {
    t.start *= k;
    t.last *= k;
  }
  joystickCentre_ *= k;
  joystickKnob_ *= k;
  padCursor_ *= k;
  width_ = width;
  height_ = height;
  // sdlMouseAt_ is left in SDL's own pixels on purpose; this flag makes the next mouse move take
  // its distance from the rescaled position.
  rescaled_ = true;
}

float DeviceInput::LookScale() const { return Options::LookSensitivity(); }

// Each source holds one bit, and an event goes out only when the first is pressed or the last let
// go. Space down, mouse down, Space up, mouse up queues one ActionDown at the start and one
// ActionUp at the end.
void DeviceInput::Action(unsigned source, bool down) {
  const bool was = actionSources_ != 0;
  if (down) actionSources_ |= source;
  else actionSources_ &= ~source;
  const bool now = actionSources_ != 0;
  if (was == now || !drives_) return;
  InputEvent e;
  e.kind = now ? InputEventKind::ActionDown : InputEventKind::ActionUp;
  Service().Queue(e);
}

void DeviceInput::QueuePointer(int kind, int pointer, Vec2 screen) {
  if (!drives_) return;
  InputEvent e;
  e.kind = static_cast<InputEventKind>(kind);
  e.value = pointer;
  e.screen = screen;
  Service().Queue(e);
}

DeviceInput::Touch* DeviceInput::FindTouch(std::int64_t id) {
  for (Touch& t : touches_)
    if (t.id == id) return &t;
  return nullptr;
}

// Used when the window loses focus, since the releases of whatever is held may not arrive any
// more.
void DeviceInput::ReleaseAll() {
  for (bool& k : keys_) k = false;
  if (actionSources_) {
    // Folding all held sources into a single bit lets the next call see the last one go, so
    // exactly one ActionUp is queued however many were held.
    actionSources_ = 1;
    Action(1, false);
  }
  // The release is placed far off the screen, so that it ends the press without counting as a
  // click on the widget.
  if (mouseDown_) QueuePointer(static_cast<int>(InputEventKind::PointerUp), kMousePointer, Vec2(-1e5f));
  mouseDown_ = false;
  for (const Touch& t : touches_)
    if (t.role == Finger::Widget) QueuePointer(static_cast<int>(InputEventKind::PointerUp), t.pointer, Vec2(-1e5f));
  touches_.clear();
  joystick_ = Vec2(0);
}

// Finds the topmost scroll list under a screen position by walking the canvases from back to front
// and keeping the last match.
GameObject* DeviceInput::ScrollTarget(Vec2 screen) const {
  const Vec2 at = UI::ScreenToCanvas(screen);
  std::vector<GameObject*> roots;
  for (GameObject* r : world_.Roots())
    if (r && !r->IsBeingDestroyed() && r->ActiveSelf() && r->GetComponent<Canvas>()) roots.push_back(r);
  // The sort is stable so that canvases with equal order keep the order of the world's roots.
  std::stable_sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) {
    return a->GetComponent<Canvas>()->sortOrder < b->GetComponent<Canvas>()->sortOrder;
  });
  GameObject* found = nullptr;
  std::vector<GameObject*> stack;
  for (GameObject* r : roots) {
    stack.assign(1, r);
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (!o->ActiveSelf()) continue;
      if (o->GetComponent<ScrollContent>()) {
        const Widget* w = o->GetComponent<Widget>();
        if (w && w->CanvasRect().Contains(at)) found = o;
      }
      const Transform& t = o->GetTransform();
      // Pushed in reverse because the stack hands back the last one first; siblings are then
      // visited in order, and a later sibling or a nested list wins.
      for (int i = t.ChildCount() - 1; i >= 0; --i) stack.push_back(&t.Child(i)->Object());
    }
  }
  return found;
}

void DeviceInput::Scroll(Vec2 screen, float canvasUnits) {
  GameObject* o = ScrollTarget(screen);
  if (!o) return;
  ScrollContent* sc = o->GetComponent<ScrollContent>();
  const Widget* w = o->GetComponent<Widget>();
  float content = 0;
  int rows = 0;
  const Transform& t = o->GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) {
    const GameObject& c = t.Child(i)->Object();
    const Widget* cw = c.GetComponent<Widget>();
    if (!c.ActiveSelf() || !cw) continue;
    // Rows are measured by sizeDelta, which is their height only as long as they are not stretched
    // vertically.
    content += cw->sizeDelta.y;
    ++rows;
  }
  // Gaps lie only between rows: ten rows of 100 with a spacing of 10 make 1000 + 90 = 1090.
  if (rows > 1) content += sc->spacing * static_cast<float>(rows - 1);
  const float view = w ? w->CanvasRect().Size().y : 0.f;
  // With that content in a view of 600 the scroll runs from 0 to 490. Content shorter than the
  // view gives an upper limit of 0, so the list stays at the top.
  sc->scroll = math::Clamp(sc->scroll + canvasUnits, 0.f, std::max(0.f, content - view));
}

void DeviceInput::Handle(const SDL_Event& e) {
  const auto down = static_cast<int>(InputEventKind::PointerDown);
  const auto move = static_cast<int>(InputEventKind::PointerMove);
  const auto up = static_cast<int>(InputEventKind::PointerUp);
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        focused_ = false;
        ReleaseAll();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        focused_ = true;
      }
      break;

    case SDL_DROPFILE:
      // The path is ours to free.
      if (e.drop.file) {
        Service().QueueDrop(e.drop.file);
        SDL_free(e.drop.file);
      }
      break;

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool pressed = e.type == SDL_KEYDOWN;
      const SDL_Keycode k = e.key.keysym.sym;
      switch (k) {
        // The slots are left, right, down, up; EndOfEvents subtracts them in pairs, so opposite
        // keys cancel out.
        case SDLK_a: case SDLK_LEFT: keys_[0] = pressed; break;
        case SDLK_d: case SDLK_RIGHT: keys_[1] = pressed; break;
        case SDLK_s: case SDLK_DOWN: keys_[2] = pressed; break;
        case SDLK_w: case SDLK_UP: keys_[3] = pressed; break;
        case SDLK_SPACE: if (!e.key.repeat) Action(kSpace, pressed); break;
        default: break;
      }
      // Everything below acts once per press, so releases and key repeats stop here.
      if (!pressed || e.key.repeat) break;
      if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))) {
        fullscreenToggle_ = true;
      } else if (k == SDLK_F12) {
        screenshot_ = true;
      } else if (k == SDLK_1 || k == SDLK_2 || k == SDLK_3) {
        // The key codes of 1 to 3 follow one another, which gives slots 0 to 2.
        if (drives_) Service().Queue(InputEvent{InputEventKind::ToolSlot, static_cast<int>(k - SDLK_1), Vec2(0)});
      } else if (k == SDLK_ESCAPE) {
        if (drives_) Service().Queue(InputEvent{InputEventKind::Menu, 0, Vec2(0)});
      } else if (k == SDLK_TAB) {
        // Only the wish is noted; UpdateCapture frees or takes the mouse at the end of the events.
        freedByUser_ = !freedByUser_;
      }
      break;
    }

    case SDL_MOUSEMOTION: {
      // SDL also sends touches as mouse events. They are handled as fingers below, and taking them
      // here would press twice and clear usedTouch_.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      usedTouch_ = false;
      const Vec2 at(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      // SDL measures the first move after a rescale from its place in the old pixels.
      const float dy = rescaled_ ? at.y - mouseAt_.y : static_cast<float>(e.motion.yrel);
      rescaled_ = false;
      mouseAt_ = sdlMouseAt_ = at;
      if (captured_) {
        // A captured mouse has no useful position, so its movements are added up until EndOfEvents
        // turns them into a look.
        mouseLook_ += Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
        break;
      }
      if (mouseDown_) {
        // The list is searched at the place of the press, so a drag that began elsewhere does not
        // scroll a list it passes over. Up to 10 pixels of vertical movement still count as a
        // click.
        if (!mouseDragScroll_ && std::fabs(mouseAt_.y - mouseDownAt_.y) > kDragStartPixels && ScrollTarget(mouseDownAt_)) {
          // A drag on a list scrolls it and lets go of what it pressed.
          mouseDragScroll_ = true;
          QueuePointer(up, kMousePointer, Vec2(-1e5f));
        }
        // The list follows the pointer: dragging up shows the rows further down.
        if (mouseDragScroll_) Scroll(mouseAt_, -dy / UI::CanvasScale());
        else QueuePointer(move, kMousePointer, mouseAt_);
      }
      break;
    }

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      usedTouch_ = false;
      const bool pressed = e.type == SDL_MOUSEBUTTONDOWN;
      {
        // A button where SDL last put the mouse is where the mouse is now: the window's pixels
        // may have changed since (Rescale), SDL's place for it has not.
        const Vec2 at(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (at != sdlMouseAt_) mouseAt_ = sdlMouseAt_ = at;
      }
      // While captured, the left button is the game's action and no pointer event is sent.
      if (captured_) {
        Action(kMouse, pressed);
        break;
      }
      if (!pressed && (actionSources_ & kMouse)) Action(kMouse, false);
      if (pressed) {
        const bool onWidget = UI::HitTest(UI::ScreenToCanvas(mouseAt_)) != nullptr;
        // This click is used up by taking the pointer back: it reaches neither a widget nor the
        // game.
        if (!onWidget && !panelOpen_ && freedByUser_) {
          freedByUser_ = false;  // a click on the world takes the pointer back
          break;
        }
        mouseDown_ = true;
        mouseDragScroll_ = false;
        mouseDownAt_ = mouseAt_;
        QueuePointer(down, kMousePointer, mouseAt_);
      } else if (mouseDown_) {
        mouseDown_ = false;
        // After a scrolling drag the release was already sent when the drag began.
        if (!mouseDragScroll_) QueuePointer(up, kMousePointer, mouseAt_);
        mouseDragScroll_ = false;
      }
      break;
    }

    case SDL_MOUSEWHEEL:
      // Turning the wheel towards the player gives a negative y, so one step moves the list 90
      // canvas units further down.
      if (!captured_) Scroll(mouseAt_, -static_cast<float>(e.wheel.y) * 90.f);
      break;

    // A finger gets its role where it lands and keeps it until it lifts, even when it slides
    // elsewhere. A widget comes first, then a list on an open panel, then the joystick in the
    // lower left, then looking on the right half. Finger positions arrive as fractions of the
    // window.
    case SDL_FINGERDOWN: {
      usedTouch_ = true;
      freedByUser_ = false;
      const Vec2 at(e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_));
      Touch t;
      t.id = static_cast<std::int64_t>(e.tfinger.fingerId);
      t.start = t.last = at;
      bool joystickTaken = false;
      // Only one finger can steer; a second one in the same area gets no role.
      for (const Touch& o : touches_) joystickTaken |= o.role == Finger::Joystick;
      if (UI::HitTest(UI::ScreenToCanvas(at))) {
        t.role = Finger::Widget;
        // The ids wrap within 10 to 1009, so quickly following touches do not share one.
        t.pointer = kFirstTouchPointer + (nextTouchPointer_++ % 1000);
        QueuePointer(down, t.pointer, at);
      } else if (panelOpen_) {
        t.role = ScrollTarget(at) ? Finger::Scroll : Finger::None;
      } else if (e.tfinger.x < 0.5f && e.tfinger.y > 0.35f && !joystickTaken) {
        t.role = Finger::Joystick;
        // The joystick is centred where the finger lands, so a touch alone gives no movement.
        joystickCentre_ = joystickKnob_ = at;
      } else if (e.tfinger.x >= 0.5f) {
        t.role = Finger::Look;
      }
      if (auto* old = FindTouch(t.id)) *old = t;
      else touches_.push_back(t);
      break;
    }

    case SDL_FINGERMOTION: {
      Touch* t = FindTouch(static_cast<std::int64_t>(e.tfinger.fingerId));
      if (!t) break;
      const Vec2 at(e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_));
      const Vec2 d = at - t->last;
      t->last = at;
      switch (t->role) {
        case Finger::Widget: QueuePointer(move, t->pointer, at); break;
        case Finger::Look: touchLook_ += d; break;
        case Finger::Scroll: Scroll(at, -d.y / UI::CanvasScale()); break;
        case Finger::Joystick: {
          // The radius is 13% of the height, 93.6 pixels at 720. The knob is held to that circle,
          // which keeps the joystick's length at 1 or less.
          const float r = 0.13f * static_cast<float>(height_);
          Vec2 off = at - joystickCentre_;
          const float m = std::sqrt(off.x * off.x + off.y * off.y);
          if (m > r) off *= r / m;
          joystickKnob_ = joystickCentre_ + off;
          // Screen y grows downwards while walking forward is positive, hence the sign: a finger
          // 46.8 pixels above the centre at that height gives (0, 0.5).
          joystick_ = Vec2(off.x / r, -off.y / r);
          break;
        }
        case Finger::None: break;
      }
      break;
    }

    case SDL_FINGERUP: {
      Touch* t = FindTouch(static_cast<std::int64_t>(e.tfinger.fingerId));
      if (!t) break;
      const Vec2 at(e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_));
      if (t->role == Finger::Widget) QueuePointer(up, t->pointer, at);
      if (t->role == Finger::Joystick) joystick_ = Vec2(0);
      // The index comes from the pointer's distance to the start of the vector; `t` is invalid
      // after the erase.
      touches_.erase(touches_.begin() + (t - touches_.data()));
      break;
    }

    // SDL fills `which` differently for these two: a device index when added, an instance id when
    // removed.
    case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: CloseController(e.cdevice.which); break;

    // The sticks and the trigger are read once a frame (ReadControllers).
    case SDL_CONTROLLERAXISMOTION: usedPad_ = true; break;

    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      usedPad_ = true;
      const bool pressed = e.type == SDL_CONTROLLERBUTTONDOWN;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
          // padCursorDown_ is tested too, so that a press begun on a panel is also released as a
          // pointer when the panel has closed meanwhile.
          if (panelOpen_ || padCursorDown_) {
            // On a panel, A clicks where the controller's pointer is.
            if (pressed && !padCursorDown_) {
              padCursorDown_ = true;
              QueuePointer(down, kPadPointer, padCursor_);
            } else if (!pressed && padCursorDown_) {
              padCursorDown_ = false;
              QueuePointer(up, kPadPointer, padCursor_);
            }
          } else {
            Action(kPadA, pressed);
          }
          break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
          // The game steps from the tool in hand, which it alone knows.
          if (pressed && drives_)
            Service().Queue(InputEvent{InputEventKind::ToolStep,
                                       e.cbutton.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER ? 1 : -1, Vec2(0)});
          break;
        case SDL_CONTROLLER_BUTTON_START:
          if (pressed && drives_) Service().Queue(InputEvent{InputEventKind::Menu, 0, Vec2(0)});
          break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
          if (pressed && drives_) Service().Queue(InputEvent{InputEventKind::Back, 0, Vec2(0)});
          break;
        default: break;
      }
      break;
    }

    default: break;
  }
}

void DeviceInput::OpenController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) return;
  // The instance id stays the same while a controller is connected, unlike the device index, so it
  // is what is kept and compared.
  const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  for (const Pad& p : controllers_)
    if (p.instance == instance) {
      SDL_GameControllerClose(c);  // already open: drop the extra reference
      return;
    }
  controllers_.push_back({c, instance});
}

void DeviceInput::CloseController(int instance) {
  for (size_t i = 0; i < controllers_.size(); ++i) {
    if (controllers_[i].instance != instance) continue;
    SDL_GameControllerClose(controllers_[i].controller);
    controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(i));
    // What the unplugged controller held is let go.
    leftStick_ = rightStick_ = Vec2(0);
    trigger_ = 0;
    // Sources that were not held are left as they are, so nothing is queued unless this ends the
    // action.
    Action(kPadA | kPadTrigger, false);
    if (padCursorDown_) {
      padCursorDown_ = false;
      // Off the screen again, so that unplugging does not click the widget under the pointer.
      QueuePointer(static_cast<int>(InputEventKind::PointerUp), kPadPointer, Vec2(-1e5f));
    }
    return;
  }
}

// The sticks and the trigger as the controllers hold them now, the strongest of each when
// there are several. They are read every frame instead of followed through their motion
// events: a driver that reports no resting position when a controller opens (the browser's
// Gamepad API) has SDL take the first movement of each axis for its resting position, with no
// event, so that the first push of a stick or the first pull of the trigger would do nothing.
void DeviceInput::ReadControllers() {
  Vec2 left(0), right(0);
  float trigger = 0;
  for (const Pad& p : controllers_) {
    auto axis = [&p](SDL_GameControllerAxis a) { return AxisValue(SDL_GameControllerGetAxis(p.controller, a)); };
    const Vec2 l(axis(SDL_CONTROLLER_AXIS_LEFTX), axis(SDL_CONTROLLER_AXIS_LEFTY));
    const Vec2 r(axis(SDL_CONTROLLER_AXIS_RIGHTX), axis(SDL_CONTROLLER_AXIS_RIGHTY));
    // Whole sticks are compared by length; mixing the axes of two controllers would give a
    // direction nobody is pushing.
    if (glm::length(l) > glm::length(left)) left = l;
    if (glm::length(r) > glm::length(right)) right = r;
    trigger = std::max(trigger, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  }
  if (glm::length(DeadZone(left)) > 0 || glm::length(DeadZone(right)) > 0 || trigger > 0.5f) usedPad_ = true;
  leftStick_ = left;
  rightStick_ = right;
  // Between 0.3 and 0.5 the action keeps its state: pulled to 0.55 it starts, at 0.4 it goes on,
  // at 0.29 it ends.
  trigger_ = trigger;
  // Hysteresis so that a trigger resting near the threshold does not chatter.
  if (trigger_ > 0.5f) Action(kPadTrigger, true);
  else if (trigger_ < 0.3f) Action(kPadTrigger, false);
}

void DeviceInput::UpdateCapture() {
  panelOpen_ = PanelOpen(world_);
  // The mouse is captured only during play: the window has focus, no panel is open, the player has
  // not freed it, and touch was not the last pointing device used.
  const bool want = drives_ && focused_ && !panelOpen_ && !freedByUser_ && !usedTouch_;
  if (want != captured_) {
    captured_ = want;
    SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
    // Movement gathered before the switch is dropped, or the view would jump on the first captured
    // frame.
    mouseLook_ = Vec2(0);
    // The button's release will arrive as a pointer event, so the action it held has to end here.
    if (!want && (actionSources_ & kMouse)) Action(kMouse, false);
    if (!want) {
      // The pointer comes back in the middle of the screen.
      padCursor_ = Vec2(static_cast<float>(width_), static_cast<float>(height_)) * 0.5f;
    }
  }
}

// The order matters: the controllers are read first, then UpdateCapture settles panelOpen_ and
// captured_, on which the hover, the walking and the looking below depend.
void DeviceInput::EndOfEvents(float dt) {
  ReadControllers();
  UpdateCapture();
  hovered_ = (!captured_ && !usedTouch_) ? Ref<GameObject>(UI::HitTest(UI::ScreenToCanvas(mouseAt_))) : Ref<GameObject>();
  if (!drives_) return;
  InputService& in = Service();

  // Walking: the strongest of keys, touch joystick and left stick.
  Vec2 walk(static_cast<float>(keys_[1]) - static_cast<float>(keys_[0]),
            static_cast<float>(keys_[3]) - static_cast<float>(keys_[2]));
  // SDL's stick y grows downwards; it is turned here so that up walks forward.
  const Vec2 stick = DeadZone(Vec2(leftStick_.x, -leftStick_.y));
  // With a panel open, the left stick moves the pointer instead of the player.
  const bool padPoints = panelOpen_ && !controllers_.empty();
  if (!padPoints && glm::length(stick) > glm::length(walk)) walk = stick;
  if (glm::length(joystick_) > glm::length(walk)) walk = joystick_;
  // The axes are still set, to zero, so that the player does not keep walking on the last value
  // behind a panel.
  if (panelOpen_) walk = Vec2(0);
  in.SetAxis("Horizontal", walk.x);
  in.SetAxis("Vertical", walk.y);

  // The controller's pointer on panels.
  if (padPoints && glm::length(stick) > 0) {
    // Full tilt crosses 90% of the screen height in a second: 648 pixels at 720, or 10.8 in a
    // frame of 1/60 second.
    const float speed = 0.9f * static_cast<float>(height_);
    // The y is turned back, since the pointer lives in screen pixels.
    padCursor_ += Vec2(stick.x, -stick.y) * speed * dt;
    padCursor_ = glm::clamp(padCursor_, Vec2(0), Vec2(static_cast<float>(width_), static_cast<float>(height_)));
    if (padCursorDown_) QueuePointer(static_cast<int>(InputEventKind::PointerMove), kPadPointer, padCursor_);
  }

  // Looking: mouse pixels, touch drags and the right stick, as degrees-per-frame units
  // (the player turns lookSpeed degrees per unit).
  const float sens = LookScale();
  Vec2 look(0);
  // Mouse and touch give distances already covered, so the frame time does not enter. 100 mouse
  // pixels make 5 units, and a finger drag over the full height makes 90.
  if (captured_) look += mouseLook_ * 0.05f;
  look += touchLook_ / static_cast<float>(height_) * 90.f;
  const Vec2 rs = DeadZone(rightStick_);
  // A stick gives a speed, so it is scaled by the frame time: full tilt makes 1.6 units in a frame
  // of 1/30 second and 0.8 in one of 1/60.
  if (!panelOpen_) look += rs * 1.6f * (dt * 30.f);
  look *= sens;
  if (panelOpen_) look = Vec2(0);
  // Screen y grows downwards, so without inversion the sign is flipped and moving up gives a
  // positive "Look Y".
  const float ySign = Options::InvertLookY() ? 1.f : -1.f;
  in.SetAxis("Look X", look.x);
  in.SetAxis("Look Y", look.y * ySign);
  // Cleared once used, or the same movement would turn the view again in the next frame.
  mouseLook_ = Vec2(0);
  touchLook_ = Vec2(0);
}

render::UiOverlay DeviceInput::Overlay() const {
  render::UiOverlay o;
  if (usedTouch_ && !panelOpen_ && drives_) {
    o.joystick = true;
    o.joystickRadius = 0.13f * static_cast<float>(height_);
    bool active = false;
    for (const Touch& t : touches_) active |= t.role == Finger::Joystick;
    if (active) {
      o.joystickCentre = joystickCentre_;
      o.joystickKnob = joystickKnob_;
    } else {
      // With no finger on it, the joystick is drawn at a resting place in the lower left: about
      // (205, 518) on a 1280x720 screen.
      o.joystickCentre = o.joystickKnob = Vec2(0.16f * static_cast<float>(width_), 0.72f * static_cast<float>(height_));
    }
  }
  // The controller's pointer is drawn only after a controller has been used, so one that is merely
  // plugged in shows nothing.
  if (panelOpen_ && !controllers_.empty() && usedPad_) {
    o.cursor = true;
    o.cursorAt = padCursor_;
  }
  return o;
}

}  // namespace ms::engine
