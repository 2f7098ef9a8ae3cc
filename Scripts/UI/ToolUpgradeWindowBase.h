#pragma once
// The shape shared by the three upgrade windows: a panel with one row per upgrade path of a
// tool (made on the first opening, kept for the scene's life) and a rewarded-ad button that
// raises every path one level for free. Traits as for the rows (UpgradeSlotBase.h). While a
// window is open the tools are held (ToolManager::isBusy); closing saves the game.
//
// The component lives on an always-active object; `panel` is the window root it shows/hides.
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

template <class Traits>
class ToolUpgradeWindowBase : public Component {
 public:
  using Window = typename Traits::Window;
  using Row = typename Traits::Row;
  using Manager = typename Traits::Manager;
  using Type = typename Traits::Type;

  static inline Window* Instance = nullptr;

  Ref<GameObject> panel;
  Ref<Transform> scrollContent;  // the rows' parent; empty until the first opening
  Template slotPrefab;           // one row; its root carries Row
  Ref<Button> rewardedButton;

  // Shows the window (the named opening operation of each window calls this).
  void Open();
  // Makes one row under scrollContent, named by its path type ("AutoClick").
  void CreateSlot(Type type);
  void ClosePanel();
  void OnRewardedClicked();
  // The rewarded ad's success action: a free level on every path, rows refreshed, the
  // rewarded button held for 3 seconds of real time.
  void ApplyRewardedBonus();
  // The rewarded button is usable unless every path is at its maximum.
  void RefreshRewardedButton();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  Routine RefreshRewardedButtonLater();
  RoutineId _refreshRoutine = 0;
};

}  // namespace ms
