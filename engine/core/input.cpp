// Input of one world (InputService) and the cameras (platform/input.h).
#include <algorithm>
#include <cmath>

#include "engine/core/input_service.h"
#include "platform/ui.h"

namespace ms::engine {
namespace {

// rfind limited to position 0 can match only at the start, so this is a prefix test.
bool IsLookAxis(const std::string& name) { return name.rfind("Look ", 0) == 0; }

// A slider's value for a canvas x position across its rectangle.
float SliderValueAt(const Slider& s, const Widget* w, Vec2 canvas) {
  if (!w) return s.Value();
  const Rect r = w->CanvasRect();
  const float width = r.Size().x;
  // The fraction is clamped, so positions beyond either edge give the end values, and a rectangle
  // without width gives minValue. For a rectangle from x = 100 to 300 and a range of 0..10, canvas
  // x 150 gives f = 0.25 and the value 2.5.
  const float f = width > 0 ? math::Clamp01((canvas.x - r.min.x) / width) : 0.f;
  return s.minValue + f * (s.maxValue - s.minValue);
}

}  // namespace

void InputService::SetAxis(const std::string& name, float v) {
  if (std::isnan(v)) v = 0;
  if (!IsLookAxis(name)) v = math::Clamp(v, -1.f, 1.f);
  for (auto& a : axes_) {
    if (a.name == name) {
      // Only pending changes here; current waits for OnInput, so every read between two input
      // phases gets the same value.
      a.pending = v;
      return;
    }
  }
  axes_.push_back({name, v, 0});
}

float InputService::Axis(const std::string& name) const {
  for (auto& a : axes_)
    if (a.name == name) return a.current;
  return 0;
}

void InputService::OnInput() {
  // Axes go first, so handlers raised by the events below already read this frame's values.
  for (auto& a : axes_) a.current = a.pending;
  // Events queued by the handlers below wait for the next frame.
  delivering_.swap(queue_);
  // A handler that calls Queue appends to queue_, not to the vector being walked, so this loop's
  // iterators stay valid.
  for (const InputEvent& e : delivering_) Deliver(e);
  delivering_.clear();
  // FileDrop events hold indices into dropped_paths_, so the list is emptied only when no event is
  // waiting. An event queued by a handler, of whatever kind, keeps all the paths for another
  // frame.
  if (queue_.empty()) dropped_paths_.clear();
}

void InputService::Deliver(const InputEvent& e) {
  switch (e.kind) {
    case InputEventKind::ActionDown:
      if (actionHeld_) return;
      actionHeld_ = true;
      pressed_.Raise();
      return;
    case InputEventKind::ActionUp:
      if (!actionHeld_) return;
      actionHeld_ = false;
      released_.Raise();
      return;
    case InputEventKind::ToolSlot:
      toolSlot_.Raise(e.value);
      return;
    case InputEventKind::ToolStep:
      toolStep_.Raise(e.value);
      return;
    case InputEventKind::Menu:
      menu_.Raise();
      return;
    case InputEventKind::Back:
      back_.Raise();
      return;
    case InputEventKind::FileDrop:
      if (e.value >= 0 && static_cast<size_t>(e.value) < dropped_paths_.size()) {
        // Copied, because a handler may call QueueDrop, and growing the vector would invalidate a
        // reference into it.
        const std::string path = dropped_paths_[static_cast<size_t>(e.value)];
        dropped_.Raise(path);
      }
      return;
    case InputEventKind::PointerDown:
      PointerDown(e.value, e.screen);
      return;
    case InputEventKind::PointerMove:
      PointerMove(e.value, e.screen);
      return;
    case InputEventKind::PointerUp:
      PointerUp(e.value, e.screen);
      return;
  }
}

void InputService::PointerDown(int id, Vec2 screen) {
  PointerUp(id, screen);  // a pointer that went down twice lets go of its first target
  const Vec2 at = UI::ScreenToCanvas(screen);
  GameObject* hit = UI::HitTest(at);
  if (!hit) return;
  // The capture is recorded before any component reacts, and also for a widget that is not
  // interactable or has none of these components; later moves and the up then look for this object
  // instead of hit testing again.
  captures_.push_back({id, Ref<GameObject>(hit)});
  if (auto* b = hit->GetComponent<Button>(); b && b->interactable) b->pressed = true;
  if (auto* s = hit->GetComponent<Slider>(); s && s->interactable)
    s->SetValue(SliderValueAt(*s, hit->GetComponent<Widget>(), at));
  if (auto* p = hit->GetComponent<PointerArea>(); p && p->Enabled()) p->onPointerDown.Raise();
}

void InputService::PointerMove(int id, Vec2 screen) {
  for (auto& c : captures_) {
    if (c.pointer != id) continue;
    GameObject* o = c.target.Get();
    if (!o) return;
    // There is no test that the pointer is still over the slider: a drag that leaves the rectangle
    // goes on setting the value, held at the ends by SliderValueAt.
    if (auto* s = o->GetComponent<Slider>(); s && s->interactable && o->ActiveInHierarchy())
      s->SetValue(SliderValueAt(*s, o->GetComponent<Widget>(), UI::ScreenToCanvas(screen)));
    return;
  }
}

void InputService::PointerUp(int id, Vec2 screen) {
  auto it = std::find_if(captures_.begin(), captures_.end(),
                         [id](const Capture& c) { return c.pointer == id; });
  if (it == captures_.end()) return;
  // The target is copied out and the capture erased before any handler runs, since a handler may
  // lead to changes in captures_ and leave the iterator dangling.
  Ref<GameObject> target = it->target;
  captures_.erase(it);
  GameObject* o = target.Get();
  if (!o) return;
  if (auto* b = o->GetComponent<Button>()) {
    b->pressed = false;
    const Widget* w = o->GetComponent<Widget>();
    if (w && w->CanvasRect().Contains(UI::ScreenToCanvas(screen))) b->Click();
  }
  // Unlike the down, the up does not ask for Enabled(), so an area disabled during the press still
  // gets the matching release.
  if (auto* p = o->GetComponent<PointerArea>()) p->onPointerUp.Raise();
}

namespace {

// The cameras of a world in creation order.
struct CameraList : Service {
  std::vector<Ref<Camera>> cameras;
};

}  // namespace
}  // namespace ms::engine

