// The window front end: SDL events from keyboard, mouse, touch and a virtual game controller
// pushed through the real event queue and read back as the game sees them (axes, the action
// button, tool slots, the menu, widget clicks); and the stand-in ad and consent panels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/Tools/ToolManager.h"
#include "Scripts/Tools/ToolSlotUI.h"
#include "Scripts/UI/ControlShortcuts.h"
#include "Scripts/UI/WidgetFactory.h"
#include "engine/core/input_service.h"
#include "engine/core/world.h"
#include "engine/services/ads_service.h"
#include "engine/window/ad_panels.h"
#include "engine/render/image.h"
#include "engine/window/frontend.h"
#include "platform/ads.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/options.h"
#include "platform/prefs.h"
#include "platform/json.h"
#include "platform/ui.h"
#include "frame_step.h"

using namespace ms;

namespace {


GameObject* Canvas(const std::string& name, int order = 0) {
  GameObject* o = CreateObject(name);
  o->AddComponent<ms::Canvas>()->sortOrder = order;
  auto* w = o->AddComponent<Widget>();
  w->anchorMin = Vec2(0);
  w->anchorMax = Vec2(1);
  w->sizeDelta = Vec2(0);
  return o;
}
GameObject* Box(GameObject* parent, const std::string& name, Vec2 centre, Vec2 size) {
  GameObject* o = CreateObject(name, &parent->GetTransform());
  auto* w = o->AddComponent<Widget>();
  w->anchorMin = w->anchorMax = Vec2(0);
  w->anchoredPosition = centre;
  w->sizeDelta = size;
  o->AddComponent<Image>();
  return o;
}
// The screen pixel (y down) of a canvas point in the 1280 x 720 window.
Vec2 Screen(Vec2 canvas) { return UI::CanvasToScreen(canvas); }

class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::FrontendSettings fs;
    fs.pace = false;
    fs.log = &log_;
    shots_ = std::filesystem::temp_directory_path() / ("ms_window_shots_" + std::to_string(::getpid()));
    std::filesystem::remove_all(shots_);
    fs.screenshotDir = shots_.string();
    std::string why;
    fe_ = &world_.Get<engine::WindowFrontend>();
    ASSERT_TRUE(fe_->Open(fs, why)) << why;
    subs_.emplace_back(Input::ActionPressed(), [this] { events_.push_back("down"); });
    subs_.emplace_back(Input::ActionReleased(), [this] { events_.push_back("up"); });
    menu_ = Subscription<>(Input::MenuRequested(), [this] { events_.push_back("menu"); });
    tool_ = Subscription<int>(Input::ToolSlotRequested(), [this](int s) { events_.push_back("tool" + std::to_string(s)); });
    step_ = Subscription<int>(Input::ToolStepRequested(), [this](int s) { events_.push_back("step" + std::to_string(s)); });
    Frames(2);
  }
  void TearDown() override {
    std::filesystem::remove_all(shots_);
    subs_.clear();
    menu_.Reset();
    tool_.Reset();
    step_.Reset();
  }
  // Frames run: events pushed before are read after the first and delivered in the second.
  void Frames(int n = 2) {
    for (int i = 0; i < n; ++i) world_.RunFrame(kStep);
  }
  static void Key(SDL_Keycode k, bool down, bool repeat = false, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  static void MouseMove(Vec2 at, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(at.x);
    e.motion.y = static_cast<int>(at.y);
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
  }
  static void MouseButton(Vec2 at, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    SDL_PushEvent(&e);
  }
  static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
  float Axis(const char* name) { return Input::GetAxis(name); }

  std::ostringstream log_;
  std::filesystem::path shots_;
  engine::World world_;
  engine::WindowFrontend* fe_ = nullptr;
  std::vector<std::string> events_;
  std::vector<Subscription<>> subs_;
  Subscription<> menu_;
  Subscription<int> tool_, step_;
};

