// Fuzz target: a prefab (content/Prefabs/StationaryVacuum.json; the seeds hold every authored
// prefab) made into the scene twice and run for two frames, then the game scene started with
// it in its levels.
#include <cstddef>
#include <cstdint>

#include "content_folder.h"
#include "platform/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzcontent::Folder folder({"Prefabs/StationaryVacuum.json"});
  folder.Write(0, data, size);
  fuzzcontent::Play(folder, [] {
    const ms::Template* t = ms::LoadTemplate("Prefabs/StationaryVacuum");
    if (!t) return;
    ms::Instantiate(*t, ms::Vec3(0), ms::Quat(1, 0, 0, 0));
    ms::Instantiate(*t, nullptr);
    for (int i = 0; i < 2; ++i) ms::engine::World::Current().RunFrame(1.f / 30.f, 1.f / 30.f);
  });
  return 0;
}
