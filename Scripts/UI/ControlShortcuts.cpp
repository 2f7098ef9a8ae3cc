#include "Scripts/UI/ControlShortcuts.h"

#include <string>

#include "Scripts/Tools/ToolManager.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace ms {

namespace {
constexpr const char* kSlotPaths[3] = {"HUD/Tools/Hand", "HUD/Tools/Rake", "HUD/Tools/Blower"};
// The windows and questions that cover the HUD; each closes by its "Close" button. The
// consent question, the level-complete card (stay or next level) and the loading panel have
// none: they wait for an answer or for the next level, and Esc neither closes them nor opens
// the menu, nor reaches a window, under them.
constexpr const char* kPanels[] = {"Consent",      "Ad",           "ImportProgress", "Menu",
                                   "SectorComplete", "RespawnPanel", "SectorList",   "BagUpgrade",
                                   "ToolShop",     "HandUpgrades", "RakeUpgrades",   "BlowerUpgrades",
                                   "VacuumPanel",  "CoinsPanel",   "LevelComplete",  "Loading"};

// The open window drawn on top (the highest canvas order; the list's order among equals), or
// null.
const char* OpenPanel() {
  const char* top = nullptr;
  int topOrder = 0;
  for (const char* name : kPanels) {
    GameObject* o = UI::Find(name);
    if (!o || !o->ActiveInHierarchy()) continue;
    const Canvas* c = o->GetComponent<Canvas>();
    const int order = c ? c->sortOrder : 0;
    if (!top || order > topOrder) {
      top = name;
      topOrder = order;
    }
  }
  return top;
}

// Presses the button at a widget path as a tap would (nothing when it is hidden or off).
bool Press(const char* path) {
  GameObject* o = UI::Find(path);
  Button* b = o ? o->GetComponent<Button>() : nullptr;
  return b && b->Click();
}
}  // namespace

void ControlShortcuts::OnCreate() {
  slotSub_ = Subscription<int>(Input::ToolSlotRequested(), [this](int slot) { OnToolSlot(slot); });
  stepSub_ = Subscription<int>(Input::ToolStepRequested(), [this](int step) { OnToolStep(step); });
  menuSub_ = Subscription<>(Input::MenuRequested(), [this] { OnMenu(); });
  backSub_ = Subscription<>(Input::BackRequested(), [this] { OnBack(); });
}

void ControlShortcuts::OnDestroy() {
  slotSub_.Reset();
  stepSub_.Reset();
  menuSub_.Reset();
  backSub_.Reset();
}

void ControlShortcuts::OnToolSlot(int slot) {
  // Under an open window the slots cannot be tapped either.
  if (slot < 0 || slot > 2 || OpenPanel()) return;
  Press(kSlotPaths[slot]);
}

void ControlShortcuts::OnToolStep(int step) {
  ToolManager* tools = ToolManager::Instance;
  if (!tools || step == 0 || OpenPanel()) return;
  // The next owned tool round the bar; a step from the only owned tool goes nowhere.
  const int from = static_cast<int>(tools->currentTool);
  const int dir = step > 0 ? 1 : -1;
  for (int k = 1; k < 3; ++k) {
    const int slot = ((from + dir * k) % 3 + 3) % 3;
    if (!tools->IsToolUnlocked(static_cast<ToolType>(slot))) continue;
    Press(kSlotPaths[slot]);
    return;
  }
}

void ControlShortcuts::OnMenu() {
  if (const char* open = OpenPanel())
    Press((std::string(open) + "/Close").c_str());
  else
    Press("HUD/Menu/Open");
}

void ControlShortcuts::OnBack() {
  if (const char* open = OpenPanel()) Press((std::string(open) + "/Close").c_str());
}

}  // namespace ms
