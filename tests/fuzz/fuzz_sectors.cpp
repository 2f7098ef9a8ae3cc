// Fuzz target: the sector data (content/Data/Sectors.json: names, leaf counts, rewards), then
// the game scene started on it (the levels' sectors, their panels and rewards).
#include <cstddef>
#include <cstdint>

#include "Scripts/Sectors/Sectors/SectorData.h"
#include "content_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzcontent::Folder folder({"Data/Sectors.json"});
  folder.Write(0, data, size);
  fuzzcontent::Play(folder, [] { (void)ms::SectorData::LoadAll("Data/Sectors"); });
  return 0;
}
