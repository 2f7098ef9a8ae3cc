#pragma once
// The interface templates of the sector panels and the sector list, registered by code: a
// sector's progress panel, a reward marker, a reward row and a sector list row.
namespace ms {

inline constexpr const char* kSectorPanelTemplate = "UI/SectorPanel";
inline constexpr const char* kRewardMarkerTemplate = "UI/RewardMarker";
inline constexpr const char* kRewardInfoTemplate = "UI/RewardInfo";
inline constexpr const char* kSectorRowTemplate = "UI/SectorRow";

// Registers the four templates on the current world (again replaces them).
void RegisterGuidanceTemplates();

}  // namespace ms
