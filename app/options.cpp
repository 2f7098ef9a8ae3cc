// The command line of maplesweep.
#include "app/options.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ms::app {

// The defaults named in this text repeat those in Options and DefaultDataDir, so a change there
// needs one here.
const char* UsageText() {
  return "usage: maplesweep [options]\n"
         "  (no options)           open the game window and continue the saved game\n"
         "  --headless             no window and no audio device\n"
         "  --script FILE          run a scenario script (headless unless --window is given)\n"
         "  --window               with --script: play the script in a visible window\n"
         "  --frames N             stop after N frames\n"
         "  --data-dir DIR         where prefs.json and analytics.jsonl live\n"
         "                         (default: $XDG_DATA_HOME/maplesweep, else ~/.local/share/maplesweep)\n"
         "  --content DIR          content root (default: the installed or source content/)\n"
         "  --seed N               random seed (headless default: 1)\n"
         "  --fps N                frame-rate target, and the fixed step when headless (default 30)\n"
         "  --window-size WxH      the window's size in pixels (default 1280x720)\n"
         "  --screenshot FILE.png  write the last rendered frame\n"
         "  --dump FILE            write the state dump when the run ends\n"
         "  --list-widgets         print the widget paths of the game scene\n"
         "  --frame-stats          print frame times and peak memory when the run ends\n"
         "  --autoplay             the game plays itself through player input (headless unless\n"
         "                         --window is given); prints a table per level\n"
         "  --autoplay-levels N    how many levels the bot plays (default: all, then the wrap)\n"
         "  --autoplay-pace P      human (a person's turns and clicks, default) or fast\n"
         "  --autoplay-time-cap S  game seconds per level before the bot gives up (default 1200)\n"
         "  --autoplay-report FILE write the bot's per-level figures as JSON\n"
         "  --export-save FILE     write the player's progress to FILE and exit\n"
         "  --import-save FILE     read progress from FILE (checked, asks first, keeps a backup) and exit\n"
         "  --yes                  with --import-save: replace the progress without asking\n"
         "  --help, --version\n"
         "exit status: 0 done; 1 a script expectation failed or the bot did not finish; 2 bad usage,\n"
         "             unreadable input or content, or another game already runs on this data folder\n";
}