TEST_F(WindowInput, KeysWalkPressAndAsk) {
  struct Case {
    SDL_Keycode key;
    const char* axis;
    float value;
  } cases[] = {{SDLK_w, "Vertical", 1},   {SDLK_s, "Vertical", -1},   {SDLK_a, "Horizontal", -1},
               {SDLK_d, "Horizontal", 1}, {SDLK_UP, "Vertical", 1},   {SDLK_RIGHT, "Horizontal", 1}};
  for (const Case& c : cases) {
    Key(c.key, true);
    Frames();
    EXPECT_FLOAT_EQ(Axis(c.axis), c.value) << SDL_GetKeyName(c.key);
    Key(c.key, false);
    Frames();
    EXPECT_FLOAT_EQ(Axis(c.axis), 0) << SDL_GetKeyName(c.key) << " released";
  }
  // Opposite keys cancel; diagonals keep both.
  Key(SDLK_a, true);
  Key(SDLK_d, true);
  Key(SDLK_w, true);
  Frames();
  EXPECT_FLOAT_EQ(Axis("Horizontal"), 0);
  EXPECT_FLOAT_EQ(Axis("Vertical"), 1);
  for (SDL_Keycode k : {SDLK_a, SDLK_d, SDLK_w}) Key(k, false);

  // Space is the action button; key repeats do not press again.
  Key(SDLK_SPACE, true);
  Key(SDLK_SPACE, true, true);
  Frames();
  Key(SDLK_SPACE, false);
  Frames();
  // Tool slots and the menu.
  Key(SDLK_2, true);
  Key(SDLK_2, false);
  Key(SDLK_3, true);
  Key(SDLK_1, true);
  Key(SDLK_ESCAPE, true);
  Frames();
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "up", "tool1", "tool2", "tool0", "menu"}));
}

TEST_F(WindowInput, WindowKeysToggleFullscreenAndTakeScreenshots) {
  Key(SDLK_F11, true);
  Key(SDLK_RETURN, true, false, KMOD_LALT);
  Key(SDLK_F12, true);
  Frames();
  // The offscreen driver has no fullscreen to go to: the toggle is asked for and ignored.
  EXPECT_FALSE(fe_->GetWindow().Fullscreen());
  EXPECT_TRUE(events_.empty()) << "window keys are not game input";
  // F12 wrote the frame as a PNG and said where.
  std::vector<std::filesystem::path> pngs;
  if (std::filesystem::is_directory(shots_))
    for (const auto& e : std::filesystem::directory_iterator(shots_)) pngs.push_back(e.path());
  ASSERT_EQ(pngs.size(), 1u) << log_.str();
  render::ImageRgba img;
  std::string why;
  ASSERT_TRUE(render::ReadImage(pngs[0].string(), img, why)) << why;
  EXPECT_EQ(img.width, 1280);
  EXPECT_EQ(img.height, 720);
  EXPECT_NE(log_.str().find(pngs[0].filename().string()), std::string::npos);
}

