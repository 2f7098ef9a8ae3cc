#pragma once
// The world's preferences store, behind platform/prefs.h.
//
// Three maps by value type, read from <data-dir>/prefs.json on first use and written back by
// Save() (files::WriteAtomic: the old store or the new one survives a crash, never a torn
// file). What happens to a store that cannot be used is written in platform/prefs.h. An
// empty data dir keeps everything in memory.
#include <cstdint>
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
  // Changes whenever a value may have changed (platform/prefs.h).
  std::uint64_t Revision();
  int GetInt(const std::string& key, int def);
  float GetFloat(const std::string& key, float def);
  std::string GetString(const std::string& key, const std::string& def);
  // A key holds one value: setting it under one type removes it from the others.
  void SetInt(const std::string& key, int v);
  void SetFloat(const std::string& key, float v);
  void SetString(const std::string& key, const std::string& v);
  void DeleteKey(const std::string& key);
  bool Save();
  const std::string& SaveProblem();
  // <data-dir>/prefs.json.bak: the store before the last good save.
  std::string BackupPath() const;
  bool RestoredFromBackup();
  bool KeepAside(const std::string& base, const std::string& suffix, const std::string& text,
                 std::string& keptPath, std::string& why);

  // The store as it is written: {"int":{},"float":{},"string":{}}.
  Json ToJson();

  // Moving progress (platform/prefs.h).
  bool ExportProgress(const std::string& file, std::string& why);
  bool ImportProgress(const std::string& file, std::string& why);

 private:
  void EnsureLoaded();
  void Load();
  void Changed();
  void MoveAside(const std::string& problem);
  bool RestoreBackup();
  void Block(const std::string& line, const std::string& problem);

  std::string dataDir_;
  bool loaded_ = false;
  bool saveBlocked_ = false;  // the stored file is kept as it is: nothing is saved this run
  std::string problem_;       // SaveProblem()
  std::string lastReported_;  // the last failure line printed (a repeat is not printed again)
  std::string lastGood_;      // the store's text as last read sound or written: the next backup
  bool restoredFromBackup_ = false;
  std::uint64_t revision_ = 0;
  std::map<std::string, int> ints_;
  std::map<std::string, float> floats_;
  std::map<std::string, std::string> strings_;
};

}  // namespace ms::engine
