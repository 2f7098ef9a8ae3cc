#pragma once
// The bounds every count and index of the game's authored content keeps, so that no file can
// overflow a number or hang the start with a list nobody could play: a file beyond them is a
// content fault like any other (the file, the JSON path and the bound, exit status 2).
#include <cstddef>
#include <string>

#include "platform/json.h"

namespace ms::content {

inline constexpr int kMaxLevels = 1000;              // totalLevels; level numbers
inline constexpr size_t kMaxSectorData = 10000;      // entries of the sector library
inline constexpr size_t kMaxRewardsPerSector = 64;
inline constexpr int kMaxLeafCount = 100000;         // leaves a sector counts or a system holds
inline constexpr size_t kMaxTiers = 1000;            // tiers of an upgrade path or of the bag
inline constexpr int kMaxBagCapacity = 1000000;
inline constexpr float kMaxSeconds = 86400;          // any authored duration

// Fails at `list` when it holds more than `max` entries.
inline void AtMost(const JsonReader& list, size_t max, const char* what) {
  if ((list.IsArray() || list.IsObject()) && list.Size() > max)
    list.Fail("expected at most " + std::to_string(max) + " " + what + ", found " + std::to_string(list.Size()));
}

// The optional int member `key` (default `def`), from lo to hi.
inline int IntIn(const JsonReader& owner, const std::string& key, int def, int lo, int hi, const char* what) {
  const int v = owner.Int(key, def);
  if (v < lo || v > hi)
    owner[key].Fail("expected " + std::string(what) + " from " + std::to_string(lo) + " to " + std::to_string(hi));
  return v;
}

}  // namespace ms::content
