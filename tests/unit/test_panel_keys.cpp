// Esc and the controller's back button on the game scene as a player has it, in the
// offscreen window: every window and question that has a Close button closes from the key,
// the one on top first, and nothing else opens or changes; the import question closes
// without importing anything.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/Save/ProgressTransfer.h"
#include "Scripts/Sectors/SectorsManager.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/UI/WidgetPaths.h"
#include "app/game_entry.h"
#include "app/options.h"
#include "app/window_front.h"
#include "engine/core/world.h"
#include "flow_fixture.h"
#include "frame_step.h"
#include "platform/ui.h"

namespace {

using namespace flowtest;
using ms::GameObject;
namespace UI = ms::UI;

bool Open(const std::string& path) {
  GameObject* o = UI::Find(path);
  return o && o->ActiveInHierarchy();
}

// The windows open now, among those the game can show.
std::vector<std::string> OpenWindows() {
  std::vector<std::string> open;
  for (const std::string& p : ms::FixedWidgetPaths())
    if (p.find('/') == std::string::npos && Open(p)) open.push_back(p);
  for (const char* p : {"Ad", "Consent"})
    if (Open(p)) open.push_back(p);
  return open;
}

class PanelKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    dir_ = FreshDir("keys");
    ms::engine::WorldOptions o;
    o.contentDir = SourceContent();
    o.dataDir = (dir_ / "data").string();
    fs::create_directories(o.dataDir);
    world_ = std::make_unique<ms::engine::World>(o);
    std::ostringstream err;
    ms::app::Options small;  // every frame is drawn: few pixels keep the test quick
    small.windowWidth = 320;
    small.windowHeight = 180;
    ASSERT_TRUE(ms::app::OpenWindow(*world_, small, err)) << err.str();
    RegisterGame();
    world_->LoadSceneNow("Main");
    Frames(90);
  }
  void TearDown() override {
    if (joy_) SDL_JoystickClose(joy_);
    if (pad_ >= 0) SDL_JoystickDetachVirtual(pad_);
    world_.reset();
    fs::remove_all(dir_);
  }
  void Frames(int n = 3) {
    for (int i = 0; i < n; ++i) world_->RunFrame(kStep);
  }
  // A key pressed and let go (read in the next frame).
  static void Key(SDL_Keycode k) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = k;
      e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
      SDL_PushEvent(&e);
    }
  }
  static void Escape() { Key(SDLK_ESCAPE); }
  // Presses and lets go of a button of a virtual controller (plugged in at the first press).
  void PadButton(SDL_GameControllerButton b) {
    if (!joy_) {
      pad_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
      ASSERT_GE(pad_, 0) << SDL_GetError();
      joy_ = SDL_JoystickOpen(pad_);
      ASSERT_NE(joy_, nullptr);
      Frames();
    }
    SDL_JoystickSetVirtualButton(joy_, b, 1);
    Frames(2);
    SDL_JoystickSetVirtualButton(joy_, b, 0);
    Frames();
  }
  bool Click(const std::string& path) {
    GameObject* o = UI::Find(path);
    ms::Button* b = o ? o->GetComponent<ms::Button>() : nullptr;
    return b && b->Click();
  }
  // The first start's consent question, answered as a player does.
  void AnswerConsent() {
    if (Open("Consent")) {
      ASSERT_TRUE(Click("Consent/Decline"));
    }
    Frames();
    ASSERT_FALSE(Open("Consent"));
  }
  // A progress file from another machine: level 1 with 777 coins.
  fs::path ProgressFile() {
    const fs::path f = dir_ / "from-elsewhere.json";
    std::ofstream(f, std::ios::binary)
        << R"({"maplesweepProgress":1,"int":{},"float":{},"string":{"MyGameSaveData":"{\"currentCoins\":777,\"currentLevelIndex\":1}"}})";
    return f;
  }
  void Drop(const fs::path& file) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(file.c_str());  // the receiver frees it
    SDL_PushEvent(&e);
    Frames();
  }

  fs::path dir_;
  std::unique_ptr<ms::engine::World> world_;
  int pad_ = -1;
  SDL_Joystick* joy_ = nullptr;
};

