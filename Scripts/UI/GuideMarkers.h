#pragma once
// The marker on the HUD that shows where to take a full bag: while the bag is full it points to
// the nearest trash can (or trash zone, once bags can be tied), and while a tied bag is
// carried, to the nearest trash zone. On screen it stands over the target with a down arrow;
// off screen it sits at the screen's edge with an arrow the way to turn. It shows the distance.
#include <string>

#include "platform/localization.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class GuideMarkers : public Component {
 public:
  static GuideMarkers* Instance;

  Ref<Widget> marker;                 // moved about the HUD's centre
  Ref<Text> arrow;                    // one arrow character
  Ref<LocalizationParams> distance;   // "{VALUE} m"
  float edgeMargin = 110;             // reference units kept from the screen's edge
  float lift = 1.4f;                  // metres above the target's origin the marker points at

  // What the marker shows this frame.
  struct State {
    bool visible = false;
    std::string kind;      // "TrashCan" or "TrashZone"
    Vec3 target{0};
    float distance = 0;
    bool onScreen = false;
    Vec2 offset{0};
    std::string arrow;
  };
  const State& Current() const { return _state; }

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  State _state;
  int _shownMetres = -1;
};

}  // namespace ms
