#pragma once
// Moving progress between machines: --export-save writes the player's store (the save record,
// the volumes and the other preferences) to one JSON file; --import-save reads such a file,
// checks it by the same rules as loading (every key sound, the save record without a fault),
// asks before it replaces progress that is there, keeps the store it replaces as
// prefs.json.bak, and writes the new one by the atomic rule.
//
// The file: {"maplesweepProgress":1,"int":{...},"float":{...},"string":{...}}.
#include <iosfwd>
#include <string>

namespace ms::app {

// Exit statuses as the program's: 0 done; 2 nothing to export, or the file cannot be written.
int ExportProgress(const std::string& dataDir, const std::string& file, std::ostream& out, std::ostream& err);
// `totalLevels` bounds the record's levels. `yes`: replace without asking. Without it the
// question is read from `in` (no answer, or anything but y or yes, keeps what is there).
// 0 done (or declined: nothing changed); 2 a file that cannot be read or is not sound.
int ImportProgress(const std::string& dataDir, const std::string& file, int totalLevels, bool yes,
                   std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace ms::app
