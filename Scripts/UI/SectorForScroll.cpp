/*
 * Fills one row of the sector list from values its caller hands in. Setup() writes the name once,
 * while UpdateData() and UpdateWhere() redraw progress and direction.
 */
#include "Scripts/UI/SectorForScroll.h"

#include <cmath>
#include <string>

#include "Scripts/Sectors/Sector.h"
#include "Scripts/UI/PercentText.h"
#include "Scripts/UI/Wayfinding.h"

namespace ms {

void SectorForScroll::Setup(Sector* sector) {
  const SectorData* data = sector ? sector->GetSectorData() : nullptr;
  if (data && nameTextLPM) data->ShowName(*nameTextLPM);
}

void SectorForScroll::UpdateData(float progress) {
  if (progressSlider) progressSlider->SetValue(progress);
  if (percentText) percentText->text = fmt::Percent(progress);
}

void SectorForScroll::UpdateWhere(Sector& sector, Vec3 playerPosition, Vec3 playerForward) {
  Localize* where = whereText.Get();
  if (!where) return;
  // Completion is tested first, so a finished sector reads as clean even when the player stands in
  // it.
  if (sector.GetCollectionProgress() >= 1.f) {
    where->SetTerm("SectorClean");
    return;
  }
  const wayfinding::Bearing b = wayfinding::BearingToSector(playerPosition, playerForward, sector);
  if (b.inside) {
    where->SetTerm("SectorHere");
    return;
  }
  // The parameter and the term are both set before Apply() renders them. The distance is rounded
  // to whole metres: 12.6 gives 13.
  if (LocalizationParams* p = whereParams.Get())
    p->SetParameterValue("VALUE", std::string(b.arrow) + " " + std::to_string(static_cast<int>(std::lround(b.distance))),
                         false);
  where->SetTerm("Meters");
  where->Apply();
}

}  // namespace ms
