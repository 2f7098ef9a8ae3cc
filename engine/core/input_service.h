#pragma once
// Input of one world: the named axes, the action button, tool-slot and menu requests, and
// pointers on widgets. Front ends (the window, the script harness) queue events and set axes
// between frames; the input phase of the next frame delivers them in the order queued.
//
//   ActionDown / ActionUp   the action button (a down while down, or an up while up, is
//                           ignored); raises Input::ActionPressed / ActionReleased
//   ToolSlot (value 0..2)   raises Input::ToolSlotRequested
//   ToolStep (value +1, -1) raises Input::ToolStepRequested
//   Menu                    raises Input::MenuRequested
//   Back                    raises Input::BackRequested
//   FileDrop                a file dropped onto the window (QueueDrop); raises Input::FileDropped
//   PointerDown / Move / Up a pointer (value = its id) at a screen position: a down goes to
//                           the widget UI::HitTest finds (pointer area: onPointerDown;
//                           button: pressed; slider: set by the x position), which keeps the
//                           pointer until its up (pointer area: onPointerUp; button: clicked
//                           when the pointer is still on it; slider: follows while moving)
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "platform/event.h"
#include "platform/input.h"
#include "platform/math.h"

namespace ms::engine {

enum class InputEventKind { ActionDown, ActionUp, ToolSlot, ToolStep, Menu, PointerDown, PointerMove, PointerUp, FileDrop, Back };

struct InputEvent {
  InputEventKind kind = InputEventKind::ActionDown;
  int value = 0;        // the tool slot, or the pointer id
  Vec2 screen{0};       // pointer position in screen pixels (y down)
};

class InputService : public Service {
 public:
  // Delivered in the next input phase, after the events queued before it.
  void Queue(const InputEvent& e) { queue_.push_back(e); }
  // A file dropped onto the window, delivered in order with the other events.
  void QueueDrop(const std::string& path) {
    dropped_paths_.push_back(path);
    queue_.push_back({InputEventKind::FileDrop, static_cast<int>(dropped_paths_.size()) - 1, Vec2(0)});
  }
  // Holds an axis at v from the next input phase on. Walking axes are clamped to -1..1; the
  // look axes ("Look X", "Look Y") are per-frame amounts and are not. NaN counts as 0.
  void SetAxis(const std::string& name, float v);
  // The value in force this frame (0 for an axis never set).
  float Axis(const std::string& name) const;
  bool ActionHeld() const { return actionHeld_; }

  Event<>& ActionPressed() { return pressed_; }
  Event<>& ActionReleased() { return released_; }
  Event<int>& ToolSlotRequested() { return toolSlot_; }
  Event<int>& ToolStepRequested() { return toolStep_; }
  Event<>& MenuRequested() { return menu_; }
  Event<>& BackRequested() { return back_; }
  Event<std::string>& FileDropped() { return dropped_; }

  void OnInput() override;

 private:
  struct AxisValue {
    std::string name;
    float pending = 0, current = 0;
  };
  struct Capture {
    int pointer = 0;
    Ref<GameObject> target;
  };
  void Deliver(const InputEvent& e);
  void PointerDown(int id, Vec2 screen);
  void PointerMove(int id, Vec2 screen);
  void PointerUp(int id, Vec2 screen);

  std::vector<AxisValue> axes_;
  std::vector<InputEvent> queue_, delivering_;
  std::vector<Capture> captures_;
  bool actionHeld_ = false;
  Event<> pressed_, released_, menu_, back_;
  Event<int> toolSlot_, toolStep_;
  Event<std::string> dropped_;
  std::vector<std::string> dropped_paths_;  // of the FileDrop events queued (by their value)
};

}  // namespace ms::engine
