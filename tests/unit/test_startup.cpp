// Starting the game on a stored game: the splash reads the file of the level that game starts
// on while it shows, the game scene opens that level from what was read, and a level read for
// a start the game then does not make is dropped (the level opened is read from its file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Levels/LevelManager.h"
#include "app/game_entry.h"
#include "engine/core/world.h"
#include "flow_fixture.h"
#include "platform/json.h"
#include "platform/scene.h"

namespace {

using namespace flowtest;

// A copy of the game's content, to change files in while the game runs.
fs::path CopyOfContent(const fs::path& dir) {
  const fs::path to = dir / "content";
  fs::copy(SourceContent(), to, fs::copy_options::recursive);
  return to;
}

void Overwrite(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

struct StartCase {
  const char* name;
  const char* record;
  int totalLevels;     // in the content's scene values
  int readAhead;       // the level file the splash reads
  int opened;          // the level the game scene opens
};

TEST(StartUp, TheSplashReadsTheLevelTheStoredGameOpensAndDropsOneItDoesNotOpen) {
  const StartCase cases[] = {
      {"on level 3", R"({"currentLevelIndex":3,"highestReachedLevel":3,"fixApplied_Level2":true})", 3, 3, 3},
      {"a new game", nullptr, 3, 1, 1},
      {"level 3 reached, not yet entered",
       R"({"currentLevelIndex":2,"highestReachedLevel":3,"fixApplied_Level2":true})", 3, 3, 3},
      // A game with fewer levels than the record knows: the record's level is set back to 1
      // when the game scene checks it, so the level read ahead is not the one opened.
      {"on a level past the last", R"({"currentLevelIndex":3,"highestReachedLevel":3,"fixApplied_Level2":true})",
       2, 3, 1},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir("start");
    const fs::path content = CopyOfContent(dir);
    if (c.totalLevels != 3) {
      nlohmann::json scene = nlohmann::json::parse(Slurp(content / "Data/Scene.json"));
      scene["totalLevels"] = c.totalLevels;
      Overwrite(content / "Data/Scene.json", scene.dump());
    }
    if (c.record) WriteStore(dir / "data", c.record);
    else fs::create_directories(dir / "data");
    const std::string levelFile = "Levels/Level_" + std::to_string(c.readAhead) + ".json";

    WorldOptions o;
    o.headless = true;
    o.contentDir = content.string();
    o.dataDir = (dir / "data").string();
    World world(o);
    RegisterGame();
    world.LoadSceneNow("First");
    for (int i = 0; i < 3; ++i) world.RunFrame(1.f / 30.f);
    ASSERT_EQ(ms::CurrentSceneName(), "First");
    // From now on the file read ahead cannot be read again: a level opened from it must have
    // been read during the splash.
    if (c.opened == c.readAhead) Overwrite(content / levelFile, "{ not a level");
    try {
      for (int i = 0; i < 90 && ms::CurrentSceneName() == "First"; ++i) world.RunFrame(1.f / 30.f);
      ASSERT_EQ(ms::CurrentSceneName(), "Main");
      world.RunFrame(1.f / 30.f);
    } catch (const ms::ContentError& e) {
      FAIL() << "the game scene read the level file again: " << e.what();
    }
    ASSERT_NE(ms::LevelManager::Instance, nullptr);
    EXPECT_EQ(ms::LevelManager::Instance->currentLevelIndex, c.opened);
    ASSERT_NE(ms::LevelDescriptor::Current, nullptr);
    EXPECT_EQ(ms::LevelDescriptor::Current->Object().Name(), "Level_" + std::to_string(c.opened));
    if (c.opened != c.readAhead) {
      // The level read ahead was dropped: loading it now reads the file as it is now.
      Overwrite(content / levelFile, "{ not a level");
      EXPECT_THROW(ms::LoadTemplate("Levels/Level_" + std::to_string(c.readAhead)), ms::ContentError);
    }
  }
}

}  // namespace
