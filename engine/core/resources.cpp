// Content files: where the content root is, resource paths to file paths, and the per-world
// cache of parsed JSON assets.
#include "platform/resources.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "engine/core/world.h"

#ifndef MS_SOURCE_CONTENT_DIR
#define MS_SOURCE_CONTENT_DIR "content"
#endif

namespace fs = std::filesystem;

namespace ms::engine {
namespace {

class ResourceCache : public Service {
 public:
  ResourceCache() {
    root_ = World::Current().Options().contentDir;
    if (root_.empty()) {
      const char* env = std::getenv("MS_CONTENT_DIR");
      root_ = (env && *env) ? env : MS_SOURCE_CONTENT_DIR;
    }
  }
  const std::string& Root() const { return root_; }
  // Parsed files by resource path; nodes are stable, so references stay valid.
  std::unordered_map<std::string, Json> json;

 private:
  std::string root_;
};

ResourceCache& Cache() { return World::Current().Get<ResourceCache>(); }

}  // namespace
}  // namespace ms::engine

namespace ms::Resources {

const std::string& ContentRoot() { return engine::Cache().Root(); }

std::string FilePath(const std::string& resourcePath) {
  fs::path p = fs::path(ContentRoot()) / resourcePath;
  if (!fs::path(resourcePath).has_extension()) p += ".json";
  return p.string();
}

bool Exists(const std::string& resourcePath) {
  std::error_code ec;
  return fs::is_regular_file(FilePath(resourcePath), ec);
}

const Json& LoadJson(const std::string& resourcePath) {
  auto& cache = engine::Cache().json;
  auto it = cache.find(resourcePath);
  if (it != cache.end()) return it->second;
  // ReadJsonFile names the file in its ContentError; nothing is cached on failure.
  Json j = ReadJsonFile(FilePath(resourcePath));
  return cache.emplace(resourcePath, std::move(j)).first->second;
}

void Forget(const std::string& resourcePath) { engine::Cache().json.erase(resourcePath); }

}  // namespace ms::Resources
