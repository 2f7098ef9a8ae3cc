#pragma once
// One step of an upgrade path: the price of reaching it from the step before (not read for
// the first step) and the tool parameter while it is in force.
namespace ms {

struct UpgradeTier {
  int cost = 0;     // coins
  float value = 0;  // the tool parameter
};

}  // namespace ms