namespace {

// Accepts the text only when from_chars uses all of it: "30" passes, while "30x", " 30" and "+30"
// do not. A number too large for T fails as well, and so does "-1" for the unsigned seed. On a
// failed conversion `out` keeps its old value.
template <class T>
bool ParseWhole(const std::string& s, T& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// Goes through the arguments once, left to right, so when an option is repeated the last value
// stands. On failure `o` may already hold the options read before the bad one.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& why) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    std::string value;
    bool hasInline = false;
    if (a.rfind("--", 0) == 0) {
      // Splits at the first '=' only, so a value may contain more of them: "--data-dir=a=b" gives
      // the option "--data-dir" and the value "a=b". A value given as its own argument never
      // passes through here, because take steps over it.
      if (auto eq = a.find('='); eq != std::string::npos) {
        value = a.substr(eq + 1);
        a = a.substr(0, eq);
        hasInline = true;
      }
    }
    // For options that are just on or off. "--yes=1" is refused rather than read as a truth value.
    auto flag = [&](bool& f) {
      if (hasInline) {
        why = a + " takes no value";
        return false;
      }
      f = true;
      return true;
    };
    // Serves both "--dump FILE" and "--dump=FILE". An empty value is refused in either form,
    // because an empty string in Options stands for an option that was not given.
    auto take = [&](std::string& out) {
      if (!hasInline) {
        if (i + 1 >= args.size()) {
          why = a + " needs a value";
          return false;
        }
        // This moves the loop's own index, so the next round starts after the value. The value is
        // taken whatever it looks like, even if it begins with a dash.
        value = args[++i];
      }
      if (value.empty()) {
        why = a + " needs a value";
        return false;
      }
      out = value;
      return true;
    };
    std::string v;
    if (a == "--headless") {
      if (!flag(o.headless)) return false;
    } else if (a == "--window") {
      if (!flag(o.window)) return false;
    } else if (a == "--help" || a == "-h") {
      if (!flag(o.help)) return false;
    } else if (a == "--version") {
      if (!flag(o.version)) return false;
    } else if (a == "--list-widgets") {
      if (!flag(o.listWidgets)) return false;
    } else if (a == "--frame-stats") {
      if (!flag(o.frameStats)) return false;
    } else if (a == "--autoplay") {
      if (!flag(o.autoplay)) return false;
    } else if (a == "--autoplay-levels") {
      if (!take(v)) return false;
      // The lower limit also keeps -1 from being typed; that value stays reserved for the default,
      // every level and then the wrap.
      if (!ParseWhole(v, o.autoplayLevels) || o.autoplayLevels < 1) {
        why = "--autoplay-levels: expected a whole number >= 1, got '" + v + "'";
        return false;
      }
    } else if (a == "--autoplay-pace") {
      if (!take(o.autoplayPace)) return false;
      if (o.autoplayPace != "human" && o.autoplayPace != "fast") {
        why = "--autoplay-pace: expected human or fast, got '" + o.autoplayPace + "'";
        return false;
      }
    } else if (a == "--autoplay-time-cap") {
      if (!take(v)) return false;
      // Read as an int although the option is stored as a double, so "1.5" is refused.
      int cap = 0;
      if (!ParseWhole(v, cap) || cap < 1) {
        why = "--autoplay-time-cap: expected whole seconds >= 1, got '" + v + "'";
        return false;
      }
      o.autoplayTimeCap = cap;
    } else if (a == "--export-save") {
      if (!take(o.exportSave)) return false;
    } else if (a == "--import-save") {
      if (!take(o.importSave)) return false;
    } else if (a == "--yes") {
      if (!flag(o.yes)) return false;
    } else if (a == "--autoplay-report") {
      if (!take(o.autoplayReport)) return false;
    } else if (a == "--script") {
      if (!take(o.script)) return false;
    } else if (a == "--data-dir") {
      if (!take(o.dataDir)) return false;
    } else if (a == "--content") {
      if (!take(o.contentDir)) return false;
    } else if (a == "--dump") {
      if (!take(o.dump)) return false;
    } else if (a == "--screenshot") {
      if (!take(o.screenshot)) return false;
      // Five characters means at least one before the ending, so ".png" alone is refused. Testing
      // the length first also keeps size() - 4 from wrapping below zero. The ending must be in
      // lower case.
      if (o.screenshot.size() < 5 || o.screenshot.substr(o.screenshot.size() - 4) != ".png") {
        why = "--screenshot: expected a .png file name, got '" + o.screenshot + "'";
        return false;
      }
    } else if (a == "--frames") {
      if (!take(v)) return false;
      // Zero is a real limit and is accepted; only the default -1 means no limit.
      if (!ParseWhole(v, o.frames) || o.frames < 0) {
        why = "--frames: expected a whole number >= 0, got '" + v + "'";
        return false;
      }
    } else if (a == "--seed") {
      if (!take(v)) return false;
      if (!ParseWhole(v, o.seed)) {
        why = "--seed: expected a whole number >= 0, got '" + v + "'";
        return false;
      }
      // Lets the caller tell a typed "--seed 1" from the default, which has the same value.
      o.seedGiven = true;
    } else if (a == "--fps") {
      if (!take(v)) return false;
      if (!ParseWhole(v, o.fps) || o.fps < 1 || o.fps > 1000) {
        why = "--fps: expected a whole number from 1 to 1000, got '" + v + "'";
        return false;
      }
    } else if (a == "--window-size") {
      if (!take(v)) return false;
      const auto x = v.find('x');
      std::int64_t w = 0, h = 0;
      // "1280x720" splits at the first 'x' into 1280 and 720; "1280x720x2" leaves "720x2" for the
      // height, which ParseWhole refuses. The npos test must come first, since x + 1 would wrap to
      // 0. The bounds are checked in 64 bits, so the casts to int below lose nothing.
      if (x == std::string::npos || !ParseWhole(v.substr(0, x), w) || !ParseWhole(v.substr(x + 1), h) ||
          w < 64 || h < 64 || w > 8192 || h > 8192) {
        why = "--window-size: expected WIDTHxHEIGHT from 64 to 8192 pixels each, got '" + v + "'";
        return false;
      }
      o.windowWidth = static_cast<int>(w);
      o.windowHeight = static_cast<int>(h);
    } else if (a.rfind("-", 0) == 0) {
      // Known options were matched above, so whatever still starts with a dash is a mistake. `a`
      // no longer holds an inline value here, so the message names the option alone.
      why = "unknown option " + a + " (see --help)";
      return false;
    } else {
      why = "unexpected argument '" + a + "' (see --help)";
      return false;
    }
  }
  // Conflicts are checked after the loop, so the order of the options on the command line makes no
  // difference.
  if (o.autoplay && !o.script.empty()) {
    why = "--autoplay and --script cannot be used together";
    return false;
  }
  if (!o.exportSave.empty() && !o.importSave.empty()) {
    why = "--export-save and --import-save cannot be used together";
    return false;
  }
  if (o.headless && o.window) {
    why = "--headless and --window cannot be used together";
    return false;
  }
  return true;
}

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask, since it would make
  // the save folder depend on the working directory. HOME is tried next.
  if (xdg && *xdg == '/') return std::string(xdg) + "/maplesweep";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/maplesweep";
  return "";
}

std::string DefaultContentDir() {
  std::error_code ec;
  // /proc/self/exe is Linux's link to the running program, so the result does not depend on the
  // working directory or on how the program was started. With `ec` a failure does not throw; it
  // falls through to the source folder.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Going up twice leaves the program's folder: /usr/bin/maplesweep gives
    // /usr/share/maplesweep/content.
    const auto installed = exe.parent_path().parent_path() / "share" / "maplesweep" / "content";
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
  }
  // A path fixed when the program is built. It is returned without a check that the folder exists.
  return MS_SOURCE_CONTENT_DIR;
}

}  // namespace ms::app
