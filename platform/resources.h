#pragma once
// Authored content under content/: JSON data assets, and the content root.
#include <string>

#include "platform/json.h"

namespace ms::Resources {

// The content root folder (--content, else the installed or source content/).
const std::string& ContentRoot();
// The full file path of a resource path ("Data/BagUpgrades" -> <root>/Data/BagUpgrades.json
// when given without extension).
std::string FilePath(const std::string& resourcePath);
bool Exists(const std::string& resourcePath);
// Reads content/<path>.json (cached); throws ContentError when missing or malformed.
const Json& LoadJson(const std::string& resourcePath);
// Drops the cached parse of a file (references to it become invalid), as for a level file read
// ahead that the game then did not open: the next LoadJson reads the file again.
void Forget(const std::string& resourcePath);

}  // namespace ms::Resources
