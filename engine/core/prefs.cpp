// The preferences store: loading, checking, moving a bad store aside, and the atomic flush.
#include "platform/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <vector>

#include "engine/core/prefs_store.h"
#include "engine/core/prefs_text.h"
#include "engine/core/safe_file.h"

namespace fs = std::filesystem;

namespace ms::engine {

namespace {

// The JSON number to store for a float: the shortest decimal that reads back as the same float
// (0.1f is written 0.1, not 0.10000000149011612), else the float's exact double.
double StoredFloat(float v) {
  char buf[32];
  // The decimal is read back as a double and narrowed, and is taken only when that gives v again.
  // NaN equals nothing, so it falls through to the plain cast.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  if (res.ec == std::errc() && std::from_chars(buf, res.ptr, d).ec == std::errc() &&
      static_cast<float>(d) == v)
    return d;
  return static_cast<double>(v);
}

}  // namespace

PrefsStore::PrefsStore() : dataDir_(World::Current().Options().dataDir) {}

std::string PrefsStore::FilePath() const {
  return dataDir_.empty() ? std::string() : (fs::path(dataDir_) / "prefs.json").string();
}

void PrefsStore::EnsureLoaded() {
  // The flag is set before the load, so a store that failed to load is not tried again on the next
  // call. Changed() runs for a memory-only store too, so Revision() starts above 0.
  if (loaded_) return;
  loaded_ = true;
  if (!dataDir_.empty()) Load();
  Changed();
}

void PrefsStore::Changed() {
  // One count for every store of the run: two stores (two worlds) never share a number.
  static std::atomic<std::uint64_t> revisions{0};
  revision_ = ++revisions;
}

std::uint64_t PrefsStore::Revision() {
  EnsureLoaded();
  return revision_;
}

// Ends in one of four ways: no file (defaults), a sound store, a store with some keys dropped, or
// one that is unusable as a whole and goes to MoveAside. A file that is there but cannot be read
// blocks saving instead.
void PrefsStore::Load() {
  const std::string path = FilePath();
  files::RemoveStaleTemporaries(path);
  files::RemoveStaleTemporaries(BackupPath());
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is missing still counts as
  // present here and is sorted out by the ENOENT check after the read.
  if (!fs::exists(fs::symlink_status(path, ec))) return;  // no store yet: all defaults
  std::string text, why;
  int err = 0;
  if (!files::ReadWhole(path, text, why, err)) {
    if (err == ENOENT) return;  // a link to a store not written yet
    // Never replaced: the player may fix the permission (or move the folder) and play on.
    Block(path + ": cannot be read (" + why + "); it is left as it is and nothing is saved this run",
          "the save file cannot be read");
    return;
  }
  std::vector<std::string> faults;
  StoreMaps maps;
  std::string unusable;
  // The text is parsed into local maps, so the members stay empty when the whole store is refused.
  if (!ReadStoreText(text, path, maps, faults, unusable)) {
    MoveAside(unusable);
    return;
  }
  ints_ = std::move(maps.ints);
  floats_ = std::move(maps.floats);
  strings_ = std::move(maps.strings);
  // Only a store without faults becomes the next backup. With faults lastGood_ stays empty, and
  // the next Save then leaves the existing backup file alone.
  if (faults.empty()) {
    lastGood_ = text;
    return;
  }

  std::string summary;
  // Names at most three faults and counts the rest: five faults give the first three and "and 2
  // more".
  for (size_t i = 0; i < faults.size() && i < 3; ++i) summary += (i ? "; " : "") + faults[i];
  if (faults.size() > 3) summary += "; and " + std::to_string(faults.size() - 3) + " more";
  const std::string bad =
      files::FreeName(path + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr))), "");
  std::string copyWhy;
  // A copy is written here, not a rename, because the sound values stay in use and the store stays
  // in place. The next Save writes over it without the dropped values, so the original text must
  // be on disk elsewhere first.
  if (files::WriteChecked(bad, text, copyWhy)) {
    std::cerr << path << ": " << summary << (faults.size() == 1 ? "; that value was" : "; those values were")
              << " dropped and every other one kept; the original is kept as " << bad << std::endl;
  } else {
    ::unlink(bad.c_str());
    // With no copy, a save would lose the dropped values for good, so saving is blocked. The sound
    // values already taken are still used in memory.
    Block(path + ": " + summary + "; the original could not be kept aside (" + copyWhy +
              "), so it is left as it is and nothing is saved this run",
          copyWhy);
  }
}

