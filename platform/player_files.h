#pragma once
// Files the game hands to the player or asks the player for, wherever the game runs: on the
// desktop a file the game writes stays where it was written (the player is told the path) and
// a file to read is dropped onto the window; in the browser the page downloads a file to the
// player's device and asks for one with the browser's file picker.
#include <string>

namespace ms::PlayerFiles {

// How the player got a file the game handed over.
enum class Handed {
  Failed,      // the player has nothing; `why` says what went wrong
  InPlace,     // the file is where the game wrote it (say its path)
  Downloaded,  // the player's device received a copy under the name given
};

// Hands the file the game wrote at `path` to the player, named `name` (a file name, no folder).
Handed Offer(const std::string& path, const std::string& name, std::string& why);

// Asks the player to choose a file (`accept`: the kinds offered, as ".json,application/json").
// True when the question was put: the chosen file then reaches the game as a file dropped onto
// the window (Input::FileDropped), on a later frame, or never when the player cancels. False
// where there is no way to ask (the desktop: the player drops the file instead).
bool Ask(const std::string& accept);

}  // namespace ms::PlayerFiles