TEST_F(WindowInput, MouseLooksWhileCapturedAndClicksWhilePanelsAreOpen) {
  ASSERT_TRUE(fe_->Devices().WantsCapturedMouse()) << "playing: the pointer is captured";
  struct Case {
    int dx, dy;
    float sensitivity;
    bool invert;
    float lookX, lookY;
  } cases[] = {{20, 0, 1, false, 1.0f, 0}, {0, -10, 1, false, 0, 0.5f}, {0, -10, 1, true, 0, -0.5f},
               {-10, 10, 2, false, -1.0f, -1.0f}};
  for (const Case& c : cases) {
    Options::SetLookSensitivity(c.sensitivity);
    Options::SetInvertLookY(c.invert);
    MouseMove(Vec2(640, 360), c.dx / 2, c.dy / 2);  // two motions in one frame add up
    MouseMove(Vec2(640, 360), c.dx - c.dx / 2, c.dy - c.dy / 2);
    Frames();
    EXPECT_NEAR(Axis("Look X"), c.lookX, 1e-4f) << c.dx << "," << c.dy;
    EXPECT_NEAR(Axis("Look Y"), c.lookY, 1e-4f) << c.dx << "," << c.dy;
    Frames();
    EXPECT_FLOAT_EQ(Axis("Look X"), 0) << "look amounts last one frame";
  }
  Options::SetLookSensitivity(1);
  Options::SetInvertLookY(false);

  // The left button is the action while captured.
  MouseButton(Vec2(640, 360), true);
  Frames();
  Key(SDLK_SPACE, true);  // a second source while held: no second press
  MouseButton(Vec2(640, 360), false);
  Frames();
  EXPECT_EQ(events_, (std::vector<std::string>{"down"}));
  Key(SDLK_SPACE, false);
  Frames();
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "up"}));
  events_.clear();

  // A panel opens: the pointer is free, motion no longer looks, clicks go to its buttons.
  GameObject* shop = Canvas("Shop", 5);
  Box(shop, "Back", Vec2(960, 540), Vec2(800, 600));
  GameObject* buy = Box(shop, "Buy", Vec2(960, 400), Vec2(300, 100));
  int clicks = 0;
  buy->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
  Frames();
  EXPECT_FALSE(fe_->Devices().WantsCapturedMouse());
  MouseMove(Screen(Vec2(960, 400)), 40, 0);
  Frames();
  EXPECT_FLOAT_EQ(Axis("Look X"), 0);
  EXPECT_EQ(fe_->Devices().Hovered(), buy) << "the free pointer hovers the button";
  MouseButton(Screen(Vec2(960, 400)), true);
  Frames();
  EXPECT_TRUE(buy->GetComponent<Button>()->pressed);
  MouseButton(Screen(Vec2(960, 400)), false);
  Frames();
  EXPECT_EQ(clicks, 1);
  // Pressed on the button, let go beside it: no click. A click on the panel's back: nothing.
  MouseButton(Screen(Vec2(960, 400)), true);
  MouseButton(Screen(Vec2(960, 650)), false);
  MouseButton(Screen(Vec2(700, 650)), true);
  MouseButton(Screen(Vec2(700, 650)), false);
  Frames();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(events_.empty()) << "clicks on a panel are not the action button";
  // The panel closes: captured again.
  shop->SetActive(false);
  Frames();
  EXPECT_TRUE(fe_->Devices().WantsCapturedMouse());
}

TEST_F(WindowInput, ListsScrollByWheelAndDragAndSlidersFollowTheMouse) {
  GameObject* panel = Canvas("Shop", 5);
  Box(panel, "Back", Vec2(960, 540), Vec2(900, 900));
  GameObject* list = Box(panel, "List", Vec2(960, 600), Vec2(600, 300));
  auto* sc = list->AddComponent<ScrollContent>();
  sc->spacing = 10;
  int clicks = 0;
  for (int i = 0; i < 6; ++i) {  // 6 rows of 90 with 5 gaps of 10: 590 tall, 290 more than the view
    GameObject* row = Box(list, "Row" + std::to_string(i), Vec2(0), Vec2(0, 90));
    row->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
  }
  GameObject* slider = Box(panel, "Volume", Vec2(960, 250), Vec2(600, 40));
  auto* s = slider->AddComponent<Slider>();
  s->maxValue = 10;
  Frames();
  ASSERT_FALSE(fe_->Devices().WantsCapturedMouse());

  const Vec2 onList = Screen(Vec2(960, 600));
  MouseMove(onList, 0, 0);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -1;  // towards the player: further down the list
  SDL_PushEvent(&wheel);
  Frames();
  EXPECT_FLOAT_EQ(sc->scroll, 90.f);
  for (int i = 0; i < 5; ++i) SDL_PushEvent(&wheel);
  Frames();
  EXPECT_FLOAT_EQ(sc->scroll, 290.f) << "no further than the last row";
  wheel.wheel.y = 1;
  for (int i = 0; i < 5; ++i) SDL_PushEvent(&wheel);
  Frames();
  EXPECT_FLOAT_EQ(sc->scroll, 0.f) << "no further than the first row";

  // A drag upward on the list moves its rows up with the pointer, and presses nothing.
  const float scale = UI::CanvasScale();
  MouseButton(onList, true);
  MouseMove(onList + Vec2(0, -30), 0, -30);
  MouseMove(onList + Vec2(0, -60), 0, -30);
  MouseButton(onList + Vec2(0, -60), false);
  Frames();
  EXPECT_NEAR(sc->scroll, 60.f / scale, 0.01f);
  EXPECT_EQ(clicks, 0);
  // A plain click on a row presses it.
  MouseButton(onList, true);
  MouseButton(onList, false);
  Frames();
  EXPECT_EQ(clicks, 1);

  // A slider follows the pointer from its press to its release.
  MouseButton(Screen(Vec2(960 - 300 + 60, 250)), true);
  Frames();
  EXPECT_NEAR(s->Value(), 1.f, 0.05f);
  MouseMove(Screen(Vec2(960 + 150, 250)), 0, 0);
  Frames();
  EXPECT_NEAR(s->Value(), 7.5f, 0.05f);
  MouseButton(Screen(Vec2(960 + 150, 250)), false);
  MouseMove(Screen(Vec2(960 - 300, 250)), 0, 0);
  Frames();
  EXPECT_NEAR(s->Value(), 7.5f, 0.05f) << "let go: it stays";
}

