#include "Scripts/UI/SectorForScroll.h"

#include "Scripts/Sectors/Sector.h"
#include "Scripts/UI/PercentText.h"

namespace ms {

void SectorForScroll::Setup(Sector* sector) {
  const SectorData* data = sector ? sector->GetSectorData() : nullptr;
  if (data && nameTextLPM) data->ShowName(*nameTextLPM);
}

void SectorForScroll::UpdateData(float progress) {
  if (progressSlider) progressSlider->SetValue(progress);
  if (percentText) percentText->text = fmt::Percent(progress);
}

}  // namespace ms
