// Input: queued action events delivered in the input phase, axes, pointers on widgets, and
// the main camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/input_service.h"
#include "engine/core/world.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "frame_step.h"

using namespace ms;
using engine::InputEvent;
using engine::InputEventKind;
using engine::InputService;

namespace {


// Logs what it saw of the action button during its update, next to the events.
struct ActionWatcher : Component {
  std::vector<std::string>* log = nullptr;
  explicit ActionWatcher(std::vector<std::string>* l) : log(l) {}
  Subscription<> down, up;
  void OnCreate() override {
    down = Subscription<>(Input::ActionPressed(), [this] { log->push_back("down"); });
    up = Subscription<>(Input::ActionReleased(), [this] { log->push_back("up"); });
  }
  void OnUpdate() override { log->push_back("update"); }
  void OnDestroy() override {
    down.Reset();
    up.Reset();
  }
};

}  // namespace

TEST(InputActions, QueuedEventsArriveInOrderInTheNextInputPhase) {
  std::vector<std::string> log;
  engine::World w;
  auto& in = w.Get<InputService>();
  CreateObject("watcher")->AddComponent<ActionWatcher>(&log);
  w.RunFrame(kStep);
  log.clear();

  // A tap: down and up queued together arrive together, before the frame's updates.
  in.Queue({InputEventKind::ActionDown});
  in.Queue({InputEventKind::ActionUp});
  EXPECT_TRUE(log.empty()) << "nothing is delivered between frames";
  w.RunFrame(kStep);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "update"}));
  EXPECT_FALSE(in.ActionHeld());

  // A hold: a second down while held and an up while up are dropped.
  log.clear();
  in.Queue({InputEventKind::ActionDown});
  in.Queue({InputEventKind::ActionDown});
  w.RunFrame(kStep);
  EXPECT_TRUE(in.ActionHeld());
  in.Queue({InputEventKind::ActionUp});
  in.Queue({InputEventKind::ActionUp});
  w.RunFrame(kStep);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "update", "up", "update"}));
}

TEST(InputActions, ToolSlotAndMenuRequests) {
  engine::World w;
  auto& in = w.Get<InputService>();
  std::vector<int> slots;
  int menus = 0;
  Input::ToolSlotRequested().Add([&](int s) { slots.push_back(s); });
  Input::MenuRequested().Add([&] { ++menus; });
  in.Queue({InputEventKind::ToolSlot, 2});
  in.Queue({InputEventKind::Menu});
  in.Queue({InputEventKind::ToolSlot, 0});
  w.RunFrame(kStep);
  EXPECT_EQ(slots, (std::vector<int>{2, 0}));
  EXPECT_EQ(menus, 1);
}

TEST(InputAxes, HeldFromTheNextFrameAndClamped) {
  engine::World w;
  auto& in = w.Get<InputService>();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f);
  in.SetAxis("Horizontal", 0.5f);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f) << "not before the next input phase";
  w.RunFrame(kStep);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.5f);
  w.RunFrame(kStep);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.5f) << "held until changed";

  struct Case {
    const char* axis;
    float set, expected;
  } cases[] = {
      {"Horizontal", 3.f, 1.f},  {"Vertical", -2.f, -1.f}, {"Look X", 3.5f, 3.5f},
      {"Look Y", -7.f, -7.f},    {"Vertical", std::nanf(""), 0.f},
  };
  for (const Case& c : cases) {
    in.SetAxis(c.axis, c.set);
    w.RunFrame(kStep);
    EXPECT_EQ(Input::GetAxis(c.axis), c.expected) << c.axis << " set to " << c.set;
  }
  EXPECT_EQ(Input::GetAxis("Jump"), 0.f);
}

TEST(InputPointers, DriveButtonsPointerAreasAndSliders) {
  engine::World w;
  auto& in = w.Get<InputService>();
  GameObject* hud = CreateObject("HUD");
  hud->AddComponent<Canvas>();
  hud->AddComponent<Widget>();
  auto widget = [&](const char* name, Vec2 pos, Vec2 size) {
    GameObject* o = CreateObject(name, &hud->GetTransform());
    Widget* wd = o->AddComponent<Widget>();
    wd->anchorMin = wd->anchorMax = wd->pivot = Vec2(0);
    wd->anchoredPosition = pos;
    wd->sizeDelta = size;
    return o;
  };
  // Screen and canvas agree at 1920x1080 but for y, which points down on the screen.
  auto at = [](float x, float canvasY) { return Vec2(x, 1080 - canvasY); };
  int clicks = 0, downs = 0, ups = 0;
  Button* button = widget("Button", Vec2(0, 0), Vec2(100, 100))->AddComponent<Button>();
  button->onClick.Add([&] { ++clicks; });
  PointerArea* area = widget("Action", Vec2(500, 0), Vec2(100, 100))->AddComponent<PointerArea>();
  area->onPointerDown.Add([&] { ++downs; });
  area->onPointerUp.Add([&] { ++ups; });
  Slider* slider = widget("Slider", Vec2(1000, 0), Vec2(200, 50))->AddComponent<Slider>();
  slider->maxValue = 10;

  auto frame = [&](std::vector<InputEvent> events) {
    for (auto& e : events) in.Queue(e);
    w.RunFrame(kStep);
  };
  // Press and release on the button: one click.
  frame({{InputEventKind::PointerDown, 1, at(50, 50)}});
  EXPECT_TRUE(button->pressed);
  frame({{InputEventKind::PointerUp, 1, at(60, 40)}});
  EXPECT_FALSE(button->pressed);
  EXPECT_EQ(clicks, 1);
  // Released away from the button: no click.
  frame({{InputEventKind::PointerDown, 1, at(50, 50)}, {InputEventKind::PointerUp, 1, at(300, 50)}});
  EXPECT_EQ(clicks, 1);

  // Two pointers at once: the area hears its own pointer's up even off the area.
  frame({{InputEventKind::PointerDown, 2, at(550, 50)}, {InputEventKind::PointerDown, 3, at(50, 50)}});
  EXPECT_EQ(downs, 1);
  frame({{InputEventKind::PointerUp, 3, at(50, 50)}});
  EXPECT_EQ(ups, 0);
  EXPECT_EQ(clicks, 2);
  frame({{InputEventKind::PointerUp, 2, at(900, 900)}});
  EXPECT_EQ(ups, 1);

  // A drag on the slider follows the pointer across its width.
  frame({{InputEventKind::PointerDown, 1, at(1050, 25)}});
  EXPECT_FLOAT_EQ(slider->Value(), 2.5f);
  frame({{InputEventKind::PointerMove, 1, at(1150, 400)}});
  EXPECT_FLOAT_EQ(slider->Value(), 7.5f);
  frame({{InputEventKind::PointerMove, 1, at(5000, 25)}, {InputEventKind::PointerUp, 1, at(5000, 25)}});
  EXPECT_FLOAT_EQ(slider->Value(), 10.f);
  frame({{InputEventKind::PointerMove, 1, at(1000, 25)}});
  EXPECT_FLOAT_EQ(slider->Value(), 10.f) << "a released pointer moves nothing";
}

TEST(CameraMain, FirstCreatedCameraStillAlive) {
  engine::World w;
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* first = CreateObject("first")->AddComponent<Camera>();
  Camera* second = CreateObject("second")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), first);
  Destroy(&first->Object());
  w.RunFrame(kStep);
  EXPECT_EQ(Camera::Main(), second);
  Destroy(second);
  w.RunFrame(kStep);
  EXPECT_EQ(Camera::Main(), nullptr);
}