double StoredCoins(const std::string& storeText) {
  const auto j = nlohmann::json::parse(storeText);
  return nlohmann::json::parse(j["string"]["MyGameSaveData"].get<std::string>())["currentCoins"].get<double>();
}

// Every window with a Close button, opened as the game opens it (the import question by a file
// dropped onto the window, the ad from the coin offer), closes by Esc and by the controller's
// B and Back, and leaves nothing else open; Esc over the consent question keeps it and opens
// nothing under it.
TEST_F(PanelKeys, EscAndTheControllersBackCloseEveryWindowOnTop) {
  ASSERT_TRUE(Open("Consent")) << "the first start asks for consent";
  Escape();
  Frames();
  EXPECT_EQ(OpenWindows(), std::vector<std::string>{"Consent"}) << "the question waits for its answer";
  AnswerConsent();

  std::vector<std::string> closable;
  for (const std::string& p : ms::FixedWidgetPaths()) {
    const auto slash = p.find('/');
    if (slash != std::string::npos && p.substr(slash) == "/Close" && p.find('/', slash + 1) == std::string::npos)
      closable.push_back(p.substr(0, slash));
  }
  ASSERT_FALSE(closable.empty());
  ASSERT_NE(std::find(closable.begin(), closable.end(), "ImportProgress"), closable.end());
  const fs::path progress = ProgressFile();

  enum class Way { Esc, PadB, PadBack };
  for (const Way way : {Way::Esc, Way::PadB, Way::PadBack}) {
    for (const std::string& name : closable) {
      SCOPED_TRACE(name + (way == Way::Esc ? " by Esc" : way == Way::PadB ? " by B" : " by Back"));
      if (name == "Ad") {
        UI::Find("CoinsPanel")->SetActive(true);
        Frames();
        ASSERT_TRUE(Click("CoinsPanel/Watch"));
      }
      else if (name == "ImportProgress") Drop(progress);
      else UI::Find(name)->SetActive(true);
      Frames();
      ASSERT_TRUE(Open(name));
      switch (way) {
        case Way::Esc: Escape(); Frames(); break;
        case Way::PadB: PadButton(SDL_CONTROLLER_BUTTON_B); break;
        case Way::PadBack: PadButton(SDL_CONTROLLER_BUTTON_BACK); break;
      }
      EXPECT_FALSE(Open(name));
      // The ad came from the coin offer, which stays open beneath it. Whatever else is open
      // is a fault, closed here so that the next row starts from the bare HUD.
      for (const std::string& left : OpenWindows()) {
        if (left != "CoinsPanel" || name != "Ad") ADD_FAILURE() << left << " is open after closing " << name;
        UI::Find(left)->SetActive(false);
      }
      if (ms::ProgressTransfer::Instance) ms::ProgressTransfer::Instance->Cancel();
    }
  }
  // With nothing open the back button opens nothing; Esc opens the menu.
  PadButton(SDL_CONTROLLER_BUTTON_B);
  EXPECT_TRUE(OpenWindows().empty());
  Escape();
  Frames();
  EXPECT_EQ(OpenWindows(), std::vector<std::string>{"Menu"});
}

// The menu open, a progress file dropped onto the window: the question opens over the menu.
// Esc closes the question (not the menu beneath), nothing is imported and the game plays on
// with its own progress; the next Esc closes the menu.
TEST_F(PanelKeys, EscClosesTheImportQuestionAndNothingIsImported) {
  AnswerConsent();
  auto* save = ms::SaveManager::Instance;
  ASSERT_NE(save, nullptr);
  save->SaveGame();
  Frames();
  const fs::path store = dir_ / "data" / "prefs.json";
  const fs::path backup = dir_ / "data" / "prefs.json.bak";
  const std::string before = Slurp(store), backupBefore = Slurp(backup);
  ASSERT_FALSE(before.empty());
  Escape();
  Frames();
  ASSERT_TRUE(Open("Menu"));
  Drop(ProgressFile());
  ASSERT_TRUE(Open("ImportProgress"));
  ASSERT_NE(ms::ProgressTransfer::Instance, nullptr);
  EXPECT_FALSE(ms::ProgressTransfer::Instance->Pending().empty());

  Escape();
  Frames();
  EXPECT_FALSE(Open("ImportProgress"));
  EXPECT_TRUE(Open("Menu")) << "the question was on top";
  EXPECT_TRUE(ms::ProgressTransfer::Instance->Pending().empty()) << "nothing left to confirm";
  Frames(30);
  EXPECT_EQ(Slurp(store), before) << "the store is as it was";
  EXPECT_EQ(Slurp(backup), backupBefore) << "no import began";
  save->SaveGame();
  EXPECT_EQ(StoredCoins(Slurp(store)), StoredCoins(before)) << "the game saves its own progress";
  EXPECT_NE(StoredCoins(Slurp(store)), 777);
  Escape();
  Frames();
  EXPECT_TRUE(OpenWindows().empty());
}