// The store before the last good save, when the store itself cannot be used: taken only when
// it is sound in every key.
bool PrefsStore::RestoreBackup() {
  std::string text, why;
  int err = 0;
  if (!files::ReadWhole(BackupPath(), text, why, err)) return false;
  std::vector<std::string> faults;
  StoreMaps maps;
  std::string unusable;
  // A single fault is enough to refuse the backup, unlike the main store, which loses just the
  // faulty keys.
  if (!ReadStoreText(text, BackupPath(), maps, faults, unusable) || !faults.empty()) return false;
  ints_ = std::move(maps.ints);
  floats_ = std::move(maps.floats);
  strings_ = std::move(maps.strings);
  // The restored text counts as the last good one, so a later Save with different content writes
  // it out again as the backup.
  lastGood_ = text;
  restoredFromBackup_ = true;
  return true;
}

std::string PrefsStore::BackupPath() const { return dataDir_.empty() ? std::string() : FilePath() + ".bak"; }

bool PrefsStore::RestoredFromBackup() {
  EnsureLoaded();
  return restoredFromBackup_;
}

// Prints the full line once and keeps the short problem for SaveProblem(). Nothing resets
// saveBlocked_, so Save and ImportProgress refuse for as long as this store object lives.
void PrefsStore::Block(const std::string& line, const std::string& problem) {
  std::cerr << line << std::endl;
  saveBlocked_ = true;
  problem_ = problem;
}

void PrefsStore::MoveAside(const std::string& problem) {
  const std::string path = FilePath();
  const std::string bad =
      files::FreeName(path + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr))), "");
  // The rename keeps the bad file's bytes and frees the store's path, so a later Save writes a new
  // file. The backup is tried only after that, and its values live in memory until that Save.
  if (std::rename(path.c_str(), bad.c_str()) == 0) {
    if (RestoreBackup())
      std::cerr << problem << "; moved aside as " << bad << "; the store before it (" << BackupPath()
                << ") is used instead" << std::endl;
    else
      std::cerr << problem << "; moved aside as " << bad << ", starting from defaults" << std::endl;
  } else {
    // Leave it where it is and never write over it: the player's data stays on disk.
    const int err = errno;
    // The backup is not tried on this path: the maps stay empty, and setters still work in memory
    // for this run.
    Block(problem + "; could not be moved aside (" + files::ErrorWords(err) +
              "), starting from defaults and saving nothing",
          files::ErrorWords(err));
  }
}

// Looks in all three maps whatever the type, so true does not promise a value from each getter:
// for a key stored as a float, GetInt still returns its default.
bool PrefsStore::HasKey(const std::string& key) {
  EnsureLoaded();
  return ints_.count(key) || floats_.count(key) || strings_.count(key);
}

int PrefsStore::GetInt(const std::string& key, int def) {
  EnsureLoaded();
  auto it = ints_.find(key);
  return it == ints_.end() ? def : it->second;
}

float PrefsStore::GetFloat(const std::string& key, float def) {
  EnsureLoaded();
  auto it = floats_.find(key);
  return it == floats_.end() ? def : it->second;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) {
  EnsureLoaded();
  auto it = strings_.find(key);
  return it == strings_.end() ? def : it->second;
}

// The key is erased from the other two maps so that it is written under one type only. The
// revision moves even when v equals the value already stored.
void PrefsStore::SetInt(const std::string& key, int v) {
  EnsureLoaded();
  floats_.erase(key);
  strings_.erase(key);
  ints_[key] = v;
  Changed();
}

void PrefsStore::SetFloat(const std::string& key, float v) {
  EnsureLoaded();
  ints_.erase(key);
  strings_.erase(key);
  floats_[key] = v;
  Changed();
}

