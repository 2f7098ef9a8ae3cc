#pragma once
// The preferences store: int, float and string values by key, kept in
// <data-dir>/prefs.json as {"int":{...},"float":{...},"string":{...}}.
// Save() flushes atomically (temporary file, sync, rename). A store that cannot be read at
// start is moved aside as prefs.json.bad-<unix time> with one line on standard error, and the
// game starts from an empty store.
#include <string>

namespace ms::Prefs {

bool HasKey(const std::string& key);
int GetInt(const std::string& key, int def = 0);
float GetFloat(const std::string& key, float def = 0.f);
std::string GetString(const std::string& key, const std::string& def = "");
void SetInt(const std::string& key, int v);
void SetFloat(const std::string& key, float v);
void SetString(const std::string& key, const std::string& v);
void DeleteKey(const std::string& key);
// Writes the store to disk now. Returns false (with one line on standard error) on failure.
bool Save();
// The folder the store lives in (for files written beside it).
const std::string& DataDir();

}  // namespace ms::Prefs
