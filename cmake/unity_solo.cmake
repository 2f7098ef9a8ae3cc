# The files a batched build (MS_UNITY) compiles on their own: each defines a file-local helper
# name that a neighbour in its batch defines as well. Paths from the top of the source tree.
set(MS_UNITY_SOLO
  Scripts/Tools/LeafBlower/BlowerUpgradeManager.cpp Scripts/Tools/Rake/RakeUpgradeManager.cpp
  Scripts/Tools/LeafBlower/LeafBlower.cpp Scripts/Tools/Rake/LeafRakeRaycast.cpp
  Scripts/Tools/ToolShopUI.cpp Scripts/Tools/StationaryVacuum/StationaryVacuumUI.cpp
  Scripts/Scenes/BuildGuidance.cpp)
