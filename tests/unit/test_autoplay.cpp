// The bot as a level author meets it: a yard whose corner is walled in so that no spot the
// body can stand on sees its leaves. The bot must finish what it can reach, then end with
// status 1 and name the sector and the positions of exactly the walled-in leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string ContentDir() {
  const char* dir = std::getenv("MS_CONTENT_DIR");
  return dir ? dir : MS_SOURCE_CONTENT_DIR;
}

// Four walls, six metres high, around x0..x1, z0..z1 (no way in, and no view over them).
json Enclosure(float x0, float z0, float x1, float z1) {
  json walls = json::array();
  auto wall = [&](const char* name, float cx, float cz, float sx, float sz) {
    walls.push_back({{"name", name},
                     {"position", {cx, 3.0, cz}},
                     {"layer", "Wall"},
                     {"components", {{{"type", "BoxCollider"}, {"size", {sx, 6.0, sz}}}}}});
  };
  const float t = 0.3f;
  wall("PenWest", x0 - t / 2, (z0 + z1) / 2, t, z1 - z0 + 2 * t);
  wall("PenEast", x1 + t / 2, (z0 + z1) / 2, t, z1 - z0 + 2 * t);
  wall("PenSouth", (x0 + x1) / 2, z0 - t / 2, x1 - x0, t);
  wall("PenNorth", (x0 + x1) / 2, z1 + t / 2, x1 - x0, t);
  return {{"name", "Pen"}, {"children", walls}};
}

TEST(Autoplay, WalledInLeavesAreNamedBySectorAndPosition) {
  const fs::path root = fs::path(::testing::TempDir()) / "ms_autoplay_pen";
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy(ContentDir(), root / "content", fs::copy_options::recursive);
  const fs::path level = root / "content" / "Levels" / "Level_1.json";
  json l = json::parse(std::ifstream(level));
  // A pen in the flower beds' south-west corner (the bed runs x -13.5..-6.5, z -11.5..9).
  const float x0 = -13.2f, z0 = -11.2f, x1 = -10.5f, z1 = -6.f;
  l["children"].push_back(Enclosure(x0, z0, x1, z1));
  std::ofstream(level) << l.dump();

  std::ostringstream out, err;
  const std::string report = (root / "report.json").string();
  const int status = ms::app::RunMain(
      {"--headless", "--autoplay", "--autoplay-pace", "fast", "--autoplay-levels", "1",
       "--content", (root / "content").string(), "--data-dir", (root / "data").string(),
       "--autoplay-report", report},
      out, err);
  EXPECT_EQ(status, 1) << out.str();
  EXPECT_NE(out.str().find("sector \"Flower beds\": "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("leaves out of reach"), std::string::npos) << out.str();

  const json r = json::parse(std::ifstream(report));
  ASSERT_EQ(r["levels"].size(), 1u);
  const json& l1 = r["levels"][0];
  EXPECT_FALSE(l1["completed"].get<bool>());
  EXPECT_TRUE(l1["outOfReach"].get<bool>());
  ASSERT_EQ(l1["unreached"].size(), 1u) << l1["unreached"].dump();
  EXPECT_EQ(l1["unreached"][0]["sector"], "Flower beds");
  const json& pos = l1["unreached"][0]["positions"];
  ASSERT_FALSE(pos.empty());
  for (const auto& p : pos) {
    EXPECT_GE(p[0].get<float>(), x0);
    EXPECT_LE(p[0].get<float>(), x1);
    EXPECT_GE(p[2].get<float>(), z0);
    EXPECT_LE(p[2].get<float>(), z1);
  }
  // Everything outside the pen was collected.
  EXPECT_EQ(l1["collected"].get<int>() + static_cast<int>(pos.size()), l1["leaves"].get<int>());
}

}  // namespace

namespace {

// The time cap: a level not finished within it ends the run with status 1, the reason, and
// the leaves still lying (not called out of reach: the bot only ran out of time).
TEST(Autoplay, TheTimeCapEndsTheRunWithTheLeavesStillLying) {
  const fs::path root = fs::path(::testing::TempDir()) / "ms_autoplay_cap";
  fs::remove_all(root);
  std::ostringstream out, err;
  const std::string report = (root / "report.json").string();
  const int status = ms::app::RunMain(
      {"--headless", "--autoplay", "--autoplay-pace", "fast", "--autoplay-time-cap", "5",
       "--data-dir", (root / "data").string(), "--autoplay-report", report},
      out, err);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.str().find("autoplay failed: level 1: gave up after 5 s of game time"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("leaves still lying"), std::string::npos) << out.str();
  const json r = json::parse(std::ifstream(report));
  ASSERT_EQ(r["levels"].size(), 1u);
  EXPECT_FALSE(r["levels"][0]["outOfReach"].get<bool>());
  EXPECT_GT(r["levels"][0]["collected"].get<int>(), 0);
  EXPECT_FALSE(r["levels"][0]["unreached"].empty());
}

}  // namespace

namespace {

// Tied bags where they pay: a yard whose flower beds have a trash zone of their own, far from
// the only can, and a front lawn whose first half unlocks tying. The bot ties its full bags
// there and walks them into the zone instead of carrying them across the yard to the can; the
// bags it sells there are counted among its trips, and the level is finished.
TEST(Autoplay, FullBagsNearATrashZoneAreTiedAndCarriedIntoIt) {
  const fs::path root = fs::path(::testing::TempDir()) / "ms_autoplay_zone";
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy(ContentDir(), root / "content", fs::copy_options::recursive);
  const fs::path level = root / "content" / "Levels" / "Level_1.json";
  json l = json::parse(std::ifstream(level));
  l["children"].push_back({{"template", "Prefabs/TrashZone"},
                           {"name", "BedsZone"},
                           {"position", {-9.5, 0.0, 2.0}},
                           {"rotation", {0, 90, 0}}});
  l["components"][0]["trashZones"] = json::array({"BedsZone"});
  std::ofstream(level) << l.dump();
  const fs::path sectors = root / "content" / "Data" / "Sectors.json";
  json d = json::parse(std::ifstream(sectors));
  for (auto& sec : d["sectors"])
    if (sec["id"] == "L1_FrontLawn") sec["rewards"][0] = {{"progressThreshold", 0.5}, {"rewardType", "UnlockBagTie"},
                                                         {"value", 0}, {"description", "Reward_BagTie"}};
  std::ofstream(sectors) << d.dump();

  std::ostringstream out, err;
  const std::string report = (root / "report.json").string();
  const int status = ms::app::RunMain(
      {"--headless", "--autoplay", "--autoplay-pace", "fast", "--autoplay-levels", "1",
       "--content", (root / "content").string(), "--data-dir", (root / "data").string(),
       "--autoplay-report", report},
      out, err);
  ASSERT_EQ(status, 0) << out.str() << err.str();
  const json r = json::parse(std::ifstream(report));
  ASSERT_EQ(r["levels"].size(), 1u);
  const json& l1 = r["levels"][0];
  EXPECT_TRUE(l1["completed"].get<bool>());
  EXPECT_GT(l1["zoneTrips"].get<int>(), 0) << out.str();
  EXPECT_LT(l1["zoneTrips"].get<int>(), l1["trips"].get<int>()) << "the lawn's bags still go to the can";
  EXPECT_EQ(l1["collected"].get<int>(), l1["leaves"].get<int>());
}

}  // namespace
