#pragma once
// Keeps a top-of-screen widget clear of the HUD blocks at its sides: after every frame its
// width and horizontal place are fitted into the free band between the visible widgets named
// on its left and on its right (a gap from each). It stays centred on the screen while that
// leaves both sides clear, and moves over within the band when it does not (a 4:3 screen,
// where the top-left column reaches further in), narrowing only when the band is narrower
// than its full width. Its widget is anchored and pivoted at the middle of the top edge.
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class FitBetween : public Component {
 public:
  std::vector<std::string> leftOf;   // widget paths to stay right of ("HUD/Coins")
  std::vector<std::string> rightOf;  // widget paths to stay left of
  float gap = 24;                    // reference units kept from each of them
  float maxWidth = 760;
  float minWidth = 0;                // never narrower than this (a panel's own layout needs it)

  // Fits the widget to the screen as it is now.
  void Apply();

  void OnStart() override;
  void OnAfterUpdate() override { Apply(); }

 private:
  void Resolve();
  std::vector<Ref<GameObject>> _left, _right;
  bool _resolved = false;
};

}  // namespace ms
