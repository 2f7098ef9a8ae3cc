/*
 * Loads the rake's JSON asset, wraps it in a reader that knows its file path, and fills a data
 * object with the shop fields followed by the three upgrade paths.
 */
#include "Scripts/Tools/Rake/ToolRakeData.h"

#include "platform/resources.h"

namespace ms {

std::shared_ptr<const ToolRakeData> ToolRakeData::Load(const std::string& resourcePath) {
  const Json& json = Resources::LoadJson(resourcePath);
  return Read(JsonReader(json, Resources::FilePath(resourcePath)));
}

std::shared_ptr<const ToolRakeData> ToolRakeData::Read(const JsonReader& json) {
  auto d = std::make_shared<ToolRakeData>();
  d->ReadShopFields(json);
  d->rakeRadius = UpgradePath::Read(json["rakeRadius"]);
  d->pullForce = UpgradePath::Read(json["pullForce"]);
  d->maxAimDistance = UpgradePath::Read(json["maxAimDistance"]);
  return d;
}

}  // namespace ms
