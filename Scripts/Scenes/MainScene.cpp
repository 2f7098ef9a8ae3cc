#include "Scripts/Scenes/MainScene.h"

#include "Scripts/GameManager.h"
#include "Scripts/UI/WidgetFactory.h"

namespace ms {

GameObject* ManagerObject(MainScene& s, const char* name) {
  return CreateObject(name, &s.managers->GetTransform());
}

void BuildMainScene() {
  MainScene s;
  s.managers = CreateObject("Managers");
  s.hud = ui::MakeCanvas("HUD", 0);
  ManagerObject(s, "GameManager")->AddComponent<GameManager>();
  // The parts, in this order: player and tools, economy, flow, progression, guidance.
  BuildPlayerAndTools(s);
  BuildEconomy(s);
  BuildFlow(s);
  BuildProgression(s);
  BuildGuidance(s);
}

}  // namespace ms
