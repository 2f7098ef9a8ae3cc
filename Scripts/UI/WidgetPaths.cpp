/*
 * Composes the flat list of slash-separated widget paths and hands it out. Build writes single
 * widgets as literals and generates the repeating tool and upgrade-row paths in loops.
 * FixedWidgetPaths keeps the one built copy, and RegisterFixedWidgetPaths passes that copy to the
 * debug hooks. The strings are not checked against real widgets here, so they have to be kept
 * equal to the names the widgets are created with.
 */
#include "Scripts/UI/WidgetPaths.h"

#include "platform/debug.h"

namespace ms {

namespace {
std::vector<std::string> Build() {
  std::vector<std::string> p = {
      "HUD/Action", "HUD/Crosshair", "HUD/Icon",
      "HUD/Coins/Total", "HUD/Coins/Added", "HUD/Coins/Open",
      "HUD/Bag/Bar", "HUD/Bag/Count", "HUD/Bag/Tie", "HUD/Bag/UpgradeMark", "HUD/Bag/Upgrade",
      "HUD/Bag/Icon", "HUD/Hint", "HUD/Hint/Text",
  };
  // Three paths per tool, nine in all: the tool itself, then its Lock and Mark children.
  for (const char* tool : {"HUD/Tools/Hand", "HUD/Tools/Rake", "HUD/Tools/Blower"}) {
    p.push_back(tool);
    // The std::string is needed because two C strings cannot be joined with +.
    p.push_back(std::string(tool) + "/Lock");
    p.push_back(std::string(tool) + "/Mark");
  }
  for (const char* s : {"HUD/Sectors/Open", "HUD/Menu/Open", "HUD/NextLevel", "HUD/Throw", "HUD/Notice",
                        "HUD/Notice/Text"})
    p.push_back(s);
  for (const char* s : {"LevelComplete", "LevelComplete/Title", "LevelComplete/Time",
                        "LevelComplete/Leaves", "LevelComplete/Coins", "LevelComplete/Stay",
                        "LevelComplete/Next", "LevelComplete/Next/Caption",
                        "LevelComplete/EndOfContent", "HUD/NextLevel/Caption", "Loading"})
    p.push_back(s);
  for (const char* s : {"ToolShop", "ToolShop/Title", "ToolShop/Description", "ToolShop/Icon",
                        "ToolShop/Cost", "ToolShop/Buy", "ToolShop/Video", "ToolShop/Close"})
    p.push_back(s);
  // Window names paired with their row names. The autoplay bot puts the same hand row names into
  // paths such as "HandUpgrades/Rows/Radius/Buy", so a rename here has to be made there too.
  const std::pair<const char*, std::vector<const char*>> upgrades[] = {
      {"HandUpgrades", {"AutoClick", "LeavesPerClick", "Cooldown", "Radius", "Range"}},
      {"RakeUpgrades", {"Radius", "Force", "Distance"}},
      {"BlowerUpgrades", {"Force", "Radius", "Angle"}},
  };
  // Each window gives three paths of its own plus six per row, the row and its five parts: 3 + 5 *
  // 6 = 33 for the hand, 3 + 3 * 6 = 21 each for the rake and the blower.
  for (const auto& [window, rows] : upgrades) {
    const std::string w = window;
    p.push_back(w);
    p.push_back(w + "/Rewarded");
    p.push_back(w + "/Close");
    for (const char* row : rows) {
      const std::string r = w + "/Rows/" + row;
      p.push_back(r);
      for (const char* part : {"/Name", "/Desc", "/Value", "/Cost", "/Buy"}) p.push_back(r + part);
    }
  }
  // Parents and children are separate entries; listing "Menu" does not cover "Menu/Close", so a
  // new child needs its own string.
  for (const char* s : {"BagUpgrade", "BagUpgrade/Info", "BagUpgrade/Cost", "BagUpgrade/Buy",
                        "BagUpgrade/Video", "BagUpgrade/Close", "VacuumPanel", "VacuumPanel/Cost",
                        "VacuumPanel/Buy", "VacuumPanel/Ad", "VacuumPanel/Close", "CoinsPanel",
                        "CoinsPanel/Watch", "CoinsPanel/Close", "SectorList", "SectorList/Counter",
                        "SectorList/Close", "RespawnPanel", "RespawnPanel/Confirm",
                        "RespawnPanel/Caption", "RespawnPanel/Timer", "RespawnPanel/Close",
                        "SectorComplete", "SectorComplete/Title", "SectorComplete/Reward",
                        "SectorComplete/Close", "Menu", "Menu/Language", "Menu/Music",
                        "Menu/Effects", "Menu/Privacy", "Menu/Export", "Menu/Import", "Menu/Transfer",
                        "ImportProgress", "ImportProgress/Info", "ImportProgress/Confirm", "ImportProgress/Close",
                        "Menu/Close", "Ad", "Ad/Close"})
    p.push_back(s);
  return p;
}
}  // namespace

const std::vector<std::string>& FixedWidgetPaths() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and later calls cost nothing.
  static const std::vector<std::string> paths = Build();
  return paths;
}

void RegisterFixedWidgetPaths() { Debug::RegisterWidgetPaths(FixedWidgetPaths()); }

}  // namespace ms