void PrefsStore::SetString(const std::string& key, const std::string& v) {
  EnsureLoaded();
  ints_.erase(key);
  floats_.erase(key);
  strings_[key] = v;
  Changed();
}

// The revision moves even when the key was not there.
void PrefsStore::DeleteKey(const std::string& key) {
  EnsureLoaded();
  ints_.erase(key);
  floats_.erase(key);
  strings_.erase(key);
  Changed();
}

// The maps are walked in key order, so equal contents give equal text. Save depends on this when
// it compares the new text with lastGood_.
Json PrefsStore::ToJson() {
  EnsureLoaded();
  Json j = {{"int", Json::object()}, {"float", Json::object()}, {"string", Json::object()}};
  for (auto& [k, v] : ints_) j["int"][k] = v;
  for (auto& [k, v] : floats_) j["float"][k] = StoredFloat(v);
  for (auto& [k, v] : strings_) j["string"][k] = v;
  return j;
}

bool PrefsStore::Save() {
  // A memory-only store has nothing to write and reports success.
  if (dataDir_.empty()) return true;
  EnsureLoaded();
  if (saveBlocked_) return false;  // said once, when the store was found
  const std::string path = FilePath();
  std::string why;
  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  if (ec) {
    why = files::ErrorWords(ec.value());
  } else {
    const std::string text = ToJson().dump() + "\n";
    // The store as it was before this save becomes the backup, by the same atomic rule. A
    // backup that cannot be written does not stop the save itself.
    std::string bakWhy;
    // An unchanged store must not replace the backup, or the two files would become the same.
    // Saving A, then B, then B again leaves the backup at A, because the third save finds
    // lastGood_ equal to its text.
    if (!lastGood_.empty() && lastGood_ != text && !files::WriteAtomic(BackupPath(), lastGood_, bakWhy)) {
      const std::string line = BackupPath() + ": cannot keep the backup: " + bakWhy;
      if (line != lastReported_) std::cerr << line << std::endl;
      lastReported_ = line;
    }
    if (files::WriteAtomic(path, text, why)) {
      problem_.clear();
      // Cleared only when the backup gave no trouble either; otherwise a backup that fails on
      // every save would be printed each time.
      if (bakWhy.empty()) lastReported_.clear();
      // Moves on only after the write succeeded, so after a failed save the next backup is still
      // the text last known good.
      lastGood_ = text;
      return true;
    }
  }
  problem_ = why;
  // ec is set only by the folder step, so it tells which of the two failures to name.
  const std::string line = (ec ? dataDir_ + ": cannot create the data folder: " : path + ": cannot save preferences: ") + why;
  if (line != lastReported_) std::cerr << line << std::endl;
  lastReported_ = line;
  return false;
}

// Writes the values in memory, unsaved changes included. It does not look at saveBlocked_, so
// progress can be exported even when the store itself cannot be saved.
bool PrefsStore::ExportProgress(const std::string& file, std::string& why) {
  Json doc = {{kProgressTag, 1}};
  const Json store = ToJson();
  for (auto& [k, v] : store.items()) doc[k] = v;
  if (!files::WriteAtomic(file, doc.dump(1) + "\n", why)) {
    why = file + ": cannot be written: " + why;
    return false;
  }
  return true;
}

