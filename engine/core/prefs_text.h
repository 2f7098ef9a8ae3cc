#pragma once
// The text of a preferences store, read into its three maps without touching a file or a
// world, so the rules are one function (the store uses it; so does its fuzz target).
#include <map>
#include <string>
#include <vector>

namespace ms::engine {

struct StoreMaps {
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  std::map<std::string, std::string> strings;
};

// False, with `unusable` saying why in one line's words ("<path>: /: not valid JSON: ..."),
// when the text is not a JSON object of maps (or nests too deep). Otherwise true, with every
// sound key in `out` and every dropped one (a value of the wrong type, a map that is not an
// object) named in `faults` as "/float/LookSensitivity: expected a number, found null".
bool ReadStoreText(const std::string& text, const std::string& path, StoreMaps& out,
                   std::vector<std::string>& faults, std::string& unusable);

// A progress file (moving progress between machines): the store's three maps with a mark,
// {"maplesweepProgress":1,"int":{...},"float":{...},"string":{...}}.
inline constexpr const char* kProgressTag = "maplesweepProgress";
// Reads a progress file's text with the store's rules, strictly: false with `why` in one line
// ("<path>: /float/MusicVolume: expected a number, found null") when it is not a progress file
// or any key is not sound.
bool ReadProgressText(const std::string& text, const std::string& path, StoreMaps& out, std::string& why);

}  // namespace ms::engine