namespace ms {

using engine::InputService;
using engine::World;

namespace Input {
// Each of these calls looks up the service of the world current at that moment, so a handler added
// through them belongs to that world's events and not to those of a later world.
float GetAxis(const std::string& name) { return World::Current().Get<InputService>().Axis(name); }
Event<>& ActionPressed() { return World::Current().Get<InputService>().ActionPressed(); }
Event<>& ActionReleased() { return World::Current().Get<InputService>().ActionReleased(); }
Event<int>& ToolSlotRequested() { return World::Current().Get<InputService>().ToolSlotRequested(); }
Event<int>& ToolStepRequested() { return World::Current().Get<InputService>().ToolStepRequested(); }
Event<>& MenuRequested() { return World::Current().Get<InputService>().MenuRequested(); }
Event<>& BackRequested() { return World::Current().Get<InputService>().BackRequested(); }
Event<std::string>& FileDropped() { return World::Current().Get<InputService>().FileDropped(); }
}  // namespace Input

// The first camera in the list that still resolves wins, so the oldest one is the main camera and
// the next takes over when it goes. Callers must expect null when there is no world, no list or no
// camera left.
Camera* Camera::Main() {
  if (!World::HasCurrent()) return nullptr;
  auto* list = World::Current().Find<engine::CameraList>();
  if (!list) return nullptr;
  for (auto& c : list->cameras)
    if (Camera* cam = c.Get()) return cam;
  return nullptr;
}

void Camera::OnCreate() { World::Current().Get<engine::CameraList>().cameras.push_back(Ref<Camera>(this)); }

void Camera::OnDestroy() {
  auto& v = World::Current().Get<engine::CameraList>().cameras;
  // Drops this camera's entry and, in the same pass, refs that test empty.
  std::erase_if(v, [this](const Ref<Camera>& r) { return r.Raw() == this || !r; });
}

}  // namespace ms
