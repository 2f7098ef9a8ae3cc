/*
 * Forwards offers of files and requests for them to the current world's PlayerFilesService, looked
 * up on each call.
 */
#include "engine/core/player_files.h"

namespace ms::PlayerFiles {

Handed Offer(const std::string& path, const std::string& name, std::string& why) {
  return engine::World::Current().Get<engine::PlayerFilesService>().Offer(path, name, why);
}

bool Ask(const std::string& accept) { return engine::World::Current().Get<engine::PlayerFilesService>().Ask(accept); }

}  // namespace ms::PlayerFiles
