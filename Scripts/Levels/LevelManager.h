#pragma once
// Loads level templates by number ("Levels/Level_N"), puts the player at the level's spawn
// point, hands the level to the game controller, restores the level's saved state (vacuum
// purchases, leaves, tied bags), and moves the player on to the next level (selling what is
// left, saving, loading, saving again), wrapping to level 1 after the last.
#include <string>

#include "platform/scene.h"

namespace ms {

class LevelManager : public Component {
 public:
  static LevelManager* Instance;

  std::string resourceFolderPath = "Levels/";
  int currentLevelIndex = 1;
  Ref<GameObject> _currentLevelObject;
  Ref<Transform> playerTransform;
  const Template* droppedBagPrefab = nullptr;  // the tied-bag template (carries DroppedBag)
  int totalLevels = 2;

  // Replaces the level in the scene by level `levelIndex`. isFromData: the caller continues a
  // saved game (the short settling height); the level record is restored whenever it is for
  // this level.
  void LoadLevel(int levelIndex, bool isFromData);
  bool IsLastLevel() const { return currentLevelIndex >= totalLevels; }
  void StartNextLevelTransition();
  Routine TransitionRoutine();
  // Sells every leaf the player still holds (bag and tied bags), silently.
  void SellAllRemainingLeaves();

  // The template path of a level: resourceFolderPath + "Level_" + n.
  std::string LevelPath(int levelIndex) const;
  static std::string LevelPath(const std::string& folder, int levelIndex);
  // Reads and parses a level's file ahead of its load (the splash does it for the level the
  // stored game starts on). The next LoadLevel uses it when it opens that level and drops it
  // when it opens another. A fault in the file is left for that load to report.
  static void PreloadLevel(const std::string& path);

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace ms
