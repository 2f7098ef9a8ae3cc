#pragma once
// The level-complete panel (stay or go on, with an end-of-content message after the last
// level), the next-level button left on screen after staying, and the loading panel shown
// during the move to the next level. Every object may be unassigned and is then skipped.
//
// The panel celebrates the level: the time it took, the leaves cleaned and the coins earned
// on it, counted from the level's set-up and kept with the level in the save record, so that a
// player who quits mid-level or on the panel sees the whole level's figures on coming back. On the last level the
// next-level buttons say that the yards start over from the first one.
#include <string>

#include "platform/event.h"
#include "platform/localization.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class MoneyManager;

class LevelCompleteUI : public Component {
 public:
  static LevelCompleteUI* Instance;

  Ref<GameObject> endOfContentMessage;
  Ref<GameObject> completePanel;
  Ref<GameObject> persistentNextButton;
  Ref<GameObject> loadingPanel;
  // The celebration's lines (each a localized text with the parameter "VALUE").
  Ref<LocalizationParams> timeText;
  Ref<LocalizationParams> leavesText;
  Ref<LocalizationParams> coinsText;
  // The captions of the panel's and the HUD's next-level buttons.
  Ref<Localize> nextCaption;
  Ref<Localize> persistentNextCaption;

  static constexpr const char* kNextTerm = "NextLevel";
  static constexpr const char* kStartOverTerm = "StartOver";

  void TriggerLevelComplete();
  // Waits 2 seconds, then shows the panel (and the end-of-content message after the last
  // level) and blocks the tools.
  Routine ShowPanelDelay();
  void OnStayClicked();
  void OnNextLevelClicked();
  // A level was set up: the celebration's counts start again from zero.
  void OnLevelStarted();

  float CoinsEarned() const { return _coinsEarned; }
  // The coins earned on this level in earlier runs (from the save record), after the level's
  // set-up; what is earned from now on adds to them.
  void RestoreCoinsEarned(float coins);
  // "m:ss" (or "h:mm:ss" from an hour on) of whole seconds, rounded down.
  static std::string FormatDuration(float seconds);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void FillStats();
  void ShowNextCaptions();
  Ref<MoneyManager> _money;
  SubscriptionId _moneySub = 0;
  float _lastBalance = 0;
  float _coinsEarned = 0;
};

}  // namespace ms
