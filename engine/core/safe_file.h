#pragma once
// Writing the player's files so that nothing is ever half written: a temporary with a name of
// its own beside the file, synced, then renamed over it (the old file or the new one survives
// a crash or a power cut, never a torn one), and the folder synced after the rename. A file
// that is a symbolic link is written where the link points, so the link stays.
#include <string>

namespace ms::engine::files {

// What an errno means to a player, in a few words ("disk full", "no permission to write").
std::string ErrorWords(int err);

// Where `path` really lies: symbolic links followed (relative ones from the link's folder),
// up to 32 of them; `path` itself when it is no link or the chain is broken or too long.
std::string ResolveLinks(const std::string& path);

// Writes `text` as `path` by the atomic rule above. False with `why` in a few words.
bool WriteAtomic(const std::string& path, const std::string& text, std::string& why);

// WriteAtomic, then reads the file back and compares it with `text`: true only when the
// whole text is on disk.
bool WriteChecked(const std::string& path, const std::string& text, std::string& why);

// Reads a whole regular file. False with `why` (and `err` set to the errno) when it cannot
// be read; a folder or another kind of entry is not a file.
bool ReadWhole(const std::string& path, std::string& text, std::string& why, int& err);

// The temporaries WriteAtomic makes for `path`: "<file name>.tmp-" ...
std::string TemporaryPrefix(const std::string& path);

// Removes what an ended run left of WriteAtomic's temporaries for `path` and of the older
// fixed name "<file name>.tmp": files, links and empty folders. A folder with something in it
// is left alone (it may hold something of the player's); it no longer stands in the way,
// since every write takes a new temporary name.
void RemoveStaleTemporaries(const std::string& path);

// `base`, or `base` with "-1", "-2", ... before `suffix` when that name is taken.
std::string FreeName(const std::string& base, const std::string& suffix);

}  // namespace ms::engine::files
