// Fuzz target: the game scene's values (content/Data/Scene.json: the number of levels, the
// auto-save interval, the level folder, the sector panels' timing and the respawn threshold),
// read as the game scene is built on them and run for a few frames.
#include <cstddef>
#include <cstdint>

#include "content_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzcontent::Folder folder({"Data/Scene.json"});
  folder.Write(0, data, size);
  fuzzcontent::Play(folder, [] {});
  return 0;
}
