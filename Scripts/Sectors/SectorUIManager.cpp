/*
 * Keeps one HUD panel per sector and decides which of them are visible. Sectors call in: entering
 * one makes its panel the current one and keeps it up, leaving hides it at once, and a rise in
 * progress elsewhere shows a panel for a limited time. OnUpdate runs down the timers of the
 * visible panels other than the current one. Entries are matched by the sector's raw pointer, and
 * a panel may fail to be made, so its users check for null.
 */
#include "Scripts/Sectors/SectorUIManager.h"

#include <string>

#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorUIPanel.h"

namespace ms {

SectorUIManager* SectorUIManager::Instance = nullptr;

void SectorUIManager::OnCreate() { Instance = this; }

void SectorUIManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

SectorUIPanel* SectorUIManager::FindPanel(const Sector* sector) const {
  if (!sector) return nullptr;
  for (const auto& [s, panel] : _sectorPanels)
    if (s.Raw() == sector) return panel.Get();
  return nullptr;
}

SectorUIPanel* SectorUIManager::GetOrCreatePanel(Sector* sector) {
  if (!sector) return nullptr;
  for (auto& [s, panel] : _sectorPanels) {
    if (s.Raw() != sector) continue;
    if (panel) return panel.Get();
    // Its panel was destroyed under us: make a new one in the same entry.
    break;
  }
  if (!panelPrefab) return nullptr;
  Transform* parent = panelsContainer ? panelsContainer.Get() : nullptr;
  GameObject* obj = Instantiate(*panelPrefab, parent);
  SectorUIPanel* panel = obj ? obj->GetComponent<SectorUIPanel>() : nullptr;
  if (!panel) {
    // A template without the panel component is useless here, so its instance is removed rather
    // than left in the HUD.
    if (obj) Destroy(obj);
    return nullptr;
  }
  // The panel is found by its sector's name: HUD/SectorPanels/<sector name>.
  // A '/' would split the path, so it is shown but not used in the object's name.
  if (const SectorData* data = sector->GetSectorData()) {
    std::string name = data->SectorName();
    for (char& c : name)
      if (c == '/') c = '-';
    if (!name.empty()) obj->SetName(name);
  }
  panel->Setup(sector);
  // An entry whose panel was destroyed is filled again, which keeps the list at one entry per
  // sector.
  for (auto& [s, p] : _sectorPanels) {
    if (s.Raw() == sector) {
      p = Ref<SectorUIPanel>(panel);
      return panel;
    }
  }
  _sectorPanels.emplace_back(Ref<Sector>(sector), Ref<SectorUIPanel>(panel));
  return panel;
}

void SectorUIManager::SetPhysicalSector(Sector* sector) {
  if (!sector) return;
  _currentPhysicalSector = sector;
  SectorUIPanel* panel = GetOrCreatePanel(sector);
  if (!panel) return;
  panel->SetPhysicalState(true);
  panel->Object().SetActive(true);
  // Comes after SetPhysicalState, which judged the respawn button by the slider's old value; this
  // call judges it again by the current progress.
  panel->UpdateData(sector->GetCollectionProgress());
}

void SectorUIManager::ClearPhysicalSector(Sector* sector) {
  // When the player enters B before leaving A, B is already current, and the late exit from A must
  // not clear it. A's panel is then hidden by its timer in OnUpdate.
  if (!sector || _currentPhysicalSector.Raw() != sector) return;
  _currentPhysicalSector.Reset();
  if (SectorUIPanel* panel = FindPanel(sector)) {
    panel->SetPhysicalState(false);
    panel->Object().SetActive(false);
  }
}

void SectorUIManager::NotifyProgressChanged(Sector* sector, float progress) {
  SectorUIPanel* panel = GetOrCreatePanel(sector);
  if (!panel) return;
  panel->UpdateData(progress);
  // The pointer match alone could hold for a destroyed sector; the second test requires it to be
  // alive.
  if (_currentPhysicalSector.Raw() == sector && _currentPhysicalSector) {
    panel->SetPhysicalState(true);
    if (!panel->Object().ActiveSelf()) panel->Object().SetActive(true);
  } else {
    panel->SetPhysicalState(false);
    panel->Object().SetActive(true);
    panel->timer = hideDelay;
  }
}

void SectorUIManager::OnUpdate() {
  const float dt = Time::DeltaTime();
  Sector* current = _currentPhysicalSector.Get();
  for (auto& [sector, ref] : _sectorPanels) {
    SectorUIPanel* panel = ref.Get();
    if (!panel || !panel->Object().ActiveSelf()) continue;
    if (current && sector.Raw() == current) continue;
    panel->timer -= dt;
    if (panel->timer <= 0) panel->Object().SetActive(false);
  }
}

void SectorUIManager::ClearAllPanels() {
  _currentPhysicalSector.Reset();
  for (auto& [sector, panel] : _sectorPanels)
    if (panel) Destroy(&panel->Object());
  _sectorPanels.clear();
}

}  // namespace ms
