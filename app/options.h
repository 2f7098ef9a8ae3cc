#pragma once
// The command line of maplesweep.
#include <cstdint>
#include <string>
#include <vector>

namespace ms::app {

struct Options {
  bool headless = false;
  bool window = false;
  bool help = false;
  bool version = false;
  bool listWidgets = false;
  std::string script;
  std::int64_t frames = -1;   // -1: no limit
  std::string dataDir;        // "" until resolved
  std::string contentDir;     // "" until resolved
  bool seedGiven = false;
  std::uint64_t seed = 1;
  int fps = 30;
  int windowWidth = 1280, windowHeight = 720;  // --window-size: the window's pixels
  std::string screenshot;
  std::string dump;
  bool frameStats = false;    // print frame times and peak memory when the run ends
  bool autoplay = false;      // the bot plays (app/autoplay.h)
  int autoplayLevels = -1;    // -1: every level, then the wrap
  std::string autoplayPace = "human";
  double autoplayTimeCap = 1200;  // game seconds per level
  std::string autoplayReport;     // the per-level table as JSON
  std::string exportSave;         // --export-save FILE: write the progress there and exit
  std::string importSave;         // --import-save FILE: read progress from there and exit
  bool yes = false;               // --yes: import without asking
};

// Reads the arguments after the program name; false with one line in `why` on bad usage.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& why);
const char* UsageText();

// The default data folder: $XDG_DATA_HOME/maplesweep, else ~/.local/share/maplesweep; "" when
// neither XDG_DATA_HOME nor HOME is set.
std::string DefaultDataDir();
// The default content root: the installed one beside the program, else the source content/.
std::string DefaultContentDir();

}  // namespace ms::app
