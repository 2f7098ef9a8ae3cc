/*
 * Loads the JSON asset, wraps it in a reader that knows its file path, and fills a data object
 * with the shop fields followed by the three upgrade paths, handed out as const.
 */
#include "Scripts/Tools/LeafBlower/ToolLeafBlowerData.h"

#include "platform/resources.h"

namespace ms {

std::shared_ptr<const ToolLeafBlowerData> ToolLeafBlowerData::Load(const std::string& resourcePath) {
  const Json& json = Resources::LoadJson(resourcePath);
  return Read(JsonReader(json, Resources::FilePath(resourcePath)));
}

std::shared_ptr<const ToolLeafBlowerData> ToolLeafBlowerData::Read(const JsonReader& json) {
  auto d = std::make_shared<ToolLeafBlowerData>();
  d->ReadShopFields(json);
  d->blowForce = UpgradePath::Read(json["blowForce"]);
  d->blowRadius = UpgradePath::Read(json["blowRadius"]);
  d->blowAngle = UpgradePath::Read(json["blowAngle"]);
  return d;
}

}  // namespace ms
