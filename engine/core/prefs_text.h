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

}  // namespace ms::engine
