// The game's entry: the scenes it registers on the current world. The program calls
// RegisterGame() once, before it loads the first scene.
#include "Scripts/GameManager.h"
#include "Scripts/Services/Init.h"
#include "platform/scene.h"
#include "platform/ui.h"

void RegisterGame();  // the program's side of this declaration is app/game_entry.h

namespace {

using namespace ms;

// The first scene: the splash title, and Init, which moves on to "Main".
void BuildFirstScene() {
  GameObject* splash = CreateObject("Splash");
  splash->AddComponent<Canvas>();
  splash->AddComponent<Widget>();
  splash->AddComponent<Image>()->color = Color{0.96f, 0.62f, 0.25f, 1};
  GameObject* title = CreateObject("Title", &splash->GetTransform());
  auto* w = title->AddComponent<Widget>();
  w->sizeDelta = Vec2(1200, 200);
  auto* t = title->AddComponent<Text>();
  t->text = "Maple Sweep";
  t->fontSize = 120;
  t->bold = true;
  CreateObject("Init")->AddComponent<game::Init>();
}

void BuildMainScene() { CreateObject("GameManager")->AddComponent<game::GameManager>(); }

}  // namespace

void RegisterGame() {
  RegisterScene("First", BuildFirstScene);
  RegisterScene("Main", BuildMainScene);
}
