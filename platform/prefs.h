#pragma once
// The preferences store: int, float and string values by key, kept in
// <data-dir>/prefs.json as {"int":{...},"float":{...},"string":{...}}.
// Save() flushes atomically (a temporary file of its own, sync, rename; a linked prefs.json is
// written where the link points). Nothing the player had is ever lost at start:
//  - a store that is not JSON is moved aside as prefs.json.bad-<unix time> and the game starts
//    from an empty store;
//  - a store that is JSON keeps every sound key; keys of the wrong type are dropped, and a
//    full copy of the original is kept as prefs.json.bad-<unix time> first;
//  - a store that cannot be read (no permission, a folder in its place) is left as it is and
//    nothing is saved this run.
// Each of these says so in one line on standard error. Each good save first keeps the store as
// it was before it as prefs.json.bak (by the same atomic rule); a store that is not JSON is
// replaced by that backup when the backup is sound in every key.
#include <cstdint>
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
// A number that changes whenever a value of the store may have changed (a value set or
// deleted, the store read from disk or imported), and that no other store of the run has
// had: a copy of a value taken together with it is still the value while it is unchanged.
std::uint64_t Revision();
// Writes the store to disk now. Returns false (with one line on standard error when the
// problem is new) on failure; the values stay in memory and the next Save() tries again.
bool Save();
// Why the store is not being saved, in a few words ("disk full", "no permission to write"),
// or "" while saves succeed. Set by a failed Save() and cleared by the next good one; set
// from the start when the stored file could not be read and is kept as it is.
std::string SaveProblem();
// True when this run's store came from prefs.json.bak because prefs.json could not be used.
bool RestoredFromBackup();
// Writes `text` as a new file beside the store, named `base` + `suffix` (or with "-1", "-2",
// ... before the suffix when that name is taken), in full: it is read back to check. On
// success `keptPath` is where it lies; false, with `why` in a few words, when it could not be
// kept. False too when the store lives in memory only.
bool KeepAside(const std::string& base, const std::string& suffix, const std::string& text,
               std::string& keptPath, std::string& why);
// The folder the store lives in (for files written beside it).
const std::string& DataDir();

// Moving progress. A progress file holds the store's keys with a mark:
// {"maplesweepProgress":1,"int":{...},"float":{...},"string":{...}}.
// Writes the store as it is now to `file` (by the atomic rule); false with `why` in one line.
bool ExportProgress(const std::string& file, std::string& why);
// Reads a progress file with the store's rules, every key sound; `value` is its string under
// `key` ("" when it has none). False with `why` (file, JSON path, what is wrong).
bool ReadProgress(const std::string& file, const std::string& key, std::string& value, std::string& why);
// Replaces the store by a progress file: the file is read and checked again, the store as it
// is now kept as prefs.json.bak, then the new one written by the atomic rule and taken in
// memory. False with `why`, and nothing changed, when any step fails.
bool ImportProgress(const std::string& file, std::string& why);

}  // namespace ms::Prefs
