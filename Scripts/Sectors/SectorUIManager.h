#pragma once
// The HUD's sector progress panels: one SectorUIPanel per sector of the level in play, made
// on first need. The panel of the sector the player stands in stays up until the player
// leaves; another sector's panel pops up when its progress rises and hides `hideDelay`
// seconds after its last change. Every panel is destroyed before a level loads.
#include <utility>
#include <vector>

#include "platform/scene.h"

namespace ms {

class Sector;
class SectorUIPanel;

class SectorUIManager : public Component {
 public:
  static SectorUIManager* Instance;

  Ref<Transform> panelsContainer;          // the HUD area holding the panels
  const Template* panelPrefab = nullptr;   // carries a SectorUIPanel
  float hideDelay = 3;
  float autoCompleteThreshold = 0.95f;
  Ref<Sector> _currentPhysicalSector;
  // The panels made so far for the level in play, in the order they were made.
  std::vector<std::pair<Ref<Sector>, Ref<SectorUIPanel>>> _sectorPanels;

  void SetPhysicalSector(Sector* sector);
  void ClearPhysicalSector(Sector* sector);
  void NotifyProgressChanged(Sector* sector, float progress);
  void ClearAllPanels();
  // The sector's panel, made (and set up) from panelPrefab under panelsContainer when it has
  // none yet. nullptr when there is no sector or no template.
  SectorUIPanel* GetOrCreatePanel(Sector* sector);
  // The sector's panel if one was made, else nullptr.
  SectorUIPanel* FindPanel(const Sector* sector) const;

  // Same operations for callers that hold a reference.
  void SetPhysicalSector(Sector& sector) { SetPhysicalSector(&sector); }
  void ClearPhysicalSector(Sector& sector) { ClearPhysicalSector(&sector); }
  void NotifyProgressChanged(Sector& sector, float progress) {
    NotifyProgressChanged(&sector, progress);
  }

  Sector* CurrentPhysicalSector() const { return _currentPhysicalSector.Get(); }

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;
};

}  // namespace ms
