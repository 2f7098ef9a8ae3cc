// Fuzz target: a level template (content/Levels/Level_1.json) read as the game reads it: its
// objects and components made, two frames run on it alone, then the game scene started on it.
#include <cstddef>
#include <cstdint>

#include "content_folder.h"
#include "platform/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzcontent::Folder folder({"Levels/Level_1.json"});
  folder.Write(0, data, size);
  fuzzcontent::Play(folder, [] {
    const ms::Template* t = ms::LoadTemplate("Levels/Level_1");
    if (!t) return;
    ms::Instantiate(*t, nullptr);
    for (int i = 0; i < 2; ++i) ms::engine::World::Current().RunFrame(1.f / 30.f, 1.f / 30.f);
  });
  return 0;
}
