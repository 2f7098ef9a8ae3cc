#pragma once
// The hand vacuum's data asset (Data/Tools/Hand.json): the shop fields and its upgrade paths, in order.
#include <memory>
#include <string>

#include "Scripts/Tools/ToolData.h"
#include "Scripts/Tools/UpgradePath.h"

namespace ms {

struct ToolHandData : ToolData {
  UpgradePath autoClick;
  UpgradePath leavesPerClick;
  UpgradePath cooldown;
  UpgradePath radius;
  UpgradePath range;

  // Reads and checks the asset at a resource path ("Data/Tools/Hand"): every path must be there.
  // Throws ContentError naming the file and the JSON path.
  static std::shared_ptr<const ToolHandData> Load(const std::string& resourcePath);
  static std::shared_ptr<const ToolHandData> Read(const JsonReader& json);
};

}  // namespace ms
