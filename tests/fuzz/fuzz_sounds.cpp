// Fuzz target: the sound table (content/Data/Sounds.json: the clips of each sound and the
// music), then the game scene started on it.
#include <cstddef>
#include <cstdint>

#include "Scripts/Audio/AudioManager.h"
#include "content_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzcontent::Folder folder({"Data/Sounds.json"});
  folder.Write(0, data, size);
  fuzzcontent::Play(folder, [] { (void)ms::SoundTable::Load("Data/Sounds"); });
  return 0;
}
