/*
 * Builds the hand's data from JSON: Load pairs the document with its file path for error messages,
 * and Read fills a new object from it.
 */
#include "Scripts/Tools/Hand/ToolHandData.h"

#include "platform/resources.h"

namespace ms {

std::shared_ptr<const ToolHandData> ToolHandData::Load(const std::string& resourcePath) {
  const Json& json = Resources::LoadJson(resourcePath);
  return Read(JsonReader(json, Resources::FilePath(resourcePath)));
}

std::shared_ptr<const ToolHandData> ToolHandData::Read(const JsonReader& json) {
  auto d = std::make_shared<ToolHandData>();
  // The shop fields sit in the same JSON object as the paths, not under a key of their own.
  d->ReadShopFields(json);
  d->autoClick = UpgradePath::Read(json["autoClick"]);
  d->leavesPerClick = UpgradePath::Read(json["leavesPerClick"]);
  d->cooldown = UpgradePath::Read(json["cooldown"]);
  d->radius = UpgradePath::Read(json["radius"]);
  d->range = UpgradePath::Read(json["range"]);
  return d;
}

}  // namespace ms
