#pragma once
// One row of the sector list: the sector's name, a progress bar and the percentage.
#include "platform/localization.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class Sector;

class SectorForScroll : public Component {
 public:
  Ref<LocalizationParams> nameTextLPM;  // the sector's name as "VALUE"
  Ref<Slider> progressSlider;           // may be unassigned
  Ref<Text> percentText;
  Ref<Localize> whereText;              // may be unassigned: where the sector lies, or "Clean"
  Ref<LocalizationParams> whereParams;  // its "VALUE": the arrow and the metres

  void Setup(Sector* sector);
  // Bar := progress (raw); percent := progress x 100 clamped to 0..100, "F2" + "%".
  void UpdateData(float progress);
  // Clean for a finished sector; "You are here" inside it; otherwise the arrow from the way
  // the player faces and the distance to its nearest edge.
  void UpdateWhere(Sector& sector, Vec3 playerPosition, Vec3 playerForward);
};

}  // namespace ms