TEST_F(WindowInput, TouchJoystickLookAreaAndTaps) {
  GameObject* hud = Canvas("HUD");
  GameObject* action = Box(hud, "Action", Vec2(1700, 220), Vec2(240, 240));
  std::vector<std::string> area;
  auto* pa = action->AddComponent<PointerArea>();
  pa->onPointerDown.Add([&] { area.push_back("down"); });
  pa->onPointerUp.Add([&] { area.push_back("up"); });
  Frames();

  // The joystick starts where the thumb lands in the bottom left and follows it.
  const float r = 0.13f * 720.f;  // the joystick's reach in pixels
  Finger(SDL_FINGERDOWN, 1, 0.2f, 0.75f);
  Finger(SDL_FINGERMOTION, 1, 0.2f + r / 1280.f, 0.75f);
  Frames();
  EXPECT_NEAR(Axis("Horizontal"), 1.f, 0.02f);
  EXPECT_NEAR(Axis("Vertical"), 0.f, 0.02f);
  EXPECT_FALSE(fe_->Devices().WantsCapturedMouse()) << "touch play frees the mouse";
  EXPECT_TRUE(fe_->Devices().Overlay().joystick);
  Finger(SDL_FINGERMOTION, 1, 0.2f, 0.75f - 0.5f * r / 720.f);  // half way up
  Frames();
  EXPECT_NEAR(Axis("Horizontal"), 0.f, 0.02f);
  EXPECT_NEAR(Axis("Vertical"), 0.5f, 0.02f);
  // A second finger on the right half looks while the first still walks.
  Finger(SDL_FINGERDOWN, 2, 0.6f, 0.4f);
  Finger(SDL_FINGERMOTION, 2, 0.6f + 72.f / 1280.f, 0.4f);
  Frames();
  EXPECT_NEAR(Axis("Look X"), 72.f / 720.f * 90.f, 1e-3f);
  EXPECT_NEAR(Axis("Vertical"), 0.5f, 0.02f);
  Finger(SDL_FINGERUP, 2, 0.65f, 0.4f);
  Finger(SDL_FINGERUP, 1, 0.2f, 0.7f);
  Frames();
  EXPECT_FLOAT_EQ(Axis("Horizontal"), 0);
  EXPECT_FLOAT_EQ(Axis("Vertical"), 0);
  EXPECT_FLOAT_EQ(Axis("Look X"), 0);

  // A tap on the action area presses it: a pointer down and up, not a look.
  const Vec2 at = Screen(Vec2(1700, 220));
  Finger(SDL_FINGERDOWN, 3, at.x / 1280.f, at.y / 720.f);
  Frames();
  EXPECT_EQ(area, (std::vector<std::string>{"down"}));
  Finger(SDL_FINGERUP, 3, at.x / 1280.f, at.y / 720.f);
  Frames();
  EXPECT_EQ(area, (std::vector<std::string>{"down", "up"}));
  EXPECT_FLOAT_EQ(Axis("Look X"), 0);
}

