#pragma once
// Keys and controller buttons that do what the HUD's buttons do, by pressing those buttons:
// 1, 2 and 3 tap the hand's, the rake's and the blower's slot (select, buy or upgrade, as a
// tap on the slot would); the shoulder buttons step to the next or previous tool the player
// owns; Esc and Start open the menu, or close the topmost open window (the menu, a shop, an
// upgrade window, the import question, the ad, ...) by its Close button; the controller's B
// and Back close the topmost window and open nothing. A window on top without a Close button
// (the consent question, the level-complete card, the loading panel) keeps every one of these
// from getting past it. While a window is open the tool keys do nothing, as the slots under it
// cannot be tapped.
#include "platform/event.h"
#include "platform/scene.h"

namespace ms {

class ControlShortcuts : public Component {
 public:
  void OnToolSlot(int slot);
  void OnToolStep(int step);
  void OnMenu();
  void OnBack();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  Subscription<int> slotSub_, stepSub_;
  Subscription<> menuSub_, backSub_;
};

}  // namespace ms
