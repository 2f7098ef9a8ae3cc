#pragma once
// A copy of the game's content whose level 3 holds a given number of leaves, for benchmarks
// that run the game itself in a fresh process: Level_3.json with every leaf system's
// maxParticles and emitOnPlay scaled to N in all (the last system takes the rounding), and
// level 3's sectors counting their systems' capacity (countOfLeafs 0).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace ms::bench {

inline constexpr int kLevel3AuthoredLeaves = 12600;

namespace level3copy {

inline nlohmann::json ReadJson(const std::filesystem::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}
inline void WriteJson(const std::filesystem::path& p, const nlohmann::json& j) { std::ofstream(p) << j.dump(1); }

// Every leaf system of the level tree scaled by `k` (the last one takes the rounding so the
// level holds `total` leaves; 0 gives a level without leaves).
inline void ScaleLeaves(nlohmann::json& node, double k, int& left, int& systemsLeft) {
  if (node.contains("components")) {
    for (nlohmann::json& c : node["components"]) {
      if (c.value("type", "") != "ParticleSystem") continue;
      const int was = c.value("maxParticles", 0);
      const int now = --systemsLeft == 0 ? left : std::min(left, static_cast<int>(std::lround(was * k)));
      left -= now;
      c["maxParticles"] = now;
      c["emitOnPlay"] = now;
    }
  }
  if (node.contains("children"))
    for (nlohmann::json& child : node["children"]) ScaleLeaves(child, k, left, systemsLeft);
}
inline int CountSystems(const nlohmann::json& node) {
  int n = 0;
  if (node.contains("components"))
    for (const nlohmann::json& c : node["components"]) n += c.value("type", "") == "ParticleSystem" ? 1 : 0;
  if (node.contains("children"))
    for (const nlohmann::json& child : node["children"]) n += CountSystems(child);
  return n;
}

}  // namespace level3copy

// Writes the copy as <root>/content_<leaves> (from the source content folder) and returns it.
inline std::filesystem::path MakeLevel3Content(const std::filesystem::path& root, int leaves) {
  namespace fs = std::filesystem;
  using namespace level3copy;
  const fs::path dir = root / ("content_" + std::to_string(leaves));
  fs::remove_all(dir);
  fs::copy(MS_SOURCE_CONTENT_DIR, dir, fs::copy_options::recursive);
  nlohmann::json level = ReadJson(dir / "Levels/Level_3.json");
  int left = leaves, systems = CountSystems(level);
  ScaleLeaves(level, static_cast<double>(leaves) / kLevel3AuthoredLeaves, left, systems);
  WriteJson(dir / "Levels/Level_3.json", level);
  nlohmann::json sectors = ReadJson(dir / "Data/Sectors.json");
  for (nlohmann::json& s : sectors.is_array() ? sectors : sectors["sectors"])
    if (s.value("levelIndex", 0) == 3) s["countOfLeafs"] = 0;
  WriteJson(dir / "Data/Sectors.json", sectors);
  return dir;
}

}  // namespace ms::bench
