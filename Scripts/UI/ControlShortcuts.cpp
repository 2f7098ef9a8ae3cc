#include "Scripts/UI/ControlShortcuts.h"

#include "Scripts/Tools/ToolManager.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace ms {

namespace {
constexpr const char* kSlotPaths[3] = {"HUD/Tools/Hand", "HUD/Tools/Rake", "HUD/Tools/Blower"};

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
}

void ControlShortcuts::OnDestroy() {
  slotSub_.Reset();
  stepSub_.Reset();
  menuSub_.Reset();
}

void ControlShortcuts::OnToolSlot(int slot) {
  if (slot < 0 || slot > 2) return;
  Press(kSlotPaths[slot]);
}

void ControlShortcuts::OnToolStep(int step) {
  ToolManager* tools = ToolManager::Instance;
  if (!tools || step == 0) return;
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
  GameObject* menu = UI::Find("Menu");
  if (menu && menu->ActiveInHierarchy())
    Press("Menu/Close");
  else
    Press("HUD/Menu/Open");
}

}  // namespace ms
