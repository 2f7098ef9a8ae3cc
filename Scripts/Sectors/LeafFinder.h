#pragma once
// The leaf finder: while the player stands in a sector whose progress is at or above
// SectorUIManager::autoCompleteThreshold and below complete, a marker floats over each of
// that sector's remaining lying leaves, so the last few can be found. It only shows; it
// changes no rule of the game. Re-evaluated ten times a second; markers are pooled.
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace ms {

class Sector;

class LeafFinder : public Component {
 public:
  int maxMarkers = 128;         // markers beyond this many leaves are not shown
  float checkInterval = 0.1f;   // seconds between re-evaluations
  float markerHeight = 0.45f;   // above the leaf
  float bobAmplitude = 0.12f;
  float bobSpeed = 4.f;         // radians per second

  // The sector whose leaves are shown, or nullptr; and how many markers are shown.
  Sector* ShownSector() const { return _shownSector.Get(); }
  int ShownCount() const { return _shownCount; }

  // Re-evaluates now (the per-frame step calls it every checkInterval).
  void Refresh();

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void Hide();
  GameObject* Marker(int i);
  std::vector<Ref<GameObject>> _pool;
  std::vector<Vec3> _targets;                 // leaf positions of the shown markers
  Ref<Sector> _shownSector;
  int _shownCount = 0;
  float _timer = 0;
  float _phase = 0;
};

}  // namespace ms
