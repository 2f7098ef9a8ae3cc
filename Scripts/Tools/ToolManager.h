#pragma once
// Which hand-held tool the player holds, the action button's two flags and the blocking flags
// every tool consults, and which tools the player owns.
//
// Action button: a press (Input::ActionPressed or the HUD/Action pointer going down) sets
// isActionDown and isActionHeld; a release clears isActionHeld. isActionDown stays set for
// the rest of that frame, through the update, routine, after-update, physics and trigger
// phases, and is cleared by an end-of-frame routine of this manager, so every reader of the
// frame sees the press whatever its phase. A press that arrives between frames (a test
// calling OnActionPress) is seen by the whole next frame.
#include <cstdint>

#include "platform/event.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class LeafVacuum;
class LeafRakeRaycast;
class LeafBlower;

enum class ToolType : std::int32_t { Hand = 0, Rake = 1, Blower = 2 };
const char* ToolTypeName(ToolType t);  // "Hand", "Rake", "Blower" ("" for other values)

class ToolManager : public Component {
 public:
  static ToolManager* Instance;

  ToolType currentTool = ToolType::Hand;
  Ref<ms::LeafVacuum> handScript;
  Ref<ms::LeafRakeRaycast> rakeScript;
  Ref<ms::LeafBlower> blowerScript;
  Ref<GameObject> handModel;
  Ref<GameObject> rakeModel;
  Ref<GameObject> blowerModel;
  bool isActionDown = false;
  bool isActionHeld = false;
  bool isBusy = false;
  bool isHoldingBag = false;
  bool isRakeUnlocked = false;
  bool isBlowerUnlocked = false;

  // The on-screen action button; its pointer down / up are the press and the release.
  Ref<PointerArea> actionButton;
  // Subscribes to actionButton's pointer events (on creation, and again on start for a button
  // assigned after creation); binds one button once.
  void BindActionButton();

  ms::LeafVacuum* LeafVacuum() const { return handScript.Get(); }
  ms::LeafRakeRaycast* LeafRakeRaycast() const { return rakeScript.Get(); }
  ms::LeafBlower* LeafBlower() const { return blowerScript.Get(); }

  void SelectHand();
  void SelectRake();
  void SelectBlower();
  // Enables exactly the current tool (none while a bag is carried) and shows its model.
  void UpdateToolState();
  void SetBagState(bool holding);
  void OnActionPress();
  void OnActionRelease();
  bool IsToolUnlocked(ToolType type) const;
  void UnlockTool(ToolType type);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  Routine ClearPressAtEndOfFrame();
  void RefreshIcon();
  Subscription<> pressSub_, releaseSub_;
  Ref<PointerArea> boundButton_;
  SubscriptionId downId_ = 0, upId_ = 0;
};

}  // namespace ms
