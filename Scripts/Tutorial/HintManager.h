#pragma once
// Short hints over the HUD that tell a new player what to do next, at the moments that matter.
// One hint at a time; each stays up until the player has done what it says, and once done it
// is remembered (the prefs int "HintsDone", one bit per hint, stored with the game's saves) and
// never shown again.
//
//   Aim          "Aim at the leaves and click"   from the start, until the bag first holds a
//                                                leaf (or the player has coins)
//   BagFull      "Bag full: take it to the can"  while the bag is full, until the player
//                                                reaches a trash can with it or ties it
//   HoldToEmpty  "Hold the button to empty ..."  at a trash can with leaves in the bag, until
//                                                the bag is emptied there
//   BuyTool      "Tap a locked tool to buy it"   once the rake is affordable and still locked,
//                                                until the tool shop is opened or a tool bought
//
// A game whose record has been past the first level counts the first three as done.
//
// The first of these whose moment has come, in the order HoldToEmpty, BagFull, BuyTool, Aim,
// is shown. Hints wait `startDelay` seconds after the start so that a loaded game is in place.
#include <cstdint>
#include <vector>

#include "platform/localization.h"
#include "platform/scene.h"

namespace ms {

class ToolSlotUI;

class HintManager : public Component {
 public:
  enum class Hint : std::int32_t { None = -1, Aim = 0, BagFull = 1, HoldToEmpty = 2, BuyTool = 3 };
  static constexpr int kHintCount = 4;
  static constexpr const char* kDoneKey = "HintsDone";

  static HintManager* Instance;

  Ref<GameObject> hintPanel;  // shown while a hint is up
  Ref<Localize> hintText;     // the hint's text
  float canRange = 4.5f;      // metres from a trash can at which the player is "at the can"
  float startDelay = 0.5f;

  Hint Shown() const { return _shown; }
  bool IsDone(Hint h) const;
  void MarkDone(Hint h);
  // True when the player stands within canRange of one of the level's trash cans (on the ground
  // plane).
  bool AtTrashCan() const;

  static const char* HintName(Hint h);  // "Aim", ... ("" for None)
  static const char* HintTerm(Hint h);  // the localization term of its text

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void Show(Hint h);
  // The cheapest locked tool's price, or a negative number when every tool is owned.
  int LockedToolPrice() const;
  std::vector<Ref<ToolSlotUI>> _slots;  // the HUD's tool slots, found on start
  Hint _shown = Hint::None;
  float _age = 0;
  bool _hidden = false;  // the panel was hidden at least once (so Show(None) hides it)
};

}  // namespace ms
