#pragma once
// The world's preferences store, behind platform/prefs.h.
//
// Three maps by value type, read from <data-dir>/prefs.json on first use and written back by
// Save() (temporary file in the same folder, fsync, rename, so the old store or the new one
// survives a crash, never a torn file). A store that cannot be read is moved aside as
// prefs.json.bad-<unix time> with one line on standard error; the game then starts from an
// empty store. An empty data dir keeps everything in memory.
#include <map>
#include <string>

#include "engine/core/world.h"
#include "platform/json.h"

namespace ms::engine {

class PrefsStore : public Service {
 public:
  PrefsStore();  // data dir from World::Current().Options().dataDir
  explicit PrefsStore(std::string dataDir) : dataDir_(std::move(dataDir)) {}

  const std::string& DataDir() const { return dataDir_; }
  // <data-dir>/prefs.json ("" when in memory only).
  std::string FilePath() const;

  bool HasKey(const std::string& key);
  int GetInt(const std::string& key, int def);
  float GetFloat(const std::string& key, float def);
  std::string GetString(const std::string& key, const std::string& def);
  // A key holds one value: setting it under one type removes it from the others.
  void SetInt(const std::string& key, int v);
  void SetFloat(const std::string& key, float v);
  void SetString(const std::string& key, const std::string& v);
  void DeleteKey(const std::string& key);
  bool Save();

  // The store as it is written: {"int":{},"float":{},"string":{}}.
  Json ToJson();

 private:
  void EnsureLoaded();
  void Load();
  void MoveAside(const std::string& problem);

  std::string dataDir_;
  bool loaded_ = false;
  bool saveBlocked_ = false;  // the unreadable store could not be moved aside
  std::map<std::string, int> ints_;
  std::map<std::string, float> floats_;
  std::map<std::string, std::string> strings_;
};

}  // namespace ms::engine
