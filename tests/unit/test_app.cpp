// The program's command line and runs: exit statuses, error lines, the dump, the default
// data folder, and a determinism check (one script, one seed, two runs, the same dump).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"

namespace fs = std::filesystem;
using ms::app::RunMain;

namespace {

// Runs the whole program in-process through RunMain and checks what a user would see: exit status,
// output, error text and written files. Tests write small scripts into fresh temporary folders,
// pass command-line arguments, and read the dumps back as text. Status 0 is a normal end, 1 a
// failed script expectation and 2 bad usage or a file that cannot be used. Fresh empties its
// folder on every call, so a test calls it once and builds its paths from the result.
struct Result {
  int status;
  std::string out, err;
};

// The arguments are passed without a program name in front. Output and errors are captured
// separately, so a test can compare the error text exactly.
Result RunApp(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunMain(args, out, err);
  return {status, out.str(), err.str()};
}

// A fresh folder under the test temp dir.
std::string Fresh(const std::string& name) {
  const fs::path p = fs::path(::testing::TempDir()) / ("ms_app_" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

std::string Write(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  // The unnamed stream is closed at the end of this statement, so the script is fully on disk
  // before a run reads it.
  std::ofstream(path) << text;
  return path;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error, so a
// check on the text also has to rule out a missing file.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Sets an environment variable for one scope.
struct EnvVar {
  std::string name;
  // Empty when the variable was not set, which is different from set to an empty string; the
  // destructor needs this to know whether to restore or unset it.
  std::optional<std::string> old;
  EnvVar(std::string n, const char* value) : name(std::move(n)) {
    // Copied before the variable changes, because the pointer from getenv may not survive setenv.
    // A null value unsets the variable for the scope.
    if (const char* v = std::getenv(name.c_str())) old = v;
    if (value) setenv(name.c_str(), value, 1);
    else unsetenv(name.c_str());
  }
  ~EnvVar() {
    if (old) setenv(name.c_str(), old->c_str(), 1);
    else unsetenv(name.c_str());
  }
};

}  // namespace

TEST(CommandLine, BadUsageIsOneLineAndStatus2) {
  struct Case {
    // Values may follow as the next argument or after an equals sign, and both forms must give the
    // same kind of message, as the cases 'ten' and '-1' for --frames show.
    std::vector<std::string> args;
    std::string err;  // the whole of standard error
  } cases[] = {
      {{"--bogus"}, "maplesweep: unknown option --bogus (see --help)\n"},
      {{"-x"}, "maplesweep: unknown option -x (see --help)\n"},
      {{"stray"}, "maplesweep: unexpected argument 'stray' (see --help)\n"},
      {{"--frames"}, "maplesweep: --frames needs a value\n"},
      {{"--frames", "ten"}, "maplesweep: --frames: expected a whole number >= 0, got 'ten'\n"},
      {{"--frames=-1"}, "maplesweep: --frames: expected a whole number >= 0, got '-1'\n"},
      {{"--fps", "0"}, "maplesweep: --fps: expected a whole number from 1 to 1000, got '0'\n"},
      {{"--window-size", "1280"}, "maplesweep: --window-size: expected WIDTHxHEIGHT from 64 to 8192 pixels each, got '1280'\n"},
      {{"--window-size", "0x720"}, "maplesweep: --window-size: expected WIDTHxHEIGHT from 64 to 8192 pixels each, got '0x720'\n"},
      {{"--seed", "1.5"}, "maplesweep: --seed: expected a whole number >= 0, got '1.5'\n"},
      {{"--screenshot", "shot.jpg"}, "maplesweep: --screenshot: expected a .png file name, got 'shot.jpg'\n"},
      {{"--help=yes"}, "maplesweep: --help takes no value\n"},
      {{"--headless", "--window"}, "maplesweep: --headless and --window cannot be used together\n"},
      {{"--autoplay-pace", "slow"}, "maplesweep: --autoplay-pace: expected human or fast, got 'slow'\n"},
      {{"--autoplay-levels", "0"}, "maplesweep: --autoplay-levels: expected a whole number >= 1, got '0'\n"},
      {{"--autoplay-time-cap", "-5"}, "maplesweep: --autoplay-time-cap: expected whole seconds >= 1, got '-5'\n"},
      {{"--autoplay", "--script", "x.msc"}, "maplesweep: --autoplay and --script cannot be used together\n"},
      {{"--headless", "--script", "/nonexistent/x.msc"}, "/nonexistent/x.msc:0: cannot read the script\n"},
      {{"--headless", "--content", "/nonexistent/content"}, "maplesweep: --content /nonexistent/content: not a folder\n"},
  };
  for (const Case& c : cases) {
    const Result r = RunApp(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
}

TEST(CommandLine, HelpAndVersion) {
  const Result help = RunApp({"--help"});
  EXPECT_EQ(help.status, 0);
  // A search backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(help.out.rfind("usage: maplesweep", 0), 0u);
  for (const char* opt : {"--headless", "--script", "--window", "--frames", "--data-dir", "--content",
                          "--seed", "--fps", "--window-size", "--screenshot", "--dump", "--list-widgets", "--version",
                          "--autoplay", "--autoplay-levels", "--autoplay-pace", "--autoplay-time-cap"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  const Result v = RunApp({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, std::string("maplesweep ") + MS_VERSION + "\n");
}

TEST(CommandLine, DefaultDataFolder) {
  {
    EnvVar xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(ms::app::DefaultDataDir(), "/data/xdg/maplesweep");
  }
  // Holds for the rest of the test and is put back at its end. With HOME fixed, the two fallback
  // cases, a relative XDG_DATA_HOME and none at all, have a known result.
  EnvVar home("HOME", "/home/player");
  {
    EnvVar xdg("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(ms::app::DefaultDataDir(), "/home/player/.local/share/maplesweep");
  }
  {
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(ms::app::DefaultDataDir(), "/home/player/.local/share/maplesweep");
  }
  // A run without --data-dir makes and uses the default folder.
  const std::string root = Fresh("xdg");
  // An absolute path wins over HOME, so the run below writes into the test's own folder and not
  // under /home/player.
  EnvVar xdg("XDG_DATA_HOME", root.c_str());
  EXPECT_EQ(RunApp({"--headless", "--frames", "1"}).status, 0);
  EXPECT_TRUE(fs::is_directory(root + "/maplesweep"));
}

TEST(Runs, FramesScriptsAndTheDump) {
  const std::string dir = Fresh("runs");
  const std::string data = dir + "/data";

  Result r = RunApp({"--headless", "--frames", "5", "--data-dir", data, "--dump", dir + "/a.json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(data));
  const std::string a = Slurp(dir + "/a.json");
  EXPECT_NE(a.find("\"frame\": 5,"), std::string::npos) << a;
  EXPECT_NE(a.find("\"scene\": \"First\""), std::string::npos) << a;

  // A failed expectation: status 1, one line, and the dump is still written.
  const std::string failing = Write(dir, "failing.msc", "frames 3\nexpect scene == \"Main\"\nframes 100\n");
  r = RunApp({"--headless", "--script", failing, "--data-dir", data, "--dump", dir + "/b.json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, failing + ":2: expect failed: scene is \"First\", expected == \"Main\"  [expect scene == \"Main\"]\n");
  EXPECT_NE(Slurp(dir + "/b.json").find("\"frame\": 3,"), std::string::npos);

  // A malformed line stops the run before it starts.
  const std::string bad = Write(dir, "bad.msc", "frames 3\n\nwait forever\n");
  r = RunApp({"--headless", "--script", bad, "--data-dir", data, "--dump", dir + "/c.json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind(bad + ":3: wait:", 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(dir + "/c.json"));

  // A script's dump command, the frame limit, and a quit.
  const std::string quits = Write(dir, "quits.msc", "frames 2\ndump " + dir + "/d.json\ncall Quit\nframes 50\n");
  r = RunApp({"--headless", "--script", quits, "--data-dir", data, "--dump", dir + "/e.json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Slurp(dir + "/d.json").find("\"frame\": 2,"), std::string::npos);
  // Quit ends the script before its last 50 frames, so the final dump shows the same frame 2 as
  // the one the script wrote itself.
  EXPECT_NE(Slurp(dir + "/e.json").find("\"frame\": 2,"), std::string::npos);
  // The limit of 1 cuts in before the script's first two frames are done. Stopping a script this
  // way is still a normal end with status 0.
  r = RunApp({"--headless", "--script", quits, "--frames", "1", "--data-dir", data, "--dump", dir + "/f.json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Slurp(dir + "/f.json").find("\"frame\": 1,"), std::string::npos);

  // An unwritable dump is an error line and status 2.
  r = RunApp({"--headless", "--frames", "1", "--data-dir", data, "--dump", dir + "/no/such/dir/x.json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("maplesweep: --dump: cannot write", 0), 0u) << r.err;
}

TEST(Runs, ReachesTheGameSceneAndListsWidgets) {
  const std::string dir = Fresh("startup");
  const std::string script = Write(dir, "s.msc", "frames 90\nexpect scene == \"Main\"\n");
  Result r = RunApp({"--headless", "--script", script, "--data-dir", dir + "/data"});
  EXPECT_EQ(r.status, 0) << r.err;

  r = RunApp({"--list-widgets"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<std::string> paths;
  for (std::string l; std::getline(lines, l);) paths.push_back(l);
  // Compares whole lines, so a longer path that merely contains HUD does not satisfy it.
  EXPECT_NE(std::find(paths.begin(), paths.end(), "HUD"), paths.end()) << r.out;
}

TEST(Determinism, SameScriptAndSeedGiveTheSameDump) {
  // From the source tree's content folder (__FILE__ may be relative to a compiler cache's base).
  const std::string script =
      (fs::path(MS_SOURCE_CONTENT_DIR).parent_path() / "tests" / "scenarios" / "determinism.msc").string();
  ASSERT_TRUE(fs::exists(script)) << script;
  std::string dumps[2];
  for (int i = 0; i < 2; ++i) {
    // Each run gets an empty data folder of its own. With a shared one, the second run could load
    // what the first had saved and start from a different state.
    const std::string dir = Fresh("determinism" + std::to_string(i));
    const Result r = RunApp({"--headless", "--script", script, "--seed", "7", "--data-dir", dir + "/data",
                          "--dump", dir + "/dump.json"});
    // Stops the test at the first failed run, since comparing the dumps would then say nothing
    // about determinism.
    ASSERT_EQ(r.status, 0) << r.err;
    dumps[i] = Slurp(dir + "/dump.json");
  }
  // Two dumps that could not be read would both be empty and compare equal, so this check has to
  // come first.
  ASSERT_FALSE(dumps[0].empty());
  EXPECT_EQ(dumps[0], dumps[1]);
}
