#pragma once
// The sector list: one SectorForScroll row per sector of the level, in the sector manager's
// order, refreshed each time the list is opened, and the completed-sectors counter ("2/7").
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class Sector;
class SectorForScroll;

class ScrollSectorsController : public Component {
 public:
  static ScrollSectorsController* Inctance;

  const Template* SectorForScrollPrefab = nullptr;  // carries a SectorForScroll
  Ref<Transform> contentPanel;                      // the rows' parent
  std::vector<Ref<SectorForScroll>> _sectorForScrolls;  // row i shows sector i
  Ref<GameObject> _sectorsPanel;
  std::vector<Ref<Sector>> _sectors;
  Ref<Text> _counter;
  int sectorsProgress = 0;

  // Replaces the rows by one per sector (named by index) and shows 0/N.
  void SetSectors(const std::vector<Ref<Sector>>& sectors);
  void SetSectors(const std::vector<Sector*>& sectors);
  void Open();
  void Close();
  // One more completed sector (no check against the number of sectors).
  void UpdateSectorsCompletedCount();
  // Counts the sectors at progress 1 or more.
  void UpdateSectorsCompletedCountAll();
  // "sectorsProgress/N".
  void WriteCounter();

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace ms
