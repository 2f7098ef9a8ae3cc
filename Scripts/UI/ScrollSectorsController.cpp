/*
 * Builds and refreshes the sector list. SetSectors() rebuilds the rows and keeps _sectorForScrolls
 * and _sectors parallel by index; Open() relies on that pairing to feed each row from its own
 * sector. The counter is kept in sectorsProgress and is either stepped by one or recounted from
 * the sectors' progress.
 */
#include "Scripts/UI/ScrollSectorsController.h"

#include "Scripts/Player/PlayerController.h"

#include <string>

#include "Scripts/Sectors/Sector.h"
#include "Scripts/UI/SectorForScroll.h"

namespace ms {

ScrollSectorsController* ScrollSectorsController::Inctance = nullptr;

void ScrollSectorsController::OnCreate() { Inctance = this; }

void ScrollSectorsController::OnDestroy() {
  if (Inctance == this) Inctance = nullptr;
}

void ScrollSectorsController::WriteCounter() {
  if (_counter)
    _counter->text = std::to_string(sectorsProgress) + "/" + std::to_string(_sectors.size());
}

// Wraps the raw pointers in handles and passes them to the other overload, which does the work.
void ScrollSectorsController::SetSectors(const std::vector<Sector*>& sectors) {
  std::vector<Ref<Sector>> refs;
  refs.reserve(sectors.size());
  for (Sector* s : sectors) refs.emplace_back(s);
  SetSectors(refs);
}

void ScrollSectorsController::SetSectors(const std::vector<Ref<Sector>>& sectors) {
  // Sectors already finished are not counted here; UpdateSectorsCompletedCountAll() does that.
  sectorsProgress = 0;
  for (auto& row : _sectorForScrolls)
    if (row) Destroy(&row->Object());
  // Every index gets an empty handle first, so a row that cannot be made leaves a gap instead of
  // shifting later rows onto the wrong sector.
  _sectorForScrolls.assign(sectors.size(), Ref<SectorForScroll>());
  _sectors = sectors;
  WriteCounter();
  for (size_t i = 0; i < _sectors.size(); ++i) {
    if (!SectorForScrollPrefab) break;
    Transform* parent = contentPanel ? contentPanel.Get() : nullptr;
    GameObject* obj = Instantiate(*SectorForScrollPrefab, parent);
    if (!obj) continue;
    obj->SetName(std::to_string(i));  // SectorList/Rows/<index>
    SectorForScroll* row = obj->GetComponent<SectorForScroll>();
    _sectorForScrolls[i] = row;
    // The sector handle may be empty; Setup() accepts null and leaves the name alone.
    if (row) row->Setup(_sectors[i].Get());
  }
}

void ScrollSectorsController::Open() {
  if (_sectorsPanel) _sectorsPanel->SetActive(true);
  // Progress and direction are taken only at opening, so they stay as they were while the list
  // remains open.
  for (size_t i = 0; i < _sectorForScrolls.size() && i < _sectors.size(); ++i) {
    SectorForScroll* row = _sectorForScrolls[i].Get();
    Sector* sector = _sectors[i].Get();
    if (row && sector) row->UpdateData(sector->GetCollectionProgress());
    if (row && sector && PlayerController::Instance) {
      const Transform& body = PlayerController::Instance->GetTransform();
      row->UpdateWhere(*sector, body.Position(), body.Forward());
    }
  }
}

void ScrollSectorsController::Close() {
  if (_sectorsPanel) _sectorsPanel->SetActive(false);
}

void ScrollSectorsController::UpdateSectorsCompletedCount() {
  ++sectorsProgress;
  WriteCounter();
}

// Recounts from scratch, so the result does not depend on earlier single steps or on the previous
// total.
void ScrollSectorsController::UpdateSectorsCompletedCountAll() {
  int n = 0;
  for (auto& s : _sectors)
    if (s && s->GetCollectionProgress() >= 1.f) ++n;
  sectorsProgress = n;
  WriteCounter();
}

}  // namespace ms
