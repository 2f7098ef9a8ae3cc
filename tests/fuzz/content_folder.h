#pragma once
// For the content loaders' fuzz targets: a content folder that is the game's own content with
// one file replaced by the fuzz input, and a fresh world with the game registered on it, so a
// loader reads the input exactly as it reads an authored file (through Resources, from disk).
// The folder is made once per process under the temporary folder: every entry of the real
// content is a link to it, except the files replaced, which are written for each input.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/game_entry.h"
#include "engine/core/world.h"
#include "platform/json.h"

namespace fuzzcontent {

namespace fs = std::filesystem;

inline fs::path RealContent() {
  if (const char* env = std::getenv("MS_CONTENT_DIR"); env && *env) return fs::absolute(env);
#ifdef MS_SOURCE_CONTENT_DIR
  return MS_SOURCE_CONTENT_DIR;
#else
  return fs::absolute("content");
#endif
}

// Links every entry of `from` into `to`, except those on the way to a replaced file (made as
// real folders, their other entries linked in turn) and the replaced files themselves.
inline void Mirror(const fs::path& from, const fs::path& to, const std::vector<fs::path>& replaced,
                   const fs::path& rel = {}) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) {
    const fs::path r = rel / e.path().filename();
    bool onTheWay = false, isReplaced = false;
    for (const fs::path& p : replaced) {
      if (p == r) isReplaced = true;
      auto [a, b] = std::mismatch(r.begin(), r.end(), p.begin(), p.end());
      if (a == r.end() && b != p.end()) onTheWay = true;
    }
    if (isReplaced) continue;
    if (onTheWay) Mirror(e.path(), to / e.path().filename(), replaced, r);
    else fs::create_symlink(e.path(), to / e.path().filename());
  }
}

class Folder {
 public:
  // `replaced`: the content files (relative to the content root) the inputs stand for.
  explicit Folder(std::vector<fs::path> replaced) : replaced_(std::move(replaced)) {
    root_ = fs::temp_directory_path() / ("ms_fuzz_content_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    Mirror(RealContent(), root_, replaced_);
    // Until the first input, each replaced file holds its authored text.
    for (const fs::path& p : replaced_) fs::copy_file(RealContent() / p, root_ / p);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(size_t which, const std::uint8_t* data, size_t size) const {
    std::ofstream(root_ / replaced_.at(which), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // A fresh headless world on this folder (no data folder: nothing is saved), the game
  // registered on it.
  std::unique_ptr<ms::engine::World> NewWorld() const {
    ms::engine::WorldOptions o;
    o.contentDir = root_.string();
    o.headless = true;
    auto w = std::make_unique<ms::engine::World>(o);
    RegisterGame();
    return w;
  }

 private:
  std::vector<fs::path> replaced_;
  fs::path root_;
};

// Splits an input at its first line "----" into two parts (for targets that stand for two
// files); without that line the second part is absent.
inline bool Split(const std::uint8_t* data, size_t size, std::string& first, std::string& second) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t at = text.find("\n----\n");
  if (at == std::string::npos) {
    first = text;
    return false;
  }
  first = text.substr(0, at + 1);
  second = text.substr(at + 6);
  return true;
}

}  // namespace fuzzcontent

namespace fuzzcontent {

// Loads the input the way the game does: `load` (the loader alone, on a fresh world), then,
// when the loader took the input, the whole game scene built on it and a few frames run, so
// that every use of what was loaded sees it. A ContentError (a fault named with the file and
// the JSON path, which the game reports in one line and exits with status 2) is the only
// way out; anything else reaches the fuzzer.
template <class Load>
void Play(const Folder& folder, Load&& load, bool thenTheGame = true) {
  auto world = folder.NewWorld();
  try {
    load();
    if (!thenTheGame) return;
    world->LoadSceneNow("Main");
    for (int i = 0; i < 3; ++i) world->RunFrame(1.f / 30.f, 1.f / 30.f);
  } catch (const ms::ContentError&) {
  }
}

}  // namespace fuzzcontent
