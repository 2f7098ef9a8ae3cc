#pragma once
// The fixed widget paths of the game, in one place. Tests click and read widgets by these
// paths, so a rename is a breaking change. Paths made per sector or per row
// ("HUD/SectorPanels/<sector name>/...", "SectorList/Rows/<index>/...") are not listed here:
// they are named after the level's content.
#include <string>
#include <vector>

namespace ms {

const std::vector<std::string>& FixedWidgetPaths();
// Hands the list to the debug hooks (printed by --list-widgets).
void RegisterFixedWidgetPaths();

}  // namespace ms
