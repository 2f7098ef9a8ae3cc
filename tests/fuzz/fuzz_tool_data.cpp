// Fuzz target: the tool data (content/Data/Tools/Hand.json, Rake.json, Blower.json): the input
// stands for all three files, each read by its own loader, then the game scene started on them
// (the shop, the upgrade windows and the tools take their prices and upgrade paths).
#include <cstddef>
#include <cstdint>

#include "Scripts/Tools/Hand/ToolHandData.h"
#include "Scripts/Tools/LeafBlower/ToolLeafBlowerData.h"
#include "Scripts/Tools/Rake/ToolRakeData.h"
#include "content_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzcontent::Folder folder({"Data/Tools/Hand.json", "Data/Tools/Rake.json", "Data/Tools/Blower.json"});
  for (size_t i = 0; i < 3; ++i) folder.Write(i, data, size);
  fuzzcontent::Play(folder, [] {
    (void)ms::ToolHandData::Load("Data/Tools/Hand");
    (void)ms::ToolRakeData::Load("Data/Tools/Rake");
    (void)ms::ToolLeafBlowerData::Load("Data/Tools/Blower");
  });
  return 0;
}