bool PrefsStore::ImportProgress(const std::string& file, std::string& why) {
  EnsureLoaded();
  // An import goes straight to disk, so it needs a folder and a store that may be written.
  if (dataDir_.empty() || saveBlocked_) {
    why = dataDir_.empty() ? "progress is not kept in this game" : "the store here cannot be written";
    return false;
  }
  std::string text;
  int err = 0;
  if (!files::ReadWhole(file, text, why, err)) {
    why = file + ": cannot be read: " + why;
    return false;
  }
  StoreMaps maps;
  if (!ReadProgressText(text, file, maps, why)) return false;
  // The progress there now is kept first; if it cannot be, nothing changes.
  const std::string before = ToJson().dump() + "\n";
  // The backup is made from memory and not from the file, so changes not saved yet are kept in it
  // too.
  if (!files::WriteAtomic(BackupPath(), before, why)) {
    why = BackupPath() + ": the progress there now cannot be kept: " + why;
    return false;
  }
  // Built from the incoming maps while the members still hold the old progress, so a failed write
  // leaves the running game as it was. The form matches Save's text exactly: a Save right after
  // the import finds nothing changed and leaves the old progress in the backup.
  Json j = {{"int", Json::object()}, {"float", Json::object()}, {"string", Json::object()}};
  for (auto& [k, v] : maps.ints) j["int"][k] = v;
  for (auto& [k, v] : maps.floats) j["float"][k] = StoredFloat(v);
  for (auto& [k, v] : maps.strings) j["string"][k] = v;
  const std::string now = j.dump() + "\n";
  if (!files::WriteAtomic(FilePath(), now, why)) {
    why = FilePath() + ": cannot be written: " + why;
    return false;
  }
  ints_ = std::move(maps.ints);
  floats_ = std::move(maps.floats);
  strings_ = std::move(maps.strings);
  lastGood_ = now;
  problem_.clear();
  Changed();
  return true;
}

// Loads first, because a problem that blocks saving is found during the load.
const std::string& PrefsStore::SaveProblem() {
  EnsureLoaded();
  return problem_;
}

bool PrefsStore::KeepAside(const std::string& base, const std::string& suffix, const std::string& text,
                           std::string& keptPath, std::string& why) {
  if (dataDir_.empty()) {
    why = "no data folder";
    return false;
  }
  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  // The folder error is not checked on its own: without a folder the write below fails and fills
  // why.
  const std::string path = files::FreeName((fs::path(dataDir_) / base).string(), suffix);
  if (!files::WriteChecked(path, text, why)) {
    ::unlink(path.c_str());
    return false;
  }
  // Set only on success; a failed write has its partial file removed and leaves keptPath as it
  // was.
  keptPath = path;
  return true;
}

}  // namespace ms::engine

namespace ms::Prefs {

namespace {
engine::PrefsStore& Store() { return engine::World::Current().Get<engine::PrefsStore>(); }
}  // namespace

bool HasKey(const std::string& key) { return Store().HasKey(key); }
int GetInt(const std::string& key, int def) { return Store().GetInt(key, def); }
float GetFloat(const std::string& key, float def) { return Store().GetFloat(key, def); }
std::string GetString(const std::string& key, const std::string& def) {
  return Store().GetString(key, def);
}
std::uint64_t Revision() { return Store().Revision(); }
void SetInt(const std::string& key, int v) { Store().SetInt(key, v); }
void SetFloat(const std::string& key, float v) { Store().SetFloat(key, v); }
void SetString(const std::string& key, const std::string& v) { Store().SetString(key, v); }
void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
bool Save() { return Store().Save(); }
std::string SaveProblem() { return Store().SaveProblem(); }
bool RestoredFromBackup() { return Store().RestoredFromBackup(); }
bool KeepAside(const std::string& base, const std::string& suffix, const std::string& text, std::string& keptPath,
               std::string& why) {
  return Store().KeepAside(base, suffix, text, keptPath, why);
}
const std::string& DataDir() { return Store().DataDir(); }
bool ExportProgress(const std::string& file, std::string& why) { return Store().ExportProgress(file, why); }
// Reads the file without going through the store, so the current progress is not touched. Only the
// string map is searched: a missing key, or one held as a number, succeeds with an empty value,
// just like a stored empty string.
bool ReadProgress(const std::string& file, const std::string& key, std::string& value, std::string& why) {
  std::string text;
  int err = 0;
  if (!engine::files::ReadWhole(file, text, why, err)) {
    why = file + ": cannot be read: " + why;
    return false;
  }
  engine::StoreMaps maps;
  if (!engine::ReadProgressText(text, file, maps, why)) return false;
  auto it = maps.strings.find(key);
  value = it != maps.strings.end() ? it->second : std::string();
  return true;
}
bool ImportProgress(const std::string& file, std::string& why) { return Store().ImportProgress(file, why); }

}  // namespace ms::Prefs
