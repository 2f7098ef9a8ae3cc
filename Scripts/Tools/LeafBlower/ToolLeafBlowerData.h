#pragma once
// The leaf blower's data asset (Data/Tools/Blower.json): the shop fields and its upgrade paths, in order.
#include <memory>
#include <string>

#include "Scripts/Tools/ToolData.h"
#include "Scripts/Tools/UpgradePath.h"

namespace ms {

struct ToolLeafBlowerData : ToolData {
  UpgradePath blowForce;
  UpgradePath blowRadius;
  UpgradePath blowAngle;

  // Reads and checks the asset at a resource path ("Data/Tools/Blower"): every path must be there.
  // Throws ContentError naming the file and the JSON path.
  static std::shared_ptr<const ToolLeafBlowerData> Load(const std::string& resourcePath);
  static std::shared_ptr<const ToolLeafBlowerData> Read(const JsonReader& json);
};

}  // namespace ms
