// Fuzz target: the bag tiers (content/Data/BagUpgrades.json), then the game scene started on
// them (the bag, its panel and the trash can's emptying rate read the tiers).
#include <cstddef>
#include <cstdint>

#include "Scripts/Tools/Bag/BagUpgrades.h"
#include "content_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzcontent::Folder folder({"Data/BagUpgrades.json"});
  folder.Write(0, data, size);
  fuzzcontent::Play(folder, [] { (void)ms::BagUpgrades::Load("Data/BagUpgrades"); });
  return 0;
}