// The window keeps its size on screen while its pixels change (the browser's canvas, whose
// pixel scale follows the frame times). A click that came in just before counts where it was
// made; a click after it without a move (SDL repeats its place for the mouse in the old
// pixels) lands where the mouse rests; a finger held on the look area goes on without a jump.
TEST_F(WindowInput, ClicksAndTouchesKeepTheirPlaceWhenThePixelsChange) {
  GameObject* panel = Canvas("Shop", 5);  // an open window: the mouse points and clicks
  GameObject* buy = Box(panel, "Buy", Vec2(1500, 300), Vec2(160, 120));
  int clicks = 0;
  buy->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
  Frames();
  const Vec2 at = Screen(Vec2(1500, 300));  // in the window's 1280 x 720 pixels
  MouseMove(at, 0, 0);
  MouseButton(at, true);
  MouseButton(at, false);
  fe_->ResizePixels(640, 360);
  Frames();
  EXPECT_EQ(clicks, 1) << "the click made before the change";
  MouseButton(at, true);
  MouseButton(at, false);
  Frames();
  EXPECT_EQ(clicks, 2) << "the click on the resting mouse after the change";
  const Vec2 half = Screen(Vec2(1500, 300));
  EXPECT_NEAR(half.x, at.x * 0.5f, 1.f);
  MouseMove(half + Vec2(3, 0), 3, 0);
  MouseButton(half + Vec2(3, 0), true);
  MouseButton(half + Vec2(3, 0), false);
  Frames();
  EXPECT_EQ(clicks, 3) << "a click after a move, in the new pixels";
  panel->SetActive(false);
  Frames();

  // A finger on the look area moves a twentieth of the screen, the pixels double under it, and
  // it moves a twentieth again: the same turn both times.
  Finger(SDL_FINGERDOWN, 7, 0.75f, 0.5f);
  Finger(SDL_FINGERMOTION, 7, 0.75f + 64.f / 1280.f, 0.5f);
  Frames();
  const float before = Axis("Look X");
  EXPECT_GT(before, 0.f);
  fe_->ResizePixels(1280, 720);
  Finger(SDL_FINGERMOTION, 7, 0.75f + 128.f / 1280.f, 0.5f);
  Frames();
  EXPECT_NEAR(Axis("Look X"), before, before * 0.02f) << "no jump when the pixels doubled";
  Finger(SDL_FINGERUP, 7, 0.85f, 0.5f);
  Frames();
}

TEST_F(WindowInput, AVirtualControllerWalksLooksActsAndComesAndGoes) {
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* joy = SDL_JoystickOpen(device);
  ASSERT_NE(joy, nullptr);
  Frames();
  EXPECT_EQ(fe_->Devices().ControllerCount(), 1) << "plugged in";

  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 0);
  Frames();
  EXPECT_NEAR(Axis("Horizontal"), 1.f, 1e-3f);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed forward
  Frames();
  EXPECT_NEAR(Axis("Vertical"), 1.f, 1e-3f);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 3000);  // inside the dead zone
  Frames();
  EXPECT_FLOAT_EQ(Axis("Vertical"), 0);
  // The stick turns at a steady rate: its look amount is per frame step (1/30 s here).
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  Frames();
  EXPECT_NEAR(Axis("Look X"), 1.6f, 1e-3f);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_RIGHTX, 0);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_RIGHTY, -32768);  // up looks up
  Frames();
  EXPECT_NEAR(Axis("Look Y"), 1.6f, 1e-3f);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_RIGHTY, 0);
  Frames();

  // A, then the right trigger, are the action button.
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
  Frames();
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
  Frames();
  // (A trigger's raw range -32768..32767 reads as 0..1.)
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  Frames();
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -4000);  // 0.44, between the thresholds: held
  Frames();
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  Frames();
  // Shoulders step through the tools; Start asks for the menu.
  for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                     SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                     SDL_CONTROLLER_BUTTON_START}) {
    SDL_JoystickSetVirtualButton(joy, b, 1);
    Frames(1);
    SDL_JoystickSetVirtualButton(joy, b, 0);
    Frames(1);
  }
  Frames();
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "up", "down", "up", "step1", "step1", "step1", "step-1", "menu"}));
  events_.clear();

  // Unplugged while walking and holding the trigger: everything lets go.
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  Frames();
  EXPECT_NEAR(Axis("Horizontal"), 1.f, 0.01f);
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(device);
  Frames();
  EXPECT_EQ(fe_->Devices().ControllerCount(), 0);
  EXPECT_FLOAT_EQ(Axis("Horizontal"), 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "up"}));
}

