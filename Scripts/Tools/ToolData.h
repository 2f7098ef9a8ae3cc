#pragma once
// The authored data asset of a hand-held tool: its shop data (name, description, price, icon).
// The per-tool subclasses add the tool's upgrade paths. Assets are shared read-only.
#include <string>

#include "platform/json.h"
#include "platform/localization.h"

namespace ms {

struct ToolData {
  std::string toolName;                // authoring label
  LocalizedString toolNameLS;          // the displayed name
  std::string toolDescription;         // authoring label
  LocalizedString toolDescriptionLS;   // the displayed description
  int unlockCost = 0;                  // coins; not used for the hand, which is always owned
  std::string toolIcon;                // sprite name

  virtual ~ToolData() = default;

  // Reads the shop fields of a tool asset: "toolName", "toolNameLS", "toolDescription",
  // "toolDescriptionLS", "unlockCost" (0 or more), "toolIcon". Throws ContentError.
  void ReadShopFields(const JsonReader& json);
};

}  // namespace ms
