/*
 * Fills the shop fields common to tool assets, before the subclasses read their upgrade paths.
 */
#include "Scripts/Tools/ToolData.h"

namespace ms {

void ToolData::ReadShopFields(const JsonReader& json) {
  toolName = json.String("toolName", "");
  toolNameLS.term = json["toolNameLS"].String();
  toolDescription = json.String("toolDescription", "");
  toolDescriptionLS.term = json["toolDescriptionLS"].String();
  // Kept as a reader so that Fail can report the price's own place.
  const JsonReader cost = json["unlockCost"];
  unlockCost = cost.Int();
  if (unlockCost < 0) cost.Fail("expected a price of 0 or more");
  toolIcon = json.String("toolIcon", "");
}

}  // namespace ms