// Keys and controller buttons reach the tool in hand and the menu through the HUD's own
// buttons: the tool slots (as the game builds them) and a menu button that opens and closes
// its panel.
TEST_F(WindowInput, ToolKeysShouldersEscAndStartPressTheHudsButtons) {
  auto* tools = CreateObject("Tools")->AddComponent<ToolManager>();
  tools->isRakeUnlocked = true;
  GameObject* hud = ui::MakeCanvas("HUD", 0);
  GameObject* bar = ui::MakeGroup(hud->GetTransform(), "Tools", ui::Place::At(Vec2(0.5f, 0), Vec2(0, 80), Vec2(400, 120)));
  const std::pair<const char*, ToolType> slots[] = {{"Hand", ToolType::Hand}, {"Rake", ToolType::Rake}, {"Blower", ToolType::Blower}};
  int shopOffers = 0;
  for (auto [name, slotType] : slots) {
    const ToolType type = slotType;  // a lambda captures a variable, not a structured binding
    Button* b = ui::MakeButton(bar->GetTransform(), name, ui::Place::At(Vec2(0.5f), Vec2(0), Vec2(100, 100)), "",
                               ui::colors::kPanel, nullptr);
    auto* slot = b->Object().AddComponent<ToolSlotUI>();
    slot->toolType = type;
    Ref<ToolSlotUI> ref(slot);
    b->onClick.Add([ref, type, &shopOffers] {
      if (type == ToolType::Blower) ++shopOffers;  // locked: a tap would offer it in the shop
      if (ref) ref->OnSlotClicked();
    });
  }
  GameObject* menu = ui::MakeCanvas("Menu", 10);
  Ref<GameObject> menuRef(menu);
  ui::MakeButton(menu->GetTransform(), "Close", ui::Place::At(Vec2(1), Vec2(-40), Vec2(60, 60)), "x", ui::colors::kRed,
                 [menuRef] { menuRef->SetActive(false); });
  menu->SetActive(false);
  GameObject* gear = ui::MakeGroup(hud->GetTransform(), "Menu", ui::Place::At(Vec2(1), Vec2(-60), Vec2(100, 100)));
  ui::MakeButton(gear->GetTransform(), "Open", ui::Place::Fill(0), "", ui::colors::kPanel,
                 [menuRef] { menuRef->SetActive(true); });
  CreateObject("Shortcuts")->AddComponent<ControlShortcuts>();
  Frames();

  Key(SDLK_2, true);
  Key(SDLK_2, false);
  Frames();
  EXPECT_EQ(tools->currentTool, ToolType::Rake);
  Key(SDLK_3, true);
  Frames();
  EXPECT_EQ(shopOffers, 1) << "the locked blower's slot was pressed";
  EXPECT_EQ(tools->currentTool, ToolType::Rake);
  Key(SDLK_1, true);
  Frames();
  EXPECT_EQ(tools->currentTool, ToolType::Hand);
  Key(SDLK_ESCAPE, true);
  Frames();
  EXPECT_TRUE(menu->ActiveSelf());
  Key(SDLK_ESCAPE, true);
  Frames();
  EXPECT_FALSE(menu->ActiveSelf());

  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* joy = SDL_JoystickOpen(device);
  ASSERT_NE(joy, nullptr);
  Frames();
  auto button = [&](SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(joy, b, 1);
    Frames(1);
    SDL_JoystickSetVirtualButton(joy, b, 0);
    Frames();
  };
  button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_EQ(tools->currentTool, ToolType::Rake);
  button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);  // past the locked blower
  EXPECT_EQ(tools->currentTool, ToolType::Hand);
  button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_EQ(tools->currentTool, ToolType::Rake);
  EXPECT_EQ(shopOffers, 1) << "the shoulders never offer a locked tool";
  button(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(menu->ActiveSelf());
  button(SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(menu->ActiveSelf());
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(device);
  Frames();
}

TEST_F(WindowInput, OnAPanelTheControllerMovesAPointerAndAClicks) {
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* joy = SDL_JoystickOpen(device);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  Frames();
  GameObject* panel = Canvas("Shop", 5);
  Box(panel, "Back", Vec2(960, 540), Vec2(900, 600));
  GameObject* buy = Box(panel, "Buy", Vec2(1200, 540), Vec2(200, 120));
  int clicks = 0;
  buy->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
  Frames();
  // The pointer starts in the middle of the screen; the stick moves it, not the player.
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  Frames(8);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 0);
  Frames();
  EXPECT_FLOAT_EQ(Axis("Horizontal"), 0) << "no walking while a panel is open";
  const render::UiOverlay o = fe_->Devices().Overlay();
  ASSERT_TRUE(o.cursor);
  EXPECT_GT(o.cursorAt.x, Screen(Vec2(1100, 540)).x);
  EXPECT_NEAR(o.cursorAt.y, 360.f, 1.f);
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
  Frames();
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
  Frames();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(events_.empty()) << "A on a panel clicks; it is not the action button";
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(device);
  Frames();
}

