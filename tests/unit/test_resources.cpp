// Content files: the content root, resource paths, and the per-world JSON cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/world.h"
#include "platform/resources.h"

namespace {

namespace fs = std::filesystem;
using ms::engine::World;
using ms::engine::WorldOptions;

// Checks where content files are looked for and how JSON content is loaded and cached. Each test
// gets its own empty root folder with a Data folder inside, and a World built from Options()
// points the static Resources calls at it. Files are written with Write, and the Resources calls
// are made while a World is alive, because the cache lasts as long as that World.
class ResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the folder, so two tests running at the same time do not
    // delete each other's files.
    root_ = fs::path(testing::TempDir()) /
            ("ms_res_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Data");
  }
  void TearDown() override { fs::remove_all(root_); }
  WorldOptions Options() const {
    WorldOptions o;
    o.contentDir = root_.string();
    return o;
  }
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(root_ / rel, std::ios::binary) << text;
  }
  fs::path root_;
};

TEST_F(ResourcesTest, RootComesFromOptionsThenEnvironmentThenSourceTree) {
  {
    World w(Options());
    EXPECT_EQ(ms::Resources::ContentRoot(), root_.string());
  }
  const char* old = std::getenv("MS_CONTENT_DIR");
  // The value is copied because setenv and unsetenv may invalidate the pointer getenv returned;
  // afterwards old serves just as a flag that the variable was set.
  std::string saved = old ? old : "";
  setenv("MS_CONTENT_DIR", "/somewhere/content", 1);
  {
    World w(WorldOptions{});
    EXPECT_EQ(ms::Resources::ContentRoot(), "/somewhere/content");
  }
  unsetenv("MS_CONTENT_DIR");
  {
    World w(WorldOptions{});
    EXPECT_EQ(ms::Resources::ContentRoot(), MS_SOURCE_CONTENT_DIR);
  }
  if (old) setenv("MS_CONTENT_DIR", saved.c_str(), 1);
}

TEST_F(ResourcesTest, FilePathAddsJsonOnlyWithoutAnExtension) {
  World w(Options());
  EXPECT_EQ(ms::Resources::FilePath("Levels/Level_1"), (root_ / "Levels/Level_1.json").string());
  EXPECT_EQ(ms::Resources::FilePath("Sounds/Blow.wav"), (root_ / "Sounds/Blow.wav").string());
  EXPECT_EQ(ms::Resources::FilePath("Data/Bag.json"), (root_ / "Data/Bag.json").string());
}

TEST_F(ResourcesTest, LoadJsonReadsOncePerWorld) {
  Write("Data/Bag.json", R"({"tiers":[10,20]})");
  {
    World w(Options());
    EXPECT_TRUE(ms::Resources::Exists("Data/Bag"));
    EXPECT_FALSE(ms::Resources::Exists("Data/Sack"));
    const ms::Json& a = ms::Resources::LoadJson("Data/Bag");
    EXPECT_EQ(a["tiers"][1], 20);
    // The file changes while its World lives, so a second read from disk would give 30; the cached
    // value still gives 10.
    Write("Data/Bag.json", R"({"tiers":[30]})");
    const ms::Json& b = ms::Resources::LoadJson("Data/Bag");
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b["tiers"][0], 10);
  }
  World w(Options());  // a new world reads the file again
  EXPECT_EQ(ms::Resources::LoadJson("Data/Bag")["tiers"][0], 30);
}

TEST_F(ResourcesTest, MissingOrMalformedFilesThrowNamingTheFile) {
  Write("Data/Broken.json", "{\"a\": }");
  World w(Options());
  for (const char* res : {"Data/Absent", "Data/Broken"}) {
    try {
      ms::Resources::LoadJson(res);
      // Reached when the load returns without throwing, which a check in the catch block alone
      // would miss.
      ADD_FAILURE() << res << ": no ContentError";
    } catch (const ms::ContentError& e) {
      EXPECT_EQ(e.File(), ms::Resources::FilePath(res));
    }
  }
  // A failed load is not cached: fixing the file makes it load.
  Write("Data/Broken.json", "{\"a\": 1}");
  EXPECT_EQ(ms::Resources::LoadJson("Data/Broken")["a"], 1);
}

}  // namespace