// The level-complete card and the loading panel cover the HUD and have no Close button. While
// one is shown no key or controller button reaches the HUD beneath it (a tool slot, the menu
// button) or closes a window under it: the card waits for Stay or Next, as it does for a
// finger. Once it is answered the keys work again.
TEST_F(PanelKeys, NoKeyGetsPastTheLevelCompleteCardOrTheLoadingPanel) {
  AnswerConsent();
  ms::ToolManager* tools = ms::ToolManager::Instance;
  ASSERT_NE(tools, nullptr);
  tools->isRakeUnlocked = true;  // so that a tool key getting through would select the rake
  ASSERT_EQ(tools->currentTool, ms::ToolType::Hand);
  const struct {
    const char* name;
    std::function<void()> press;
  } inputs[] = {
      {"Esc", [] { Escape(); }},
      {"key 1", [] { Key(SDLK_1); }},
      {"key 2", [] { Key(SDLK_2); }},
      {"key 3 (the locked blower's slot offers it in the shop)", [] { Key(SDLK_3); }},
      {"pad B", [this] { PadButton(SDL_CONTROLLER_BUTTON_B); }},
      {"pad Back", [this] { PadButton(SDL_CONTROLLER_BUTTON_BACK); }},
      {"pad Start", [this] { PadButton(SDL_CONTROLLER_BUTTON_START); }},
      {"pad shoulder right", [this] { PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER); }},
      {"pad shoulder left", [this] { PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER); }},
  };
  auto pressEach = [&](const char* cover) {
    const std::vector<std::string> before = OpenWindows();
    ASSERT_NE(std::find(before.begin(), before.end(), cover), before.end());
    for (const auto& in : inputs) {
      SCOPED_TRACE(std::string(in.name) + " on " + cover);
      in.press();
      Frames();
      ASSERT_TRUE(Open(cover)) << "it stays until it is answered";
      EXPECT_EQ(OpenWindows(), before);
      EXPECT_EQ(tools->currentTool, ms::ToolType::Hand);
    }
  };

  ASSERT_NE(ms::SectorsManager::Instance, nullptr);
  ms::SectorsManager::Instance->TestCompleteLevel();
  Frames(30 * 5);
  ASSERT_TRUE(Open("LevelComplete"));
  pressEach("LevelComplete");
  ASSERT_TRUE(Click("LevelComplete/Stay"));
  Frames();
  EXPECT_TRUE(Open("HUD/NextLevel"));
  // Answered: Esc closes what is left open, one window a press, and then opens the menu.
  for (int i = 0; i < 8 && !OpenWindows().empty(); ++i) {
    Escape();
    Frames();
  }
  EXPECT_TRUE(OpenWindows().empty());
  Key(SDLK_2);
  Frames();
  EXPECT_EQ(tools->currentTool, ms::ToolType::Rake);
  Key(SDLK_1);
  Frames();

  ASSERT_TRUE(Click("HUD/NextLevel"));
  Frames();
  ASSERT_TRUE(Open("Loading"));
  pressEach("Loading");
  Frames(30 * 4);
  EXPECT_FALSE(Open("Loading"));
  EXPECT_EQ(ms::LevelManager::Instance->currentLevelIndex, 2);
  EXPECT_TRUE(OpenWindows().empty());
  Escape();
  Frames();
  EXPECT_EQ(OpenWindows(), std::vector<std::string>{"Menu"});
}

}  // namespace
