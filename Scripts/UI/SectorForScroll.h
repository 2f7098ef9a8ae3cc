#pragma once
// One row of the sector list: the sector's name, a progress bar and the percentage.
#include "platform/localization.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class Sector;

class SectorForScroll : public Component {
 public:
  Ref<LocalizationParams> nameTextLPM;  // the sector's name as "VALUE"
  Ref<Slider> progressSlider;           // may be unassigned
  Ref<Text> percentText;

  void Setup(Sector* sector);
  // Bar := progress (raw); percent := progress x 100 clamped to 0..100, "F2" + "%".
  void UpdateData(float progress);
};

}  // namespace ms
