// The save as a player's machine sees it, with the game as its own process: closing the
// terminal (SIGHUP) saves as Ctrl-C does, and a second copy of the game on the same data
// folder is refused before it writes anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "flow_fixture.h"
#include "game_process.h"

namespace {

using flowtest::FreshDir;
using flowtest::Slurp;
using flowtest::SourceContent;
using gameproc::Game;
namespace fs = std::filesystem;

ino_t Inode(const fs::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// Plays into the game scene, saves once, then keeps playing until told to stop.
std::vector<std::string> LongGame(const fs::path& dir) {
  std::ofstream(dir / "long.msc") << "wait 3\ncall SaveGame\nwait 100000\n";
  return {"--headless", "--script", (dir / "long.msc").string(), "--data-dir", (dir / "data").string(),
          "--content", SourceContent()};
}

TEST(GameProcess, StopSignalsSaveBeforeTheGameEnds) {
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    const fs::path dir = FreshDir("proc");
    Game game(LongGame(dir), dir / "err.txt");
    ASSERT_TRUE(game.Started());
    const fs::path store = dir / "data" / "prefs.json";
    ASSERT_TRUE(gameproc::WaitForFile(store, 60)) << Slurp(dir / "err.txt");
    const ino_t first = Inode(store);
    game.Signal(sig);
    ASSERT_TRUE(game.EndsWithin(60));
    EXPECT_EQ(game.Wait(), 0) << Slurp(dir / "err.txt");
    EXPECT_NE(Inode(store), first) << "the store is written again on the way out";
    const auto j = nlohmann::json::parse(Slurp(store));
    EXPECT_EQ(nlohmann::json::parse(j["string"]["MyGameSaveData"].get<std::string>())["levelData"]["levelIndex"], 1);
  }
}

TEST(GameProcess, ASecondGameOnTheSameDataFolderIsRefusedAndWritesNothing) {
  const fs::path dir = FreshDir("proc");
  Game first(LongGame(dir), dir / "err1.txt");
  const fs::path store = dir / "data" / "prefs.json";
  ASSERT_TRUE(gameproc::WaitForFile(store, 60)) << Slurp(dir / "err1.txt");
  // The first game saves on its own all the time (a headless minute of play passes in a
  // fraction of a second, and every minute saves). Frozen, it still holds the folder but
  // writes nothing, so whatever changes while the second runs is the second's doing.
  ASSERT_TRUE(first.Freeze()) << Slurp(dir / "err1.txt");
  const auto before = Listing(dir / "data");
  const ino_t inode = Inode(store);
  const std::string text = Slurp(store);

  Game second({"--headless", "--frames", "200", "--data-dir", (dir / "data").string(), "--content", SourceContent()},
              dir / "err2.txt");
  ASSERT_TRUE(second.EndsWithin(30));
  EXPECT_EQ(second.Wait(), 2);
  const std::string err = Slurp(dir / "err2.txt");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("another game already runs on this data folder"), std::string::npos) << err;
  EXPECT_EQ(Listing(dir / "data"), before);
  EXPECT_EQ(Inode(store), inode);
  EXPECT_EQ(Slurp(store), text);

  first.Signal(SIGTERM);
  first.Resume();
  ASSERT_TRUE(first.EndsWithin(60));
  EXPECT_EQ(first.Wait(), 0);
  // Once the first has ended, the folder is free again.
  Game third({"--headless", "--frames", "5", "--data-dir", (dir / "data").string(), "--content", SourceContent()},
             dir / "err3.txt");
  ASSERT_TRUE(third.EndsWithin(60));
  EXPECT_EQ(third.Wait(), 0) << Slurp(dir / "err3.txt");
}

}  // namespace
