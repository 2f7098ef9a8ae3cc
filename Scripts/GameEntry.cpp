// The game's entry: the scenes it registers on the current world. The program calls
// RegisterGame() once, before it loads the first scene.
#include "Scripts/GameLayers.h"
#include "Scripts/Levels/LevelContent.h"
#include "Scripts/Scenes/MainScene.h"
#include "Scripts/Scenes/ProgressionContent.h"
#include "Scripts/Services/Init.h"
#include "Scripts/UI/WidgetFactory.h"
#include "Scripts/UI/WidgetPaths.h"
#include "platform/scene.h"

void RegisterGame();  // the program's side of this declaration is app/game_entry.h

namespace {

using namespace ms;

// The first scene: the splash title, and Init, which moves on to "Main".
void BuildFirstScene() {
  GameObject* splash = ui::MakeCanvas("Splash", 0);
  splash->AddComponent<Image>()->color = ui::colors::kAccent;
  ui::MakeLabel(splash->GetTransform(), "Title", ui::Place::At(Vec2(0.5f), Vec2(0), Vec2(1200, 200)),
                "Maple Sweep", 120);
  CreateObject("Init")->AddComponent<Init>();
}

}  // namespace

void RegisterGame() {
  RegisterGameLayers();
  RegisterFlowContentTypes();
  RegisterProgressionContent();
  RegisterFixedWidgetPaths();
  RegisterScene("First", BuildFirstScene);
  RegisterScene("Main", BuildMainScene);
}
