#pragma once
// The front end's side of platform/player_files.h. A world hands files over in place and has no
// way to ask for one until a front end says otherwise (the browser's page downloads and picks).
#include <functional>
#include <string>

#include "engine/core/world.h"
#include "platform/player_files.h"

namespace ms::engine {

class PlayerFilesService : public Service {
 public:
  using Offerer = std::function<PlayerFiles::Handed(const std::string& path, const std::string& name, std::string& why)>;
  using Asker = std::function<bool(const std::string& accept)>;
  void SetOfferer(Offerer f) { offer_ = std::move(f); }
  void SetAsker(Asker f) { ask_ = std::move(f); }

  PlayerFiles::Handed Offer(const std::string& path, const std::string& name, std::string& why) {
    return offer_ ? offer_(path, name, why) : PlayerFiles::Handed::InPlace;
  }
  bool Ask(const std::string& accept) { return ask_ && ask_(accept); }

 private:
  Offerer offer_;
  Asker ask_;
};

}  // namespace ms::engine
