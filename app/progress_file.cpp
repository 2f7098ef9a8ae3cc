/*
 * Copies a player's stored preferences between prefs.json and a portable JSON file marked by a tag
 * key. In both directions the source is read whole, parsed by ReadStoreText into StoreMaps and
 * written again from those maps through MapsJson, so the output is rebuilt rather than copied byte
 * for byte. Import runs its checks first, then asks, then writes the backup, and replaces the
 * store last, so a refusal or failure before that last step leaves the store as it was.
 */
#include "app/progress_file.h"

#include <filesystem>
#include <istream>
#include <ostream>
#include <vector>

#include "Scripts/Save/SaveData.h"
#include "engine/core/prefs_text.h"
#include "engine/core/safe_file.h"
#include "platform/json.h"

namespace ms::app {

namespace {

namespace fs = std::filesystem;
// Marks a file as exported progress. Export writes it with the value 1; import tests only that the
// key is there.
constexpr const char* kTag = "maplesweepProgress";
// The string entry that import reads as the save record. A file without it is accepted with no
// record check.
constexpr const char* kRecordKey = "MyGameSaveData";

Json MapsJson(const engine::StoreMaps& m) {
  // The three sections are there even when empty. Widening a float to double is exact, so no value
  // changes on the way out.
  Json j = {{"int", Json::object()}, {"float", Json::object()}, {"string", Json::object()}};
  for (auto& [k, v] : m.ints) j["int"][k] = v;
  for (auto& [k, v] : m.floats) j["float"][k] = static_cast<double>(v);
  for (auto& [k, v] : m.strings) j["string"][k] = v;
  return j;
}

}  // namespace

int ExportProgress(const std::string& dataDir, const std::string& file, std::ostream& out, std::ostream& err) {
  const std::string store = (fs::path(dataDir) / "prefs.json").string();
  std::string text, why;
  int e = 0;
  if (!engine::files::ReadWhole(store, text, why, e)) {
    err << "maplesweep: --export-save: " << store << ": " << (e == ENOENT ? "no saved progress here" : why) << std::endl;
    return 2;
  }
  engine::StoreMaps maps;
  std::vector<std::string> faults;
  std::string unusable;
  // Only a store that cannot be used at all stops an export. Import is stricter and refuses a file
  // over a single entry in `faults`.
  if (!engine::ReadStoreText(text, store, maps, faults, unusable)) {
    err << "maplesweep: --export-save: " << unusable << std::endl;
    return 2;
  }
  Json j = MapsJson(maps);
  Json doc = {{kTag, 1}};
  // The sections go beside the tag, not under it. Json sorts its keys, so the tag ends up between
  // "int" and "string" in the file; import finds it by name, not by position.
  for (auto& [k, v] : j.items()) doc[k] = v;
  if (!engine::files::WriteAtomic(file, doc.dump(1) + "\n", why)) {
    err << "maplesweep: --export-save: " << file << ": cannot be written: " << why << std::endl;
    return 2;
  }
  out << "maplesweep: progress exported to " << file << std::endl;
  return 0;
}

int ImportProgress(const std::string& dataDir, const std::string& file, int totalLevels, bool yes,
                   std::istream& in, std::ostream& out, std::ostream& err) {
  std::string text, why;
  int e = 0;
  if (!engine::files::ReadWhole(file, text, why, e)) {
    err << "maplesweep: --import-save: " << file << ": cannot be read: " << why << std::endl;
    return 2;
  }
  // The same rules as loading: every key sound, and the save record without a fault.
  Json doc;
  try {
    doc = ParseJsonText(text, file);
  } catch (const ContentError& ce) {
    err << "maplesweep: --import-save: " << ce.what() << std::endl;
    return 2;
  }
  if (!doc.is_object() || !doc.contains(kTag)) {
    err << "maplesweep: --import-save: " << file << ": /: not a progress file (no \"" << kTag << "\")" << std::endl;
    return 2;
  }
  // What remains after this has the shape of a plain store, which is what ReadStoreText is given
  // below.
  doc.erase(kTag);
  engine::StoreMaps maps;
  std::vector<std::string> faults;
  std::string unusable;
  if (!engine::ReadStoreText(doc.dump(), file, maps, faults, unusable) || !faults.empty()) {
    err << "maplesweep: --import-save: " << (unusable.empty() ? file + ": " + faults.front() : unusable) << std::endl;
    return 2;
  }
  if (auto it = maps.strings.find(kRecordKey); it != maps.strings.end()) {
    SaveText::ReadReport report;
    SaveText::Read(it->second, totalLevels, report);
    if (!report.Sound()) {
      err << "maplesweep: --import-save: " << file << ": /string/" << kRecordKey << ": " << report.Summary() << std::endl;
      return 2;
    }
  }

  const std::string store = (fs::path(dataDir) / "prefs.json").string();
  std::string current;
  const bool hasCurrent = engine::files::ReadWhole(store, current, why, e);
  // ENOENT means there is no progress here yet, so neither the question nor the backup is needed.
  // Any other read error stops the import, because the present store could not be backed up.
  if (!hasCurrent && e != ENOENT) {
    err << "maplesweep: --import-save: " << store << ": cannot be read (" << why << "); nothing changed" << std::endl;
    return 2;
  }
  if (hasCurrent && !yes) {
    out << "Replace the progress in " << dataDir << " with " << file << "? The progress there now is kept as "
        << "prefs.json.bak. [y/N] " << std::flush;
    std::string answer;
    // Only these exact answers agree; "Yes" or "y " with a trailing space declines. Declining is a
    // normal end, hence status 0.
    if (!std::getline(in, answer) || !(answer == "y" || answer == "Y" || answer == "yes")) {
      out << "\nmaplesweep: nothing changed" << std::endl;
      return 0;
    }
  }
  // Must come before the store is replaced, and a failure here stops the import. It writes the
  // text read earlier, and a later import writes over the same .bak.
  if (hasCurrent && !engine::files::WriteAtomic(store + ".bak", current, why)) {
    err << "maplesweep: --import-save: " << store << ".bak: the progress there now cannot be kept (" << why
        << "); nothing changed" << std::endl;
    return 2;
  }
  if (!engine::files::WriteAtomic(store, MapsJson(maps).dump() + "\n", why)) {
    err << "maplesweep: --import-save: " << store << ": cannot be written: " << why << std::endl;
    return 2;
  }
  out << "maplesweep: progress imported from " << file
      << (hasCurrent ? "; the progress before is kept as " + store + ".bak" : std::string()) << std::endl;
  return 0;
}

}  // namespace ms::app
