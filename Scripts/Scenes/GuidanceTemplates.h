#pragma once
// The interface templates of the sector panels and the sector list, registered by code: a
// sector's progress panel, a reward marker, a reward row and a sector list row.
namespace ms {

inline constexpr const char* kSectorPanelTemplate = "UI/SectorPanel";
inline constexpr const char* kRewardMarkerTemplate = "UI/RewardMarker";
inline constexpr const char* kRewardInfoTemplate = "UI/RewardInfo";
inline constexpr const char* kSectorRowTemplate = "UI/SectorRow";

// A sector panel takes the width of the list it is stacked in (760 at most); its name, bar,
// percentage and respawn button keep apart down to this width.
inline constexpr float kSectorPanelMinWidth = 600;

// Registers the four templates on the current world (again replaces them).
void RegisterGuidanceTemplates();

}  // namespace ms