TEST_F(WindowInput, AFileDroppedOntoTheWindowReachesTheGameOnce) {
  std::vector<std::string> dropped;
  Subscription<std::string> sub(Input::FileDropped(), [&](std::string p) { dropped.push_back(p); });
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  e.drop.file = SDL_strdup("/home/player/maplesweep-progress.json");  // the receiver frees it
  SDL_PushEvent(&e);
  Frames();
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0], "/home/player/maplesweep-progress.json");
  EXPECT_TRUE(events_.empty());
}

TEST_F(WindowInput, ClosingTheWindowAsksToQuitAndBackgroundIsRaised) {
  int background = 0;
  Subscription<> bg(Application::EnteringBackground(), [&] { ++background; });
  SDL_Event e{};
  e.type = SDL_APP_WILLENTERBACKGROUND;
  SDL_PushEvent(&e);
  Frames(1);
  EXPECT_EQ(background, 1);
  EXPECT_FALSE(world_.QuitRequested());
  e = {};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  Frames(1);
  EXPECT_TRUE(world_.QuitRequested());
}

// ---------------------------------------------------------------------------------------------
// The stand-in ad and consent panels (widgets only; no window needed).

class AdPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::InstallAdPanels(world_.Get<engine::AdsService>());
    auto& p = ads::Rewarded();
    subs_.emplace_back(p.rewardEarned, [this] { log_.push_back("earned"); });
    subs_.emplace_back(p.closed, [this] { log_.push_back("closed"); });
    subs_.emplace_back(p.failedToShow, [this] { log_.push_back("failed"); });
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 30.f + 0.5f); ++i) world_.RunFrame(kStep);
  }
  bool ClickAt(const std::string& path) {
    GameObject* o = UI::Find(path);
    return o && o->GetComponent<Button>() && o->GetComponent<Button>()->Click();
  }
  engine::World world_;
  std::vector<std::string> log_;
  std::vector<Subscription<>> subs_;
};

TEST_F(AdPanels, ClosingAfterTheCountdownEarnsTheRewardBeforeItDoesNot) {
  struct Case {
    float waitSeconds;
    std::vector<std::string> want;
  } cases[] = {{1.f, {"closed"}}, {4.8f, {"closed"}}, {5.1f, {"earned", "closed"}}, {9.f, {"earned", "closed"}}};
  for (const Case& c : cases) {
    log_.clear();
    ads::Rewarded().Show();
    Seconds(0.1f);
    ASSERT_NE(UI::Find("Ad"), nullptr);
    ASSERT_NE(UI::Find("Ad/Close"), nullptr);
    Seconds(c.waitSeconds - 0.1f);
    const std::string countdown = UI::Find("Ad/Countdown")->GetComponent<Text>()->text;
    EXPECT_FALSE(countdown.empty());
    ASSERT_TRUE(ClickAt("Ad/Close")) << c.waitSeconds;
    Seconds(0.2f);
    EXPECT_EQ(log_, c.want) << "closed after " << c.waitSeconds << " s (countdown said: " << countdown << ")";
    EXPECT_EQ(UI::Find("Ad"), nullptr) << "the panel goes away";
  }
}

