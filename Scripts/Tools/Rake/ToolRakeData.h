#pragma once
// The rake's data asset (Data/Tools/Rake.json): the shop fields and its upgrade paths, in order.
#include <memory>
#include <string>

#include "Scripts/Tools/ToolData.h"
#include "Scripts/Tools/UpgradePath.h"

namespace ms {

struct ToolRakeData : ToolData {
  UpgradePath rakeRadius;
  UpgradePath pullForce;
  UpgradePath maxAimDistance;

  // Reads and checks the asset at a resource path ("Data/Tools/Rake"): every path must be there.
  // Throws ContentError naming the file and the JSON path.
  static std::shared_ptr<const ToolRakeData> Load(const std::string& resourcePath);
  static std::shared_ptr<const ToolRakeData> Read(const JsonReader& json);
};

}  // namespace ms
