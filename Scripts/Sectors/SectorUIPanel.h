#pragma once
// One sector's progress panel in the HUD: the sector's name, a bar with a marker per reward
// threshold, the percentage, the reward rows (only while the player stands in the sector) and
// the wobbling respawn button offered from SectorUIManager::autoCompleteThreshold until the
// sector is complete (0.99999), only in the player's own sector.
#include "platform/localization.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace ms {

class Sector;

class SectorUIPanel : public Component {
 public:
  Ref<LocalizationParams> nameTextLPM;   // the name text: the sector's name as "VALUE"
  Ref<Slider> progressSlider;            // may be unassigned
  Ref<Text> percentText;                 // may be unassigned
  Ref<Widget> markersContainer;          // spans the bar; parent of the markers; may be unassigned
  const Template* markerPrefab = nullptr;  // carries a RewardMarkerUI; may be unassigned
  Ref<GameObject> rewardsInfoContainer;  // parent of the reward rows; may be unassigned
  const Template* infoPrefab = nullptr;  // carries a RewardInfoUI; may be unassigned
  float timer = 0;                       // seconds left before a non-player panel hides
  Ref<Sector> _sector;
  bool _isSetupDone = false;
  Ref<GameObject> autoCompleteButton;    // the respawn button
  bool _isPhysicalSector = false;
  Tween _wobbleSequence;

  // Shows `sector`'s name; the first successful call also makes the markers and reward rows.
  void Setup(Sector* sector);
  // Bar := progress (raw); percent := progress x 100 clamped to 0..100, "F2" + "%".
  void UpdateData(float progress);
  void SetPhysicalState(bool isPhysicalSector);
  void CheckAutoCompleteButton(float currentProgress);
  void StartButtonWobble();
  void StopButtonWobble();
  // Bound to the respawn button: opens the respawn confirmation for this panel's sector.
  void OnRespawnButtonClicked();

  bool IsPhysicalSector() const { return _isPhysicalSector; }
  bool IsWobbling() const { return _wobbleSequence.IsActive(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace ms
