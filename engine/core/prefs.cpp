// The preferences store: loading, checking, moving a bad store aside, and the atomic flush.
#include "platform/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "engine/core/prefs_store.h"

namespace fs = std::filesystem;

namespace ms::engine {

namespace {

// The JSON number to store for a float: the shortest decimal that reads back as the same float
// (0.1f is written 0.1, not 0.10000000149011612), else the float's exact double.
double StoredFloat(float v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  if (res.ec == std::errc() && std::from_chars(buf, res.ptr, d).ec == std::errc() &&
      static_cast<float>(d) == v)
    return d;
  return static_cast<double>(v);
}

bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

PrefsStore::PrefsStore() : dataDir_(World::Current().Options().dataDir) {}

std::string PrefsStore::FilePath() const {
  return dataDir_.empty() ? std::string() : (fs::path(dataDir_) / "prefs.json").string();
}

void PrefsStore::EnsureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  if (!dataDir_.empty()) Load();
}

void PrefsStore::Load() {
  const std::string path = FilePath();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return;  // no store yet: all defaults
  try {
    Json j = ReadJsonFile(path);
    JsonReader root(j, path);
    if (!root.IsObject()) root.Fail("expected an object of \"int\", \"float\" and \"string\" maps");
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    std::map<std::string, std::string> strings;
    if (root.Has("int")) {
      JsonReader m = root["int"];
      for (const std::string& k : m.Keys()) ints[k] = m[k].Int();
    }
    if (root.Has("float")) {
      JsonReader m = root["float"];
      for (const std::string& k : m.Keys()) floats[k] = m[k].Float();
    }
    if (root.Has("string")) {
      JsonReader m = root["string"];
      for (const std::string& k : m.Keys()) strings[k] = m[k].String();
    }
    ints_ = std::move(ints);
    floats_ = std::move(floats);
    strings_ = std::move(strings);
  } catch (const ContentError& e) {
    MoveAside(e.what());
  }
}

void PrefsStore::MoveAside(const std::string& problem) {
  const std::string path = FilePath();
  std::string bad = path + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::error_code ec;
  for (int n = 1; fs::exists(fs::symlink_status(bad, ec)); ++n)
    bad = path + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
          std::to_string(n);
  if (std::rename(path.c_str(), bad.c_str()) == 0) {
    std::cerr << problem << "; moved aside as " << bad << ", starting from defaults\n";
  } else {
    // Leave it where it is and never write over it: the player's data stays on disk.
    std::cerr << problem << "; could not be moved aside (" << std::strerror(errno)
              << "), starting from defaults and saving nothing\n";
    saveBlocked_ = true;
  }
}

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

void PrefsStore::SetInt(const std::string& key, int v) {
  EnsureLoaded();
  floats_.erase(key);
  strings_.erase(key);
  ints_[key] = v;
}

void PrefsStore::SetFloat(const std::string& key, float v) {
  EnsureLoaded();
  ints_.erase(key);
  strings_.erase(key);
  floats_[key] = v;
}

void PrefsStore::SetString(const std::string& key, const std::string& v) {
  EnsureLoaded();
  ints_.erase(key);
  floats_.erase(key);
  strings_[key] = v;
}

void PrefsStore::DeleteKey(const std::string& key) {
  EnsureLoaded();
  ints_.erase(key);
  floats_.erase(key);
  strings_.erase(key);
}

Json PrefsStore::ToJson() {
  EnsureLoaded();
  Json j = {{"int", Json::object()}, {"float", Json::object()}, {"string", Json::object()}};
  for (auto& [k, v] : ints_) j["int"][k] = v;
  for (auto& [k, v] : floats_) j["float"][k] = StoredFloat(v);
  for (auto& [k, v] : strings_) j["string"][k] = v;
  return j;
}

bool PrefsStore::Save() {
  if (dataDir_.empty()) return true;
  const std::string path = FilePath();
  if (saveBlocked_) {
    std::cerr << path << ": not saved: the unreadable store there is kept as it is\n";
    return false;
  }
  std::string text = ToJson().dump() + "\n";
  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  if (ec) {
    std::cerr << dataDir_ << ": cannot create the data folder: " << ec.message() << "\n";
    return false;
  }
  const std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::cerr << tmp << ": cannot save preferences: " << std::strerror(errno) << "\n";
    return false;
  }
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  int err = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    std::cerr << path << ": cannot save preferences: " << std::strerror(err) << "\n";
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dir = ::open(dataDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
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
void SetInt(const std::string& key, int v) { Store().SetInt(key, v); }
void SetFloat(const std::string& key, float v) { Store().SetFloat(key, v); }
void SetString(const std::string& key, const std::string& v) { Store().SetString(key, v); }
void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
bool Save() { return Store().Save(); }
const std::string& DataDir() { return Store().DataDir(); }

}  // namespace ms::Prefs
