#pragma once
// The bot: the game plays itself through the input a player has. It holds the walking and
// look axes, presses the action button and clicks widgets by their paths, and reads only what
// a player can see: the HUD and panels (through the state dump and the widgets), the level's
// walls, trees and ground (its colliders), the trash cans and vacuums, and where the leaves
// lie. It never places the player, calls a debug operation or changes the game's state.
//
// Each level: plan a walk on a grid of the level's walkable ground (around every collider the
// body would bump into), walk to a spot from which leaves can be aimed at, aim and pick up,
// take a full bag to the nearest trash can and hold the button until it is empty, buy by the
// policy below, close the panels that open, and take the next level when the level is clean.
//
// Buying policy (what a careful player does): the next tool not owned (rake, then blower) is
// the saving goal and is bought as soon as the balance covers it; meanwhile only "cheap"
// upgrades are bought, those costing at most a quarter of the goal's price (the next bag tier
// and the hand vacuum's paths, cheapest first). With every tool owned, the cheapest of those
// upgrades is bought whenever affordable, and a stationary vacuum whose outline shows it
// affordable is bought on the way. It does not watch videos or use the respawn button.
//
// Tool policy (each where it pays):
// - Tied bags: once tying is unlocked, a full bag is tied, picked up and walked into a trash
//   zone (thrown in from its rim when it does not go in) when the walk to the zone plus a
//   second and a half beats the walk to the nearest can plus the can's draining time.
// - Blower: with a stationary vacuum working and at least 30 leaves lying just beyond its
//   pull on one side, within 15 m, it walks behind them, takes the blower, faces the vacuum
//   and blows for two seconds. It measures what that yields (leaves the vacuums took, over the
//   walk and the blow) against the hand's leaves a second, and after two blows blows only
//   while blowing yields more.
// - Rake: where the best pick-up in reach would take less than half a click's worth (sparse
//   leaves) and lies within the rake's reach, it scrapes them toward itself first. What the
//   next pick-up takes beyond the one before is the scrape's yield; after three scrapes it
//   rakes only while that yields more leaves a second than the hand.
//
// Paces: human turns at most 200 degrees a second, taps at most four times a second and waits
// half a second before each click on a panel; fast turns in one frame and clicks every frame.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/script.h"

namespace ms::app {

class Session;

enum class AutoplayPace { Human, Fast };

struct AutoplaySettings {
  int levels = -1;              // levels to finish; -1: every level, then the wrap to level 1
  AutoplayPace pace = AutoplayPace::Human;
  double levelTimeCap = 1200;   // game seconds per level before the bot gives up
  std::string contentDir;       // prices are read from its Data/ assets
  std::ostream* log = nullptr;  // a line per level and per purchase while it plays
};

struct AutoplayPurchase {
  std::string item;   // "Rake", "Bag tier 2", "Hand LeavesPerClick 1", "Vacuum 0"
  double cost = 0;
  double time = 0;    // seconds since the level started
};

// Leaves the bot found no spot to aim at, by sector.
struct AutoplayUnreached {
  std::string sector;  // "" when a leaf lies outside every sector
  std::vector<std::array<float, 3>> positions;
};

struct AutoplayLevelReport {
  int level = 0;
  bool completed = false;
  std::string why;            // when not completed
  double seconds = 0;         // from the level's start to its level-complete panel
  int leaves = 0;             // lying when the level started
  int collected = 0;          // taken by the hand vacuum
  int trips = 0;              // bags emptied at a trash can or tied and sold in a trash zone
  int zoneTrips = 0;          // of those, tied bags sold in a trash zone
  int blows = 0;              // breaths of the blower into a working stationary vacuum
  double earned = 0, spent = 0;
  std::vector<AutoplayPurchase> purchases;
  // Seconds into the level at which the balance first covered each (-1: never).
  double rakeAffordable = -1, blowerAffordable = -1, vacuumAffordable = -1;
  // The leaves lying when the bot stopped, by sector: out of reach (no spot to aim at them)
  // when outOfReach, else merely left when the time cap or a stall ended the level.
  std::vector<AutoplayUnreached> unreached;
  bool outOfReach = false;
};

struct AutoplayResult {
  std::vector<AutoplayLevelReport> levels;
  bool wrapped = false;   // the last level's next-level button brought level 1 back
  bool ok = false;        // every level asked for completed (and the wrap, when asked)
  std::string why;        // when not ok
};

// Plays on a running session (the game's first scene just loaded) until the levels asked for
// are done, a level's time cap passes, or the session ends.
AutoplayResult RunAutoplay(Session& session, const AutoplaySettings& settings);

// The per-level table (one row a level) and, when not ok, the reason and the unreached leaves.
void PrintAutoplayReport(const AutoplayResult& r, std::ostream& out);
OJson AutoplayReportJson(const AutoplayResult& r);

// Clicks the button at a widget path as a player's tap would; false with the reason when it
// is missing, hidden or not interactable.
bool ClickWidget(const std::string& path, std::string& why);

}  // namespace ms::app