TEST_F(AdPanels, TheFirstStartAsksForConsentOnceAndTheAnswerIsKept) {
  std::vector<ads::ConsentStatus> answers;
  auto start = [&] {
    auto flow = std::make_shared<ads::ConsentFlow>(true, [&](ads::ConsentStatus s) { answers.push_back(s); });
    ads::CreateManagerBuilder().WithConsentFlow(flow).Build();
    Seconds(0.2f);
  };
  start();
  ASSERT_NE(UI::Find("Consent/Accept"), nullptr);
  ASSERT_NE(UI::Find("Consent/Decline"), nullptr);
  EXPECT_TRUE(answers.empty()) << "waits for the player";
  ASSERT_TRUE(ClickAt("Consent/Decline"));
  Seconds(0.2f);
  EXPECT_EQ(answers, std::vector<ads::ConsentStatus>{ads::ConsentStatus::Denied});
  EXPECT_EQ(UI::Find("Consent"), nullptr);
  EXPECT_EQ(Prefs::GetInt(engine::AdsService::kConsentKey, -1), static_cast<int>(ads::ConsentStatus::Denied));
  // The next start uses the stored answer without a panel.
  start();
  EXPECT_EQ(UI::Find("Consent"), nullptr);
  EXPECT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers.back(), ads::ConsentStatus::Denied);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The program with a window.

#include "app/app.h"

namespace {

struct ProgramRun {
  int status;
  std::string out, err;
};
ProgramRun Program(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = ms::app::RunMain(args, out, err);
  return {status, out.str(), err.str()};
}
std::filesystem::path Scratch(const std::string& name) {
  const auto p = std::filesystem::temp_directory_path() / ("ms_window_program_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}
// Runs with the environment changed for the call only.
struct EnvScope {
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  void Set(const char* k, const char* v) {
    const char* old = std::getenv(k);
    saved.emplace_back(k, old ? std::optional<std::string>(old) : std::nullopt);
    if (v) setenv(k, v, 1);
    else unsetenv(k);
  }
  ~EnvScope() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }
};

TEST(WindowProgram, WithoutADisplayItSaysSoInOneLineAndEndsWith2) {
  EnvScope env;
  env.Set("SDL_VIDEODRIVER", nullptr);
  env.Set("DISPLAY", nullptr);
  env.Set("WAYLAND_DISPLAY", nullptr);
  const auto dir = Scratch("nodisplay");
  const ProgramRun r = Program({"--data-dir", dir.string(), "--frames", "3"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << "it says how to go on";
  std::filesystem::remove_all(dir);
}

TEST(WindowProgram, AScriptInTheOffscreenWindowWritesTheFrameAndItsNotes) {
  EnvScope env;
  env.Set("SDL_VIDEODRIVER", "offscreen");
  const auto dir = Scratch("shot");
  std::ofstream(dir / "s.msc") << "frames 100\nexpect scene == \"Main\"\n";
  const ProgramRun r = Program({"--window", "--script", (dir / "s.msc").string(), "--data-dir", (dir / "data").string(),
                         "--screenshot", (dir / "frame.png").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  render::ImageRgba img;
  std::string why;
  ASSERT_TRUE(render::ReadImage((dir / "frame.png").string(), img, why)) << why;
  EXPECT_EQ(img.width, 1280);
  EXPECT_EQ(img.height, 720);
  std::ifstream notes(dir / "frame.png.json");
  const Json j = Json::parse(notes, nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(j["scene"], "Main");
  EXPECT_TRUE(j["widgets"].contains("HUD/Crosshair"));
  // Headless there is nothing to take a picture of.
  const ProgramRun headless = Program({"--headless", "--frames", "2", "--data-dir", (dir / "data").string(), "--screenshot",
                                (dir / "h.png").string()});
  EXPECT_EQ(headless.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "h.png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
